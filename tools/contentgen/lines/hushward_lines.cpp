// The KESSIK ruling council: three elders who speak as one, formal, cold and
// secretive, who weigh every stranger and ask a terrible price for their
// friendship.
#include "hushward_lines.h"

// Turns a phrase number into the words of the talk with the Kessik council, the elders' lines and
// the captain's answers alike. It is a plain lookup with no memory: trust won, passwords given and
// lies told must be tracked by the caller, which shows them only through the number it asks for.
// The results are string literals, valid for the whole run and not to be freed, with nullptr for a
// number that has no phrase. Labels follow the talk loosely, so a reply is not always the next
// number after its question.
const char* HushwardLine(int n)
{
    // Every case returns at once, so none can run on into the next, and the order of the labels
    // has no effect on the result. A number used twice is refused by the compiler, but a number
    // skipped is not: it would quietly reach the default and come back as nullptr.
    switch (n) {
    // The castaway, told of.
    case 1: return "We left one of your people at Pluto, alive.";
    case 2: return "Alive! Then the council will send a ship for our lost scout. You have our thanks.";
    case 3: return "Your castaway told us a great deal about you.";
    case 4: return "The tales of a young scout. Half true, like all young tales.";
    // After a fight: the angry council.
    case 5: return "We owe you no explanation.";
    case 6: return "Then leave this world under our guns!";
    case 7: return "We will come back later.";
    case 8: return "The council will remember you. Go in peace.";
    case 9: return "We will go.";
    case 10: return "Go, and think on what you have done.";
    case 11: return "Tell us about the Kessik.";
    case 12: return "We are an old people of wing and song. We built our nests on this moon when the world below was lost to us.";
    case 13: return "You fought our ships, and still you dare speak the word here? Explain yourselves.";
    case 14: return "That fight was a misunderstanding.";
    case 15: return "Perhaps. If you wish to be trusted, you must prove yourselves.";
    // The password.
    case 16: return "You know the word. Speak, and be heard by the council.";
    case 17: return "You are no friend of the Kessik. Leave, or die.";
    case 18: return "Strangers at our world. Give the word, or go.";
    case 19: return "You again. Give the word, or be driven off.";
    case 20: return "We come in peace.";
    case 21: return "We do not know any password.";
    case 22: return "Let us land, and we can talk.";
    case 23: return "Is the password 'please'?";
    case 24: return "We demand to speak with your council!";
    case 25: return "Goodbye.";
    // The word itself is not spelled out, here or in any other phrase, so the text holds good
    // whatever the password is. Phrase 31 accepts the word, while 27 and 28 refuse the captain and
    // lead to a fight.
    case 26: return "We know your password, and we speak it now.";
    case 27: return "Wrong. Guards, drive them off!";
    case 28: return "Without the word there is no peace here. Defend yourselves!";
    case 29: return "Why do you need a password?";
    case 30: return "Many have come to our world with lies. The word tells us who sent you.";
    case 31: return "The word is right. Be welcome, strangers, and be heard.";
    case 32: return "Do you know of a Kessik stranded at Pluto?";
    case 33: return "A scout of ours was lost near your sun, long ago. Is that where you met?";
    case 34: return "Your castaway flies with us now.";
    case 35: return "Our lost scout, alive and among friends! The council is in your debt.";
    case 36: return "We ask to be heard by the whole council.";
    case 37: return "The council hears you. But first, prove that you are friends of the Kessik.";
    case 38: return "You fought our ships, and yet you know the word. The council is divided about you.";
    case 39: return "We regret the fight. Let us prove ourselves.";
    case 40: return "Then the past is set aside. Prove yourselves now.";
    // Proving themselves.
    case 41: return "Why so much suspicion?";
    case 42: return "Because once we trusted, and it cost us dearly.";
    // The allied council.
    case 43: return "How long before you raise the shield?";
    // This half year is stated again in phrase 132, when the alliance is made. Both are fixed
    // text, so a change to the delay has to be made in the two places.
    case 44: return "When the time comes. Half a year, perhaps less. We will warn you.";
    // Phrase 112 has the same words, but that one belongs to the council that has just joined.
    // Keep both numbers, since a caller asks for them separately.
    case 45: return "Farewell, council.";
    case 46: return "Fly well, friend of the Kessik.";
    // The five questions from here to 51 are answered seven numbers further on: 47 by 54, 48 by
    // 55, and so to 51 by 58. Phrases 52 and 53, which end the questioning, lie between the two
    // runs.
    case 47: return "Where did the Kessik come from?";
    case 48: return "Why do the Kessik hide behind shields?";
    case 49: return "Who are your enemies?";
    case 50: return "Who are your friends?";
    case 51: return "What happens to us when your shield rises?";
    case 52: return "Enough questions.";
    case 53: return "As you wish.";
    case 54: return "From the world below, before the creatures took it.";
    case 55: return "Because every people that did not hide is gone.";
    case 56: return "Anyone who comes too close, in the end.";
    case 57: return "You, for now.";
    case 58: return "You will be outside it. We are sorry.";
    // The task, and the lie.
    case 59: return "We were mistaken.";
    case 60: return "Mistaken. The council will remember that word.";
    case 61: return "We will go back to the task.";
    case 62: return "You return. Have you decided about the council's task?";
    case 63: return "Go, then. Come back when it is done.";
    case 64: return "The council does not forget a debt, nor a slight.";
    case 65: return "Is there anything else we should know?";
    case 66: return "One thing. When the shield rises, do not be near our world. It burns whatever it touches.";
    case 67: return "Who rules the Kessik?";
    case 68: return "This council of elders rules, as it has since the first nests were built.";
    case 69: return "Your council is a nest of old fools.";
    case 70: return "Insolence! Drive them from our world!";
    case 71: return "We have never harmed a Kessik.";
    // Here statement and reply do alternate: 71, 73 and 75 are the captain's proofs, and 72, 74
    // and 76 the council's replies. The replies build up, with "Go on" twice and then "One thing
    // remains", so they make sense only in this order, before the task is raised in 77 and 78.
    case 72: return "Our scouts say the same. Go on.";
    case 73: return "We have helped others in need.";
    case 74: return "So the traders tell us. Go on.";
    case 75: return "We only seek to stop the Temu-Rak.";
    case 76: return "A worthy aim. One thing remains.";
    case 77: return "What more do you need from us?";
    case 78: return "There is a task the council cannot do itself. Hear it.";
    case 79: return "What is all this proving for?";
    case 80: return "The council trusts no one it has not weighed. You are being weighed.";
    case 81: return "The council is three, and speaks as one.";
    case 82: return "Why can't the council do this task itself?";
    case 83: return "Our law forbids a Kessik to do it. Your law, we think, does not.";
    // Answered by 86, which sets the task, and not by 85, which speaks of the creatures as
    // thinking beings. Pair these phrases by meaning, not by position.
    case 84: return "What is the task?";
    case 85: return "They are not beasts. They were there first, and they think. We want the world back. That is all.";
    case 86: return "Below our moon lies our old world, overrun by creatures. Rid it of them, every one, and the Kessik are yours.";
    case 87: return "We need time to think.";
    case 88: return "Think, then. The creatures will still be there.";
    case 89: return "What are these creatures, really?";
    case 90: return "We will do it.";
    case 91: return "Good. Come back when the world below is empty.";
    // The answer is 96, "Every one", four numbers on. The plea in 104 that the creatures seem
    // harmless is likewise answered at a distance, by 109.
    case 92: return "Must every last creature die?";
    // Claims the work was finished before it was even taken on. Its reply, 94, grants the alliance
    // on the spot, unlike 102, which makes it wait for the scouts.
    case 93: return "The creatures below are already gone.";
    case 94: return "Gone? Then the world is ours again! The Kessik stand with you.";
    case 95: return "The world below was ours, long before it was theirs.";
    case 96: return "Every one. Leave a single one, and they will breed again.";
    case 97: return "We will not do this.";
    case 98: return "Then go. The council has nothing more for you.";
    case 99: return "You return. Is the world below empty yet?";
    // First report of success, met by 102: the scouts will go and see. The repeated report, 101,
    // is met by 103, where they look "once more", so swapping the two replies would break the
    // sense.
    case 100: return "It is done: the creatures are gone.";
    case 101: return "It is done now, truly.";
    case 102: return "Then our scouts will go and see. If it is so, the Kessik stand with you.";
    case 103: return "Again you say so. Our scouts will look once more, and this time they will look closely.";
    case 104: return "We have seen the creatures. They seem harmless.";
    case 105: return "Songs are sung of this council. Not all of them are kind.";
    case 106: return "The council has spoken.";
    case 107: return "Patience is a Kessik virtue. Do not test it.";
    case 108: return "Our shield has slept a long time. It does not sleep forever.";
    case 109: return "Harmless? So are eggs, until they hatch. Do the task.";
    // Spoken when a report of success proved false. Nothing here compares the claim with the world
    // below; the caller must know the truth before asking for this phrase.
    case 110: return "You told us the world below was empty. Our scouts say otherwise.";
    // "Twice" is part of the fixed text, so this phrase fits only after a second lie. The count
    // has to be kept by the caller, as the function remembers nothing between calls.
    case 111: return "Liars! Twice you lied to the council. You will never be welcome here again!";
    // The Kessik joined.
    case 112: return "Farewell, council.";
    case 113: return "Until next time.";
    case 114: return "We must go.";
    case 115: return "Go with the wind under your wings, friends.";
    case 116: return "Friends of the Kessik! The world below is ours again, and the council rejoices.";
    case 117: return "Welcome back, friends of the council.";
    case 118: return "Our friends return. The nests sing for you.";
    case 119: return "What will you do with the world below?";
    case 120: return "Build new nests on it, as in the oldest songs.";
    case 121: return "How many Kessik are there?";
    case 122: return "Fewer than there were. More than there will be, if the Temu-Rak come.";
    case 123: return "What do you know of the Temu-Rak?";
    case 124: return "That they cleanse. That they are coming. That no fleet of ours would stop them.";
    case 125: return "What is the Kessik shield?";
    case 126: return "A veil of force around our world, old and strong. We raise it only in the worst of times.";
    case 127: return "Will you fight beside us?";
    case 128: return "Our ships may fly with you. The council stays here.";
    case 129: return "What can we do for the Kessik now?";
    case 130: return "You have done enough. Ask what the Kessik can do for you.";
    case 131: return "Will the Kessik be our allies?";
    case 132: return "They will. The Kessik stand with you, for now. In half a year we raise our shield, and then we will see.";
    // Allies.
    case 133: return "Ally of the Kessik, welcome to our world.";
    case 134: return "Welcome back, ally.";
    case 135: return "Our ally returns. Speak.";
    // One question with several pieces of news to follow, 137 to 140. Phrase 141 says there is no
    // more, so it belongs after the last of them.
    case 136: return "What news do you have?";
    case 137: return "Our scouts report Temu-Rak ships on the move, far from here for now.";
    case 138: return "The Sorvane traders were seen near our world again. Watch your purse.";
    case 139: return "An old story: the Xandrel and the Temu-Rak fought a war before your kind could fly. Neither has forgiven anyone since.";
    case 140: return "Our elders dream of fire in the sky. The dreams of elders are not always wrong.";
    case 141: return "We have no more news. Come back another time.";
    case 142: return "We have some questions for the council.";
    case 143: return "Ask, friend.";
    // Reached by 0, negative numbers and anything from 144 up. A new phrase 144 needs a case above
    // and kHushwardPhraseCount raised to match, for nothing here ties the two together.
    default: return nullptr;
    }
}
