#include "rindak_lines.h"

namespace {

// Phrase n is kLines[n - 1].
const char* const kLines[] = {
    // 1-4: battle cries no script asks for
    "Hah! For the ancestors!",
    "A Rindak never retreats! Well, hardly ever.",
    "My scout is small, but it holds a very large surprise.",
    "I have waited years for a proper fight!",
    // 5-6: the captain's name, and his brother's
    "Captain Torrek",
    "Captain Brannic",
    // 7-10: the brother, after Torrek fell
    "You! You killed my brother Torrek! I am Brannic of the Rindak, and this star is mine to guard now. Prepare to die!",
    "The murderer of my brother comes back! Good. I have been practising.",
    "Again you dare to come here? Torrek's ghost is watching me, stranger!",
    "Stranger! I have not forgotten Torrek, and I never will!",
    // 11-18: the guardian of the Rindak star
    "Halt! I am Captain Torrek, last warrior of the Rindak and guardian of this star! Identify yourself, lackey of the Hierarchy!",
    "You again! The Hierarchy sends you back to finish the job, eh? Hah! Come and try!",
    "Stranger! I know your ship now. You will not catch me napping!",
    "Captain Torrek on guard! State your business, and quickly!",
    "The Hierarchy's little spy returns! My scout is loaded and ready!",
    "Who goes there? Oh. You. Again.",
    "Halt! None pass this star without the leave of Captain Torrek!",
    "You keep coming back, stranger. I almost like it.",
    // 19-24: the first line of questions
    "Who are you?",
    "Who am I? A Rindak warrior, and the last thing a Hierarchy spy will see! Defend yourself!",
    "Where are the rest of your people?",
    "Gone! Taken or dead! And you dare to ask, you who serve their killers? Fight!",
    "Why do you guard this star all alone?",
    "Because someone must! And because no one told me to stop! Enough talk: battle!",
    // 25-31: the third line
    "We don't want to fight you.",
    "Hah! That is just what the Hierarchy always says, right before they shoot! Fight!",
    "Please, ",
    ", put down your weapons!",
    "Never! A Rindak puts down his weapons only when he is dead! Come on!",
    "Why must you always fight?",
    "Because fighting is all I have left! Now, battle!",
    // 32-36: leaving him alone
    "We will leave you alone.",
    "Leave? Not before I have fought you! Defend yourself!",
    "You always try to run away! Not this time!",
    "I know your tricks now, stranger! Fight!",
    "Enough! Fight me, coward!",
    // 37-41: the second line, which ends in friendship
    "We are enemies of the Hierarchy, just like you.",
    "A trick! A Hierarchy trick! I am not so easily fooled! Fight!",
    "Truly, we fight the Hierarchy. Look at our ship!",
    "Your ship... it is not of their make. But I have been fooled before! Fight!",
    "Join us, and fight the Hierarchy with us.",
    // 42-49: he joins
    "Fight the Hierarchy? Together? By the ancestors... at last, a worthy cause! The Rindak fleet of one is yours, commander!",
    "Welcome aboard, Captain.",
    "How long have you been alone out here?",
    "Are you the last of your people?",
    "Thank you, commander! You will not regret it. Probably.",
    "Alone? Years and years. I talk to my scout. It is a poor listener.",
    "The last? The last warrior, yes. And soon the last Rindak of all.",
    "The Rindak will follow you now, commander. But I am only one ship, and there will be no others.",
    // 50-53
    "What will become of the Rindak?",
    "Are there no other Rindak left?",
    "Your people must not end with you.",
    "Our maidens were taken from us long ago. Without them there will be no more Rindak. When I die, my people die.",
    // 54-61
    "Captain, we have found your maidens!",
    "What?! Rindak maidens? Alive? Do not make jokes about this, commander!",
    "Where is your home world?",
    "This is it, commander, the Rindak star! I will mark it on your charts. Now go; I must guard it.",
    "Where were your maidens taken?",
    "To some hidden place of the Hierarchy's choosing. I have searched for years. Find them, and you will have my people's thanks forever!",
    "I must go now.",
    "Go, then, commander! I will guard this star until you return.",
    // 62-69: the maidens come home
    "They are aboard my ship right now.",
    "It is no joke. They are safe with us.",
    "See for yourself.",
    "By the ancestors, it is true! The Rindak will live again! What do you ask of us in return?",
    "Only that the Rindak fight beside us.",
    "Nothing. Take them home.",
    "Help us bring down the Hierarchy.",
    "It is done! We take them home. In a short while the Rindak will be many again, and we will fight at your side. Watch for us!",
    // 70-71: farewell, around his name
    "Farewell, ",
    ". Stay sharp.",
    // 72-73: more battle cries
    "Hah! My scout has more bite than you think!",
    "For the Rindak! For the maidens! For... whatever else there is!",
    // 74-84: talk as friends
    "What happened to your people, ",
    "?",
    "The Hierarchy came with more ships than we had warriors. We fought, and we lost. What they left of our world circles this very star.",
    "Where is the Rindak home world?",
    "Here, at this very star. Mark it well, commander; one day my people will fill it again.",
    "What is your ship like?",
    "A scout, small and quick. And if all is lost, it blows itself up, with the enemy as close as I can get it. Hah!",
    "How did the Hierarchy defeat you?",
    "They had more ships than we had warriors. We fought for every world, and they took every world.",
    "How did you survive?",
    "I was on patrol at the edge of the system when they came. When I got back, it was all over. I stayed.",
    // 85-87
    "Someone has to keep watch, commander. It might as well be me.",
    "Until next time, commander! The Rindak star will be waiting!",
    "Commander! Good to see you again. The Rindak guard stands ready!",
    // 88-90: passing the time, around his name
    "Tell me, ",
    ", how do you pass the time out here?",
    "I polish my scout. I practise my battle cries. I watch the stars for Hierarchy ships. It is a full life!",
    // 91: the end of the game
    "Commander! The Rindak salute you! The stars are free, and soon the Rindak will be many again!",
};

static_assert(sizeof kLines / sizeof *kLines == kRindakLineCount);

}  // namespace

std::string RindakLine(int n)
{
    if (n < 1 || n > kRindakLineCount)
        return {};
    return kLines[n - 1];
}
