// The HOLLEK: a proud, heavy-worlded warrior people of few and formal words,
// who set great store by honour, and by their old partners the Nuvari.
#include "hollek_lines.h"

const char* HollekLine(int n)
{
    switch (n) {
    // Greetings of strangers away from home, by visit.
    case 1: return "Strangers! We are the Hollek. Speak, and speak well.";
    case 2: return "You again, strangers. Speak, and speak well.";
    // Greetings after the captain insulted them.
    case 3: return "You who insulted the Hollek. Speak your last words.";
    case 4: return "The insulter again. Our guns are ready.";
    // At their bomb.
    case 5: return "Stop, strangers! Here lies the Hollek bomb. Keep your distance.";
    case 6: return "Back at the bomb? Keep your distance still.";
    case 7: return "The insulter, at our bomb! You will not leave this place.";
    case 8: return "You again, at the bomb. Then fight.";
    // Greetings at their home world, by visit.
    case 9: return "You stand before our home world. State your purpose.";
    case 10: return "Again at our home world. Speak.";
    case 11: return "You know our home well by now. Speak.";
    case 12: return "Welcome, stranger who comes often. Speak.";
    case 13: return "The insulter dares come to our home world! Speak quickly, or die here.";
    case 14: return "Again at our home, insulter? Few words, and then our guns.";
    // The talk at the bomb.
    case 15: return "What is this bomb?";
    case 16: return "The greatest weapon the Hollek ever made. It fell here in an old war and never burst.";
    case 17: return "Is it still dangerous?";
    case 18: return "It sleeps; it does not die. If it wakes, woe to whatever stands near.";
    case 19: return "Why don't you take it home?";
    case 20: return "To move it might wake it. So we guard it where it lies.";
    case 21: return "Then we will take it off your hands, cowards.";
    case 22: return "You call the Hollek cowards? Then learn our courage!";
    case 23: return "Who else wants the bomb?";
    case 24: return "The Harnask dig around it like beetles round a carcass. They would sell it to anyone.";
    case 25: return "Why don't you stop them?";
    case 26: return "We watch them. If they wake it, they will be the first to learn what it does.";
    case 27: return "Could the bomb ever be given for a good cause?";
    case 28: return "Given? Only to one who has done the Hollek a great service, and only for a great cause.";
    case 29: return "We have said it: only for a great service.";
    case 30: return "Farewell. We will remember what you told us.";
    case 31: return "Remember it well. Farewell.";
    // The Quarrex, offered to angry Hollek.
    case 32: return "We have the Quarrex. Will you hear us now?";
    case 33: return "The Quarrex? Show it, then.";
    case 34: return "It is broken! You mock us with a broken relic? Fight, then!";
    case 35: return "Still broken! You try our patience for the last time.";
    // The talk of strangers: who they are.
    case 36: return "Who are the Hollek?";
    case 37: return "A people of a heavy world. Our bones are thick, our word is iron, and we do not forget.";
    case 38: return "What do the Hollek value most?";
    case 39: return "Honour. A promise kept, a debt repaid, a fight fought fairly.";
    case 40: return "How do you settle a quarrel?";
    case 41: return "Face to face, with words or with guns. Either is honourable, if done openly.";
    case 42: return "Honour? You Hollek are just thick-skulled brutes.";
    case 43: return "You insult the Hollek! From this day we are your enemies.";
    case 44: return "Then let us test our ships against yours, openly.";
    case 45: return "A challenge, honourably made! Ready your guns. No grudge will follow.";
    // The war.
    case 46: return "Are you at war with anyone?";
    case 47: return "With the Temu-Rak, the cleansers. We fight them side by side with our partners, the Nuvari.";
    case 48: return "Who are the Nuvari?";
    case 49: return "Our oldest partners. Their fleet flies beside ours; you will find their ships on your chart now.";
    case 50: return "Where is the Nuvari home world?";
    case 51: return "We mark it on your chart. Go there in peace, and tell them the Hollek sent you.";
    // Their mission.
    case 52: return "What is your mission?";
    case 53: return "With the Nuvari we mean to strike the cleansers where they are strongest. More we may not say.";
    case 54: return "What keeps you from starting it?";
    case 55: return "The Quarrex, a device that shows the way, was broken and lost long ago. Without it the mission cannot begin.";
    case 56: return "We have found a device you may know: the Quarrex.";
    case 57: return "The Quarrex! Let us see it.";
    case 58: return "It is incomplete. Parts of it are still missing. Find them, and bring the Quarrex to us whole.";
    case 59: return "Still not whole. We told you: bring it to us whole.";
    case 60: return "Farewell.";
    case 61: return "Go in honour, strangers.";
    case 62: return "But the cleansers are loose in a frenzy; our mission must wait. Still, the Hollek and the Nuvari stand with you.";
    case 63: return "The Quarrex shows the way to those who can read it. We can.";
    case 64: return "A debt to the Hollek is never forgotten. Neither is a gift.";
    case 65: return "The Nuvari are slower than we are, and wiser. Together we are enough.";
    case 66: return "Speak plainly to a Hollek. We do not like riddles.";
    // The Quarrex brought back whole.
    case 67: return "The Quarrex, whole again! You have done what no one else could.";
    case 68: return "From this day the Hollek and the Nuvari stand with you. Our mission begins at once.";
    // Allies, once the mission is done.
    case 69: return "What happened on your mission?";
    case 70: return "We struck hard and lost half our ships. The cleansers lost more. It was a good fight.";
    case 71: return "We have told you: we won, at a great price.";
    case 72: return "What now for the Hollek?";
    case 73: return "Now we heal. Then we will see.";
    case 74: return "Farewell, and heal well.";
    case 75: return "Farewell, friend of the Hollek.";
    // Allies, while the mission is under way.
    case 76: return "How goes your mission?";
    case 77: return "We fly to strike the cleansers at their heart. The Quarrex shows us the way.";
    case 78: return "We fly still. Ask again when the battle is done.";
    case 79: return "Do you need anything from us?";
    case 80: return "Only that you keep the cleansers busy elsewhere, and that you stay alive.";
    case 81: return "Good luck.";
    case 82: return "Luck is for the weak. But we thank you.";
    // Allies at the home world.
    case 83: return "What news of the war?";
    case 84: return "The mission is done. The cleansers reel from our blow, and our fleets have come home to heal.";
    case 85: return "How goes the mission?";
    case 86: return "The battle is joined. We lose ships, and so do the cleansers.";
    case 87: return "The fleets turn for home now. Fewer come back than set out.";
    case 88: return "Our fleets are on their way, with the Nuvari beside them.";
    case 89: return "What will you do when the mission is over?";
    case 90: return "First we finish it. Then there will be time to think of after.";
    case 91: return "It is over. Now we rebuild, and we remember who helped us.";
    case 92: return "Will your mission stop the Temu-Rak?";
    case 93: return "It has slowed them. Only slowed them; the cleansers are many.";
    case 94: return "Tell us about your home world.";
    case 95: return "It is heavy and hot, and it makes the Hollek strong. No one else could live here long.";
    case 96: return "Farewell, friends.";
    case 97: return "Go in honour, friend. Our home is yours.";
    // Greetings of allies at the home world, by visit.
    case 98: return "Welcome to our home world, friend of the Hollek!";
    case 99: return "Welcome back, friend.";
    case 100: return "Our friend returns. Sit with us.";
    case 101: return "Friend. You are always welcome here.";
    // Greetings of allies away from home.
    case 102: return "Friend! Thanks to you we fly to war with the Nuvari.";
    case 103: return "Friend, again. The mission flies on.";
    case 104: return "Friend! We are busy with the war. Fly safely.";
    case 105: return "Friend. No time to talk; the war calls.";
    case 106: return "Friend! The mission is done. The Hollek will not forget you.";
    case 107: return "Greetings, friend. Our fleets are home.";
    case 108: return "We hope it will slow them. That is all anyone can hope.";
    // Ships for friends.
    case 109: return "Can you spare some ships for our fleet?";
    case 110: return "For our friends, always.";
    case 111: return "But your fleet has no room for them. Make room, and ask again.";
    case 112: return "Our ships join you now. Fly them with honour.";
    case 113: return "Not here, at the bomb. Such a thing is given only at our home world. We mark it on your chart.";
    // The outtakes at the end of the game.
    case 114: return "Was that our cue? A Hollek never misses a cue. Again!";
    default: return nullptr;
    }
}
