// The WEZZET: boastful and long-winded, in love with their own history. Any
// question the captain asks gets the next piece of their endless saga, and
// most talks end with their guns.
#include "wezzet_lines.h"

const char* WezzetLine(int n)
{
    switch (n) {
    // The captain offers them the Lyssane.
    case 1: return "The Lyssane? Still flying, after all this time? Tell us everything, little ship. Tell us now!";
    case 2: return "You have heard enough of our greatness. Now feel it!";
    // The saga, one piece for each question, whatever was asked.
    case 3: return "Where to begin? At the beginning, of course. In the beginning there were the Wezzet, and that was quite enough.";
    case 4: return "Our first queen was so splendid that the stars came closer just to look at her. Some came a little too close.";
    case 5: return "We built our first ships from the shells of our enemies. Our enemies did not like it. They were not asked.";
    case 6: return "Our poets wrote nine hundred songs about our victories. Then we won more, and they ran out of rhymes.";
    case 7: return "The Wezzet never lose a war. Sometimes we stop fighting for a while, which is quite different.";
    case 8: return "Our mothers tell the young: be loud, be proud, and never let another species finish a sentence.";
    case 9: return "There was a time, before the great queens, when we were small and quiet. We do not talk about that time.";
    case 10: return "Our home world has three seas, and all three are named after us. The Wezzet Sea is the largest.";
    case 11: return "We once hosted a council of twelve species. Eleven of them left early. Their loss.";
    case 12: return "The Wezzet keep treasures older than the stars. The greatest of them shines like a small sun.";
    case 13: return "Long ago the precursors left their toys lying about. We picked up the best ones. Finders keepers.";
    case 14: return "One golden disc of the precursors holds the fire of a star. We guard it, and no one else may touch it.";
    case 15: return "Our fleets are beautiful. When they fly in formation, other species weep. Mostly from fear.";
    case 16: return "Our fourth queen invented the fleet salute: every gun fired at once. Sometimes at the guests.";
    case 17: return "We do not trade. Trading means the other side gets something, which seems wasteful.";
    case 18: return "The Harnask once offered to buy one of us. We sent them our answer. It exploded very nicely.";
    case 19: return "We have never once been wrong. We were nearly wrong once, but the witnesses are gone.";
    case 20: return "Wezzet eggs are laid in warm sand. The best Wezzet hatch from the warmest sand. Like me.";
    case 21: return "Our music is played on tuned hulls. The loudest piece takes a whole fleet to play and a whole moon to hear.";
    case 22: return "In our seventh age we taught the stars to spell our name. They are still practising.";
    case 23: return "We had neighbours once: proud, graceful and tiresome. They lived on a lovely world. Lived. Had. Was.";
    case 24: return "Those neighbours, the Lyssane, thought themselves finer than us. Can you imagine? Nobody is finer than us.";
    case 25: return "So we asked the Lyssane to bow. They said no. Nobody says no to the Wezzet for long.";
    case 26: return "Their world had one weakness: it was in our way. A world in our way soon finds out about it.";
    case 27: return "Now their world is shards, drifting round its sun, and their eggs lie broken in the dust. Some say we did it. We say nothing, proudly.";
    case 28: return "A few Lyssane ran away and hide somewhere still. One day we will find them, and the story will be finished.";
    case 29: return "Our ninth queen counted every star in the sky. Then she named them all after herself.";
    case 30: return "The other species call us loud. We call them quiet, which is worse.";
    case 31: return "Our history fills four hundred libraries. This is the short version, of course.";
    case 32: return "Our warriors sleep standing up, so that they are always ready for glory.";
    case 33: return "We have outlived empires, plagues and three very bad comets. We shall outlive you, too.";
    case 34: return "And that is the whole story, or the first of it. Shall we start again? Of course we shall.";
    // The captain's questions at their home world, one a visit.
    case 35: return "Tell us about the Wezzet.";
    case 36: return "Who rules your people?";
    case 37: return "How old is your species?";
    case 38: return "What do you know of the precursors?";
    case 39: return "Where are your colonies?";
    case 40: return "Who are your allies?";
    case 41: return "Who are your enemies?";
    case 42: return "What do your warships carry?";
    case 43: return "Why are you so hostile to strangers?";
    case 44: return "What do you guard out there?";
    case 45: return "What do the Wezzet eat?";
    case 46: return "Do the Wezzet have any poets?";
    case 47: return "What is that treasure that shines like a sun?";
    case 48: return "What became of your neighbours?";
    case 49: return "Is there anything you want from us?";
    case 50: return "How do you choose your queens?";
    // Away from home.
    case 51: return "Enough. We are leaving.";
    case 52: return "Enough talk! The rest of the story our guns will tell.";
    case 53: return "Can we just pass by in peace?";
    case 54: return "You talk far too much.";
    case 55: return "Your ships look like scrap.";
    case 56: return "Nobody likes the Wezzet, you know.";
    case 57: return "Your queens must have been very dull.";
    case 58: return "We have seen bigger fleets than yours.";
    case 59: return "Your poets could not rhyme to save their lives.";
    case 60: return "You smell of old engine grease.";
    case 61: return "Is any of this story even true?";
    case 62: return "What do you want from us?";
    // Greetings at their home world, by visit.
    case 63: return "Visitors, at the world of the Wezzet! How lucky you are. Sit, listen, and learn how great we are.";
    case 64: return "You again, at our world. Good. There is much more of our story to tell.";
    case 65: return "Back so soon? You cannot get enough of us. Nobody can.";
    case 66: return "Ah, our favourite listeners. Where did we stop last time?";
    case 67: return "Welcome back to the finest world in the sky. Listen well.";
    case 68: return "Again! Your devotion is almost touching.";
    case 69: return "You know the way to our world well by now. Sit. Listen.";
    case 70: return "You. Here. Again. Very well, the story goes on.";
    // Greetings away from home, by visit.
    case 71: return "Halt! You face the Wezzet, the greatest species there ever was. Our home world is on your chart now, so you may admire it.";
    case 72: return "You again! Have you come to hear more about the Wezzet?";
    case 73: return "Another meeting with the Wezzet. Lucky, lucky you.";
    case 74: return "Ah, the little ship. Hold still and listen.";
    case 75: return "Always in our way. Still, we will talk before we shoot.";
    case 76: return "We knew you would come crawling back for more of our story.";
    case 77: return "Again? Then listen, and do not interrupt.";
    case 78: return "The same little ship, the same little crew. Listen.";
    // More of the captain's words at their home world.
    case 79: return "Could we just talk for a moment?";
    case 80: return "Is there anyone else here we can talk to?";
    case 81: return "Are you listening to us at all?";
    // At the world of the sun device.
    case 82: return "We will leave your treasure alone. Goodbye.";
    case 83: return "Wise. Go, before we change our minds.";
    // The Lyssane trap, as the captain tells it.
    case 84: return "Few and broken! Even better. Our fleet will enjoy this.";
    case 85: return "Mark it on our charts, mark it! The fleet leaves at once.";
    case 86: return "Of course not. No one ever expects the Wezzet. That is our genius.";
    case 87: return "There are only a few of them, and their ships are damaged.";
    case 88: return "They gather at a lonely star. We can mark it for you.";
    case 89: return "They do not expect you at all.";
    case 90: return "What do you know about the shattered world?";
    case 91: return "Shattered? Oh, that one. It annoyed us, and now it annoys no one. Its shards are ours.";
    case 92: return "Stop! This world and the treasure on it belong to the Wezzet. Our home world is on your chart; know whom you face.";
    case 93: return "You again, at our treasure world. Keep your lander away from it.";
    case 94: return "What are you guarding here?";
    case 95: return "The sun device of the precursors, a disc with a star's fire in it. Touch it and you burn.";
    case 96: return "It was a trap, you fools. The Lyssane were waiting.";
    case 97: return "A trap? You tricked the Wezzet? Nobody tricks the Wezzet and lives!";
    case 98: return "We have to go now.";
    case 99: return "We know where a Lyssane fleet is hiding.";
    case 100: return "You! You sent our fleet into a trap! The Wezzet will have your hide for that!";
    case 101: return "Did your fleet find the Lyssane?";
    case 102: return "Our fleet has gone to crush them. When it comes home we will sing about it for a thousand years.";
    case 103: return "Thief! You took our sun device! Give it back, or burn in its fire!";
    case 104: return "The thief with our sun device! Die!";
    case 105: return "Silence! A Wezzet is speaking.";
    case 106: return "What else? Quickly, what else?";
    case 107: return "Ah, but we digress. Ask us something else.";
    case 108: return "Then it is settled. The whole fleet flies out to finish the Lyssane. Go, little ship; for once you were useful.";
    case 109: return "Lyssane? Tell that at our home world. Here we guard the treasure, and nothing else.";
    default: return nullptr;
    }
}
