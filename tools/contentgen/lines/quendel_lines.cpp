// The QUENDEL: soft-spoken drifters of the in-between (quasispace), who come
// through their door once a month to look at the stars and collect stories.
// They speak gently, a little dreamily, and always as "we".
#include "quendel_lines.h"

const char* QuendelLine(int n)
{
    switch (n) {
    // First meeting out in hyperspace, and the captain's three first words.
    case 1: return "Oh! A ship of the outside, and awake. Greetings, strangers. We are the Quendel, travellers of the in-between.";
    case 2: return "Greetings, Quendel. We come in peace.";
    case 3: return "Peace is the only way we travel. Be easy, strangers: we only watch, and sometimes we talk.";
    case 4: return "What do you want from us?";
    case 5: return "Want? Very little. We gather stories the way others gather ore, and yours is new to us.";
    case 6: return "Where have you come from?";
    case 7: return "From the in-between, the quiet red space behind your space. Each month a door opens, and we drift through it.";
    // Greetings out in hyperspace, by visit.
    case 8: return "Greetings again, strangers. Our door stands open only a little while; let us talk while it does.";
    case 9: return "You again! Your small ship keeps turning up in our path. We find that pleasing.";
    case 10: return "Hello, friends of the outside. What story do you bring us this time?";
    case 11: return "Ah, our favourite strangers. Speak; we are drifting, and we have time.";
    // Greetings at home in the in-between, by visit.
    case 12: return "Strangers, here in the in-between? Few outsiders find our home. Welcome. We are the Quendel.";
    case 13: return "Back among us in the in-between. Mind the currents here; they tug at a hull.";
    case 14: return "Welcome again to our home. You drift in almost like one of us now.";
    case 15: return "Friends of the outside, welcome. The in-between is glad of you.";
    // Who they are.
    case 16: return "Who are you, really?";
    case 17: return "Tell us more about the Quendel.";
    case 18: return "We are old, we are few, and we are always moving. Home is wherever the in-between lies calm.";
    case 19: return "We do not fight if we can drift away. Our ships are swift in the in-between and slow outside it.";
    case 20: return "Once we lived on a world of warm seas in your space. We left it long ago, and we do not miss it.";
    case 21: return "There is no more to tell. A Quendel is a quiet thing. We would rather hear about you.";
    // What they see in the outside.
    case 22: return "What do you do out here in our space?";
    case 23: return "We look. Each time the door opens we come to see what has changed among your stars.";
    case 24: return "And what has changed?";
    case 25: return "Much. Old powers have gone dark, and new ones hunt in the open. Your stars are less safe than they were.";
    case 26: return "Who is it that hunts in the open?";
    case 27: return "Those who cleanse. They burn world after world and call it purity. Keep out of their way, if you can.";
    // Advice.
    case 28: return "Have you any advice for travellers like us?";
    case 29: return "Land where others do not bother to. The odd worlds, the ones that shine strangely on a scan, keep the best secrets.";
    case 30: return "Have you any more advice for us?";
    case 31: return "A world was broken into shards, long ago. Its pieces still hold things worth finding, if you can find the pieces.";
    case 32: return "Ask the Xandrel about the Temu-Rak, and the Temu-Rak about the Xandrel. Their stories are one story, and a sad one.";
    case 33: return "We have no more advice, only good wishes. Drift carefully.";
    case 34: return "Farewell, Quendel.";
    case 35: return "Farewell, strangers. Until our door opens again.";
    // At home, the key not yet brought.
    case 36: return "Welcome back. Have you found the wreck, and the key that lies in it? We are still waiting.";
    case 37: return "No key yet? The in-between is patient, and so are we.";
    // At home after a fight, and the angry talk.
    case 38: return "You? You fired on our ships, and now you drift into our home? Speak quickly.";
    case 39: return "Why are you so angry with us?";
    case 40: return "You attacked our ships outside. The Quendel do not forget a wound, even a small one.";
    case 41: return "Your ships got what they deserved.";
    case 42: return "Then we have nothing more to say to you. Ever. Go.";
    case 43: return "We want to make peace. Will you talk with us?";
    case 44: return "We will talk, carefully. Say what you came to say.";
    case 45: return "That battle was a mistake.";
    case 46: return "A mistake that cost Quendel lives. We hear you, but we do not yet believe you.";
    case 47: return "We are sorry for the ships we destroyed.";
    case 48: return "Sorrow is something. Keep it, and do better.";
    case 49: return "Can we still trade with you?";
    case 50: return "Trade needs trust, and you have spent yours. Earn it back first.";
    // Other species they know of.
    case 51: return "Which other species have you met on your travels?";
    case 52: return "The Rindak: proud fighters with few ships left. Their captains still keep near their old world; we have marked it on your chart.";
    case 53: return "Tell us about some others.";
    case 54: return "The Lyssane, who built fine ships until their world was broken. The last of them hide near the shards. We mark the place for you.";
    case 55: return "We are tired of your riddles, you cowards of the dark.";
    case 56: return "Then we will be dark to you. Do not look for us again.";
    // The in-between and its doors.
    case 57: return "What is the in-between like?";
    case 58: return "Quiet, red and small. No fleets, no hunger for fuel, only doors. Fly into one and it throws you out somewhere far.";
    case 59: return "How do you open your doors?";
    case 60: return "With a spawner, a little device that calls a door wherever it stands. We have very few of them.";
    case 61: return "Could we have a portal spawner?";
    case 62: return "Perhaps. Everything has a price, even among friends. Ask us what we need.";
    // The Zibbit.
    case 63: return "Could you look in on the Zibbit for us?";
    case 64: return "Have you found out what is wrong with the Zibbit?";
    case 65: return "We can. Give us ten days; the in-between is wide. Come back to us then.";
    case 66: return "Not yet. Our scouts are still drifting their way. Patience, strangers.";
    case 67: return "We have. Their world is full of shambling things that were Zibbit once. We mark it on your chart; go carefully.";
    case 68: return "Tell us again what you saw at the Zibbit world.";
    case 69: return "Their world is sick with the walking dead. It is on your chart. Whatever holds them, do not bring it here.";
    // The talking pet.
    case 70: return "We met a creature that talks. Do you know it?";
    case 71: return "The talking pet. Its voice is sweet and its mind is a net. The Zibbit swam into that net and never came out.";
    case 72: return "How can we fight a creature like that?";
    case 73: return "Do not listen too long. Some device of the Mevvik is said to keep a mind closed to it.";
    // The wreck, the key and the trade.
    case 74: return "Is there anything you need from us?";
    case 75: return "There is. A wreck lies on a lonely world, and in it a key. Bring us that key, and we will give you a door of your own.";
    case 76: return "Why do you want the key?";
    case 77: return "It was ours once. It opens ways that should stay ours; in the wrong hands it opens them to the wrong ones.";
    case 78: return "Where can we find the wreck?";
    case 79: return "It was a Xandrel ship before it fell. Look where the Xandrel have been; your lander will know the hull.";
    case 80: return "We have the key from the wreck.";
    case 81: return "So soon? You are quicker than we thought, strangers.";
    case 82: return "Yes, that is our key. Take this portal spawner in trade: it opens a door to the in-between wherever you are.";
    case 83: return "Goodbye, Quendel.";
    case 84: return "Goodbye, friends. Drift safely.";
    // They no longer talk with the captain.
    case 85: return "We do not speak with you.";
    case 86: return "Go away. The Quendel have nothing for you.";
    case 87: return "Silence is all you will get from us.";
    case 88: return "We are not here. Drift on.";
    // Out in hyperspace after a fight.
    case 89: return "You, who fired on us. Say what you want and be quick, or we drift away.";
    case 90: return "The ship that fired on us. Speak, if you must.";
    case 91: return "We will leave you alone. Goodbye.";
    case 92: return "Good. Go.";
    case 93: return "Why won't you trust us?";
    case 94: return "Because your guns spoke before your mouth did. Trust grows slowly in the in-between.";
    case 95: return "We are sorry. Truly.";
    case 96: return "Perhaps you are. We will see, the next time our door opens.";
    // The outtakes at the end of the game.
    case 97: return "Was that our line? We were drifting. Can we try it again?";
    default: return nullptr;
    }
}
