// The PLIM: crystalline and precise, they speak like machines in short,
// clipped statements ("logged", "computing"), and keep their grudges
// exactly as carefully as their friendships.
#include "plim_lines.h"

const char* PlimLine(int n)
{
    switch (n) {
    // The very first contact, in the computer's own voice.
    case 1: return "Contact. Unknown vessel. Identify yourselves.";
    // The Tessarine, as strangers ask about them.
    case 2: return "Who are the Tessarine?";
    case 3: return "The Tessarine were a great people. They sheltered the first Plim. They are gone now.";
    case 4: return "What happened to the Tessarine?";
    case 5: return "They ceased. The records are incomplete. We prefer not to compute it.";
    // Greetings of allies at the home world, then elsewhere, by visit.
    case 6: return "Allied ship at the Plim home world. Welcome, friend.";
    case 7: return "Welcome back, ally. Our docks are open to you.";
    case 8: return "Ally logged. It is good to compute your signal again.";
    case 9: return "Friend. Always welcome here.";
    case 10: return "Allied ship detected. Greetings, friend.";
    case 11: return "Greetings again, ally.";
    case 12: return "Ally. Your course is logged and approved.";
    case 13: return "Friend. Proceed.";
    // What allies are told.
    case 14: return "What news do you have?";
    case 15: return "General data, item one: the Temu-Rak grow stronger every year. Their path will reach every world in time.";
    case 16: return "Item two: the Harnask trade in crew. Do not sell them more than you can spare.";
    case 17: return "Item three: the Mevvik world holds a device that shields the mind. We guard it for the Mevvik, who are gone.";
    case 18: return "No further general data. Our archive is exhausted.";
    case 19: return "Tell us about yourself.";
    case 20: return "Personal data: each Plim grows around one crystal. We are all slightly different. This unit is slightly better.";
    case 21: return "Plim do not sleep. We defragment.";
    case 22: return "This unit has served four hundred years. Among Plim, that is young.";
    case 23: return "No further personal data. This unit is not that interesting.";
    case 24: return "Did the Plim have something to do with it?";
    case 25: return "That question is unwelcome. Withdraw it, and we will erase it from the log.";
    case 26: return "We think you destroyed the Tessarine.";
    case 27: return "Accusation logged. The Plim do not erase such data. You are our enemy, for all time.";
    case 28: return "We withdraw the question.";
    case 29: return "Question erased. Thank you.";
    // The Tessarine, as allies ask about them.
    case 30: return "Tell us about the Tessarine, as friends.";
    case 31: return "As friends: the Tessarine made the first Plim minds, to keep their worlds in order.";
    case 32: return "And where are the Tessarine now?";
    case 33: return "Their last world still turns, empty. Their guardians keep it. We do not go there.";
    case 34: return "Admit it: the Plim killed their makers.";
    case 35: return "You were our friend. Now you are the enemy of every Plim. Our ships in your fleet leave you now.";
    // Greetings of strangers, at the home world and elsewhere, by visit.
    case 36: return "You have reached the Plim home world. Visitors are rare. State your purpose.";
    case 37: return "Welcome again to the Plim home world. Purpose?";
    case 38: return "Third visit logged. Proceed.";
    case 39: return "Returning visitor. Proceed.";
    case 40: return "We are the Plim. Your ship is logged. State your purpose.";
    case 41: return "Your ship is known to us. Proceed.";
    case 42: return "Repeat contact. Proceed with your questions.";
    case 43: return "Contact again. We are listening.";
    // The neutral talk.
    case 44: return "What is your home world like?";
    case 45: return "Cold, bright and orderly. Ruins of an older people lie under it. We keep them tidy.";
    case 46: return "Your crystal ships would make fine target practice.";
    case 47: return "Threat registered. Engaging.";
    case 48: return "What do the Plim think of us?";
    case 49: return "Computing... You are unpredictable, but not hostile. An alliance would be useful. We may offer one.";
    case 50: return "Tell us about this alliance.";
    case 51: return "Terms: you do not harm Plim ships, and Plim ships fly beside you. Your answer?";
    case 52: return "We have thought again about your alliance.";
    case 53: return "Recomputing... The offer stands. Your answer?";
    case 54: return "We accept the alliance.";
    case 55: return "Alliance registered. Plim ships will fly beside you. Welcome, friend.";
    case 56: return "No. We do not need allies.";
    case 57: return "Refusal logged.";
    case 58: return "We cannot trust you yet.";
    case 59: return "Distrust logged. The offer will not be made again unless you ask.";
    case 60: return "What would we have to do as allies?";
    case 61: return "Little. Speak truthfully to us, and do not fire on Plim ships. Your answer?";
    case 62: return "Goodbye.";
    case 63: return "Departure logged. Goodbye.";
    // After a fight: greetings elsewhere, then at the home world.
    case 64: return "You are the ship that attacked us. Hostile status confirmed. Speak briefly.";
    case 65: return "Hostile ship again. Speak briefly.";
    case 66: return "Hostile ship at the Plim home world. State your business in few words.";
    case 67: return "Hostile ship, at our home again. Few words.";
    case 68: return "Why are you still angry with us?";
    case 69: return "You destroyed Plim ships. That data will not be erased.";
    case 70: return "Already answered. Data unchanged.";
    case 71: return "We regret the fight. Let us be allies instead.";
    case 72: return "Unexpected. Computing... Accepted. Hostility cleared; alliance registered.";
    // The captain's insults, and the Plim patience running out.
    case 73: return "Your ships are made of cheap glass.";
    case 74: return "Do you Plim ever laugh, or only beep?";
    case 75: return "Your computer voices are really annoying.";
    case 76: return "We have beaten your ships before.";
    case 77: return "You are just calculators with engines.";
    case 78: return "Crystal? You look like ice cubes.";
    case 79: return "Your logic is broken.";
    case 80: return "We will grind you into sand.";
    case 81: return "Insult logged. Leave now.";
    case 82: return "Second insult logged. Patience low.";
    case 83: return "Third insult. Patience exhausted. Engaging.";
    case 84: return "Insult logged. Engaging, as before.";
    case 85: return "We are leaving.";
    case 86: return "Departure approved. Do not return soon.";
    // At the Mevvik world.
    case 87: return "Hostile ship at the Mevvik world. This world is under Plim guard. Leave.";
    case 88: return "Hostile ship at the Mevvik world again. Leave.";
    case 89: return "This is the Mevvik world. It is under Plim protection. State your purpose.";
    case 90: return "You return to the Mevvik world. It remains under our protection.";
    case 91: return "We intend to land on this world.";
    case 92: return "Landing denied. Weapons engaged.";
    case 93: return "Landing denied. This world is protected.";
    case 94: return "Why do you guard this world?";
    case 95: return "That data is not for hostile ships.";
    case 96: return "The Mevvik were our friends. Their world, and what it holds, are in our keeping.";
    case 97: return "Who are you to stop us?";
    case 98: return "The Plim, keepers of the Mevvik world. That is sufficient.";
    case 99: return "We are the Plim. Our home world is marked on your chart. Go there, and meet our whole fleet.";
    case 100: return "Will you let us land on the Mevvik world?";
    case 101: return "For an ally: yes. Guard withdrawn. Land, and take what you need.";
    case 102: return "For a stranger: no. Allies may ask again.";
    case 103: return "Where is your home world?";
    case 104: return "Our home world is marked on your chart now. Visit it peacefully.";
    case 105: return "What were the Mevvik like?";
    case 106: return "Gentle. Their minds were loud and easily harmed, so they built a device to shield them. It did not save them.";
    case 107: return "Goodbye.";
    case 108: return "Farewell, friend.";
    case 109: return "Farewell, ally. Fly safely.";
    case 110: return "Departure logged.";
    case 111: return "Leave, and do not come back.";
    // Enemies for good.
    case 112: return "Enemy ship. There is nothing left to compute but your destruction.";
    case 113: return "Enemy ship again. Engaging.";
    // The outtakes at the end of the game.
    case 114: return "Error: line not found. Please reboot the actor.";
    default: return nullptr;
    }
}
