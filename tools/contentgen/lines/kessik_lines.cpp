// The KESSIK: a wary, winged people of nests and songs who hide from the
// galaxy behind their council's secrets. Their captains are curt and
// careful; the lonely castaway at Pluto is eager, chatty and says "I".
#include "kessik_lines.h"

// Gives the words for a numbered phrase of two different Kessik conversations that share one
// numbering: the stranded castaway, who says "I", and the ship captains, who say "we". The
// captain's own questions and answers are numbered among them. Which conversation is running, and
// how the Kessik feel about the player, is for the caller to know, since the lookup sees only n
// and keeps nothing between calls. The text returned is constant and lasts for the whole run; an
// unknown number gives nullptr, which must be tested before the result is used as a string.
const char* KessikLine(int n)
{
    // The comments between the cases mark speakers and moods for the reader and have no effect on
    // the lookup. A repeated label would not compile, whereas a gap in the numbers would pass
    // unnoticed and yield nullptr, so check the run of labels after editing.
    switch (n) {
    // The castaway at Pluto.
    case 1: return "A ship! At last, a ship! I have been stranded here so long. Please, do not fly away!";
    case 2: return "How did you end up stranded here?";
    case 3: return "My scout ship broke down at the edge of your sun. I have waited on this cold rock ever since.";
    case 4: return "Who are you?";
    // The answer is 9, not the next number: 7 and 8 are the captain's refusals to stop or help.
    // When adding a reply, look for its question by meaning.
    case 5: return "A Kessik scout, the last of my crew. Call me the castaway; I have forgotten any other name.";
    case 6: return "Where is your home?";
    case 7: return "Sorry, we cannot stop here.";
    case 8: return "We cannot help you.";
    // Tells the player that the home world has been marked on the chart. The phrase cannot do so
    // itself, so the caller has to make the mark when it uses these words.
    case 9: return "Far from here: a water world with one moon. I have marked it on your chart. Our council lives on the moon.";
    case 10: return "Why didn't your people come for you?";
    case 11: return "They do not know where I am. Scouts who fly this far are not expected back.";
    case 12: return "We have no room for passengers.";
    case 13: return "How have you survived all this time?";
    case 14: return "Ice, patience, and singing to myself. A Kessik can live on very little.";
    case 15: return "Who would come looking for you?";
    case 16: return "The council, if they knew. They rule the Kessik from our moon, and they are very careful with strangers.";
    case 17: return "I sang every song I know, twice. Then I made up new ones. They are not good.";
    case 18: return "Enough about you.";
    case 19: return "Your sun looks so small from here. I counted it as a friend, all this time.";
    case 20: return "Tell us about the Kessik.";
    case 21: return "You are the first voices I have heard in years. Say something else, anything!";
    case 22: return "What will you do now?";
    case 23: return "That depends on you, ship. Will you hear me out?";
    case 24: return "We have to go. Good luck.";
    // Suits a full fleet only, and invites the captain to ask again. The caller must therefore
    // check for room before choosing between this and the joining phrase, 62.
    case 25: return "Go? You would leave me here? After all this time?";
    case 26: return "Your fleet has no room for another ship. Make room, and ask again.";
    case 27: return "Yes, we will hear you out.";
    case 28: return "Thank you! Ask me what you will, and I will answer. Then perhaps you will take me home.";
    // The castaway's answers.
    case 29: return "What is your council like?";
    case 30: return "Old, wise and slow. It decides everything, and it remembers everything.";
    case 31: return "How do we speak with the council?";
    case 32: return "No ship reaches them without the password. Say the word at our world, and the guards must let you pass.";
    case 33: return "What ships do the Kessik fly?";
    case 34: return "Swift, light ships with long wings. Not strong, but very hard to catch.";
    case 35: return "Are the Kessik at war with anyone?";
    case 36: return "We never are, if we can help it. We hide, we wait, and others pass us by.";
    // Answered by 40, after a question about the long flight and its answer in 38 and 39.
    case 37: return "What is the password?";
    case 38: return "Why did you fly so far from home?";
    case 39: return "To see your sun. The songs said a young people lived here. The songs were right.";
    // The password is whispered and not written out, so the player never reads it here. The caller
    // has to note that it is now known; the council's own table has a phrase for speaking it, also
    // without naming it.
    case 40: return "Lean close; it is a word for your ears only. There. Speak it at our world, and they will know you come from me.";
    case 41: return "What do you know of other species?";
    case 42: return "Little. The Sorvane traders come by sometimes; they know everything, and they sell it dearly.";
    case 43: return "What are these creatures?";
    case 44: return "Strange, slow things of the water. I have never seen one close. The council hates them.";
    case 45: return "What lies on the world below your moon?";
    case 46: return "Our old home, from before the creatures came. We do not go there now.";
    // Answered by 49, with an unrelated question, 48, in between. The castaway's doubt there
    // differs on purpose of plot from the council's view, so the two should not be made to agree.
    case 47: return "Are the creatures dangerous?";
    // The reply is 57, "Their old world back", nine numbers on. Phrase 58 looks as if it carried
    // on from 57 but answers 56, about asking for help.
    case 48: return "What does your council want most?";
    case 49: return "The council says so. I do not know. I never saw one hurt anyone.";
    case 50: return "What will you do once you are home?";
    case 51: return "Sing for a very long time, and then sleep for longer.";
    case 52: return "Why did the Kessik leave the world below?";
    case 53: return "The creatures. The council says they drove us out. I was young; I only remember leaving.";
    case 54: return "Is there anything you need?";
    case 55: return "Only a way home. Food would be nice, too.";
    case 56: return "Would your council ever ask for help?";
    case 57: return "Their old world back. They talk of little else.";
    case 58: return "Maybe. They will want you to prove yourselves first. They always do.";
    case 59: return "Would you speak for us to your council?";
    case 60: return "Gladly! Take me along, and I will tell them you are friends.";
    // Has more than one reply: 62 brings the ship into the fleet, while 63 and 65 put the captain
    // off until more has been asked. How much is enough is not decided here.
    case 61: return "Will you join our fleet?";
    case 62: return "Then a Kessik ship flies with you from now on. Lead, and it will follow.";
    case 63: return "Not yet! There is so much more to ask. Ask me more first.";
    case 64: return "I knew someone would come. I did not know it would take so long.";
    case 65: return "Soon, soon. First ask me more; I want to be sure of you.";
    case 66: return "Ask me the last of your questions, and then I will come.";
    case 67: return "We are a people of wings and songs, and we do not trust easily. I trust you, a little.";
    case 68: return "We are leaving now.";
    case 69: return "What can you tell us?";
    case 70: return "Anything you like. I have had a long time to think.";
    // Captains: enemies for good, and after a fight.
    case 71: return "The enemy of the Kessik! There will be no talk, only guns.";
    case 72: return "You fought our ships. We remember. Speak quickly.";
    // The shorter greeting for a later visit after a fight, following 72. The other moods are
    // paired in the same way, first visit then return: 74 and 75, 76 and 77, 78 and 79. Only the
    // lasting enemies of 71 have a single greeting.
    case 73: return "You again. Quickly.";
    // Captains, neutral.
    case 74: return "Strangers. We are the Kessik. Speak, but come no closer.";
    case 75: return "You again, strangers. Speak.";
    // Captains, while the council's task is taken.
    case 76: return "Friend of the council. Have you cleared the world below yet?";
    case 77: return "Again, friend. The world below is waiting for you.";
    // Captains, allied.
    case 78: return "Ally of the Kessik! Be welcome.";
    case 79: return "Welcome again, ally.";
    case 80: return "We are sorry about the fight.";
    case 81: return "Sorry is only a word. We will see.";
    case 82: return "We mean you no harm now.";
    case 83: return "Then go in peace, and keep away.";
    case 84: return "We will finish what we started!";
    case 85: return "Then come and finish it!";
    // The same word returns as 100 and 112, but the replies differ: 87 is a curt "Go.", 101 speaks
    // of the work to be done, and 113 sends strangers away. Merging the three would lose track of
    // which reply is due.
    case 86: return "Goodbye.";
    case 87: return "Go.";
    case 88: return "Who are you?";
    case 89: return "Kessik captains, scouts of the council. We watch the ways to our world.";
    case 90: return "Where is your world?";
    case 91: return "That we do not tell strangers. Find it, and the council will decide about you.";
    case 92: return "What do you know about other species?";
    case 93: return "Ask, and we will see.";
    case 94: return "How can we reach your council?";
    case 95: return "You cannot, without the password. And we will not give it to you.";
    case 96: return "Why does the council want the creatures gone?";
    case 97: return "It is the council's will. We do not ask why.";
    case 98: return "How many creatures are there?";
    // The count is spelled out in the text and not worked out from anything. If the number of
    // creatures changes, this sentence has to be edited by hand.
    case 99: return "Our scouts count thirty-two of them.";
    case 100: return "Goodbye.";
    case 101: return "Come back when the work is done.";
    // What the captains know of others.
    case 102: return "Who are the Sorvane?";
    case 103: return "Traders who sell everything they hear. Tell them no secrets.";
    case 104: return "Have you met the Temu-Rak?";
    case 105: return "Once. Only one of our ships came back from it.";
    case 106: return "What about the Harnask?";
    case 107: return "They buy people. The Kessik keep well away from them.";
    case 108: return "Do you know the Zibbit?";
    case 109: return "Once they were cheerful fools. Now they are silent ones; something has taken their minds.";
    case 110: return "Enough about others.";
    case 111: return "As you wish.";
    case 112: return "Goodbye.";
    case 113: return "Fly away, strangers.";
    // The council, as its captains guard it.
    case 114: return "Where could we learn the password?";
    case 115: return "From a Kessik who owes you something. Good luck finding one.";
    case 116: return "Why so much secrecy?";
    case 117: return "Secrecy keeps us alive.";
    case 118: return "What does the council do?";
    case 119: return "It decides. We obey. It is a good arrangement.";
    case 120: return "Is the council in danger?";
    case 121: return "Not while we guard the way.";
    case 122: return "Give us the password, or we will take it from you.";
    case 123: return "Threats? Then our guns answer for the council!";
    // Allied captains.
    case 124: return "How is your council?";
    case 125: return "Content, for the first time in an age.";
    case 126: return "What news do you have?";
    // Prepares the player for the shield that 130 asks about and 131 explains. The council's own
    // lines describe the same shield, so keep the two accounts in step.
    case 127: return "The Temu-Rak grow stronger. The council speaks of raising the shield.";
    case 128: return "Will you fly with us into battle?";
    case 129: return "Where the council allows it, gladly.";
    case 130: return "What is this shield the council speaks of?";
    case 131: return "A veil around our world. When it rises, no one gets in, and no one gets out.";
    case 132: return "Farewell, friends.";
    case 133: return "Fly well, ally.";
    // Spoken by the castaway, not by an allied captain, despite its place: the "I" and the fear of
    // being left again belong to the talk at Pluto. It follows a refusal to take the castaway
    // along and turns the meeting into a fight.
    case 134: return "No! I will not be left again! If you will not take me, I will take your ship!";
    // Back to the player's captain, and close in wording to 61, which is put to the castaway. This
    // one asks for "a Kessik ship", so the two cannot stand in for each other.
    case 135: return "Could a Kessik ship join our fleet?";
    // Catches 0, negative numbers and everything above 135. A phrase added as 136 needs its own
    // case above this line, or the caller receives nullptr for it.
    default: return nullptr;
    }
}
