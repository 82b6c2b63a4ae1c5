/*
 * Keeps the words of the Rindak captain's talk in a table built at compile time and returns one of
 * them for a phrase number. RindakLine passes the number and the table to the shared lookup, which
 * hands back the text as a string. The table's numbering is checked against the count from the
 * header during the build, so the two have to be changed together. Some rows are only parts of a
 * sentence, meant to be joined around a name, and their edge spaces and punctuation belong to the
 * text.
 */
#include "rindak_lines.h"

#include "line_table.h"

namespace {

// Four sentences are split where a name goes in: 27 and 28, 70 and 71, 74 and 75, 88 and 89. With
// the name Mara, rows 70 and 71 give "Farewell, Mara. Stay sharp." The first part ends in a space
// and the second starts with its punctuation, so trimming either would run the words together or
// leave a gap. Row 75 is a lone question mark for the same reason. Several choices may also share
// one answer: 62, 63 and 64 all lead to the thanks in 65, and 66, 67 and 68 to the promise in 69,
// so those two must fit each of them.
constexpr linetable::Line kLines[] = {
    // 1-4: battle cries no script asks for
    {1, "Hah! For the ancestors!"},
    {2, "A Rindak never retreats! Well, hardly ever."},
    {3, "My scout is small, but it holds a very large surprise."},
    {4, "I have waited years for a proper fight!"},
    // 5-6: the captain's name, and his brother's
    {5, "Captain Torrek"},
    {6, "Captain Brannic"},
    // 7-10: the brother, after Torrek fell
    {7, "You! You killed my brother Torrek! I am Brannic of the Rindak, and this star is mine to guard now. Prepare to die!"},
    {8, "The murderer of my brother comes back! Good. I have been practising."},
    {9, "Again you dare to come here? Torrek's ghost is watching me, stranger!"},
    {10, "Stranger! I have not forgotten Torrek, and I never will!"},
    // 11-18: the guardian of the Rindak star
    {11, "Halt! I am Captain Torrek, last warrior of the Rindak and guardian of this star! Identify yourself, lackey of the Hierarchy!"},
    {12, "You again! The Hierarchy sends you back to finish the job, eh? Hah! Come and try!"},
    {13, "Stranger! I know your ship now. You will not catch me napping!"},
    {14, "Captain Torrek on guard! State your business, and quickly!"},
    {15, "The Hierarchy's little spy returns! My scout is loaded and ready!"},
    {16, "Who goes there? Oh. You. Again."},
    {17, "Halt! None pass this star without the leave of Captain Torrek!"},
    {18, "You keep coming back, stranger. I almost like it."},
    // 19-24: the first line of questions
    {19, "Who are you?"},
    {20, "Who am I? A Rindak warrior, and the last thing a Hierarchy spy will see! Defend yourself!"},
    {21, "Where are the rest of your people?"},
    {22, "Gone! Taken or dead! And you dare to ask, you who serve their killers? Fight!"},
    {23, "Why do you guard this star all alone?"},
    {24, "Because someone must! And because no one told me to stop! Enough talk: battle!"},
    // 25-31: the third line
    {25, "We don't want to fight you."},
    {26, "Hah! That is just what the Hierarchy always says, right before they shoot! Fight!"},
    {27, "Please, "},
    {28, ", put down your weapons!"},
    {29, "Never! A Rindak puts down his weapons only when he is dead! Come on!"},
    {30, "Why must you always fight?"},
    {31, "Because fighting is all I have left! Now, battle!"},
    // 32-36: leaving him alone
    {32, "We will leave you alone."},
    {33, "Leave? Not before I have fought you! Defend yourself!"},
    {34, "You always try to run away! Not this time!"},
    {35, "I know your tricks now, stranger! Fight!"},
    {36, "Enough! Fight me, coward!"},
    // 37-41: the second line, which ends in friendship
    {37, "We are enemies of the Hierarchy, just like you."},
    {38, "A trick! A Hierarchy trick! I am not so easily fooled! Fight!"},
    {39, "Truly, we fight the Hierarchy. Look at our ship!"},
    {40, "Your ship... it is not of their make. But I have been fooled before! Fight!"},
    {41, "Join us, and fight the Hierarchy with us."},
    // 42-49: he joins
    {42, "Fight the Hierarchy? Together? By the ancestors... at last, a worthy cause! The Rindak fleet of one is yours, commander!"},
    {43, "Welcome aboard, Captain."},
    {44, "How long have you been alone out here?"},
    {45, "Are you the last of your people?"},
    {46, "Thank you, commander! You will not regret it. Probably."},
    {47, "Alone? Years and years. I talk to my scout. It is a poor listener."},
    {48, "The last? The last warrior, yes. And soon the last Rindak of all."},
    {49, "The Rindak will follow you now, commander. But I am only one ship, and there will be no others."},
    // 50-53
    {50, "What will become of the Rindak?"},
    {51, "Are there no other Rindak left?"},
    {52, "Your people must not end with you."},
    {53, "Our maidens were taken from us long ago. Without them there will be no more Rindak. When I die, my people die."},
    // 54-61
    {54, "Captain, we have found your maidens!"},
    {55, "What?! Rindak maidens? Alive? Do not make jokes about this, commander!"},
    {56, "Where is your home world?"},
    {57, "This is it, commander, the Rindak star! I will mark it on your charts. Now go; I must guard it."},
    {58, "Where were your maidens taken?"},
    {59, "To some hidden place of the Hierarchy's choosing. I have searched for years. Find them, and you will have my people's thanks forever!"},
    {60, "I must go now."},
    {61, "Go, then, commander! I will guard this star until you return."},
    // 62-69: the maidens come home
    {62, "They are aboard my ship right now."},
    {63, "It is no joke. They are safe with us."},
    {64, "See for yourself."},
    {65, "By the ancestors, it is true! The Rindak will live again! What do you ask of us in return?"},
    {66, "Only that the Rindak fight beside us."},
    {67, "Nothing. Take them home."},
    {68, "Help us bring down the Hierarchy."},
    {69, "It is done! We take them home. In a short while the Rindak will be many again, and we will fight at your side. Watch for us!"},
    // 70-71: farewell, around his name
    {70, "Farewell, "},
    {71, ". Stay sharp."},
    // 72-73: more battle cries
    {72, "Hah! My scout has more bite than you think!"},
    {73, "For the Rindak! For the maidens! For... whatever else there is!"},
    // 74-84: talk as friends
    {74, "What happened to your people, "},
    {75, "?"},
    {76, "The Hierarchy came with more ships than we had warriors. We fought, and we lost. What they left of our world circles this very star."},
    {77, "Where is the Rindak home world?"},
    {78, "Here, at this very star. Mark it well, commander; one day my people will fill it again."},
    {79, "What is your ship like?"},
    {80, "A scout, small and quick. And if all is lost, it blows itself up, with the enemy as close as I can get it. Hah!"},
    {81, "How did the Hierarchy defeat you?"},
    {82, "They had more ships than we had warriors. We fought for every world, and they took every world."},
    {83, "How did you survive?"},
    {84, "I was on patrol at the edge of the system when they came. When I got back, it was all over. I stayed."},
    // 85-87
    {85, "Someone has to keep watch, commander. It might as well be me."},
    {86, "Until next time, commander! The Rindak star will be waiting!"},
    {87, "Commander! Good to see you again. The Rindak guard stands ready!"},
    // 88-90: passing the time, around his name
    {88, "Tell me, "},
    {89, ", how do you pass the time out here?"},
    {90, "I polish my scout. I practise my battle cries. I watch the stars for Hierarchy ships. It is a full life!"},
    // 91: the end of the game
    {91, "Commander! The Rindak salute you! The stars are free, and soon the Rindak will be many again!"},
};

// Checked while compiling, with the header's count as the second half of the test. A table that
// stopped at 90 would be in order and still lack the salute at the end of the game, which only the
// count can show. To add a phrase, append row 92 and raise kRindakLineCount to 92 in one change.
// Putting it in the middle would renumber the rows after it, and a split sentence such as 88 and
// 89 would then be fetched under the wrong numbers.
static_assert(linetable::Complete(kLines, kRindakLineCount), "every phrase, in order");

}  // namespace

// Gives one row only and joins nothing, so a sentence split around a name takes two calls with the
// name put between them. The string comes back by value, which lets the caller append to it
// without touching the table.
std::string RindakLine(int n)
{
    // The number is neither shifted nor tested here: 1 is the first battle cry and 91 the last
    // row. For a number outside that range the result is whatever Text gives, so callers should
    // keep to 1 to kRindakLineCount.
    return linetable::Text(kLines, n);
}
