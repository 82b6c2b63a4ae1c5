// The WEZZET: boastful and long-winded, in love with their own history. Any
// question the captain asks gets the next piece of their endless saga, and
// most talks end with their guns.
#include "wezzet_lines.h"

#include "line_table.h"

namespace {

// Phrases of one talk are not always side by side, and in the trap the answers come before what
// they answer: the captain's 87, 88 and 89 are met by 84, 85 and 86, three lower each time. So 87,
// a few damaged ships, gets 84, "Few and broken!". The talk is opened by 99 and closed by 108. The
// saga, 3-34, is 32 pieces that may follow any question, so a piece must not read as the answer to
// one of them. It should still be kept in order: 24 speaks of the neighbours brought in by 23, and
// 34 leads back to the start.
constexpr linetable::Line kLines[] = {
    // The captain offers them the Lyssane.
    {1, "The Lyssane? Still flying, after all this time? Tell us everything, little ship. Tell us now!"},
    {2, "You have heard enough of our greatness. Now feel it!"},
    // The saga, one piece for each question, whatever was asked.
    {3, "Where to begin? At the beginning, of course. In the beginning there were the Wezzet, and that was quite enough."},
    {4, "Our first queen was so splendid that the stars came closer just to look at her. Some came a little too close."},
    {5, "We built our first ships from the shells of our enemies. Our enemies did not like it. They were not asked."},
    {6, "Our poets wrote nine hundred songs about our victories. Then we won more, and they ran out of rhymes."},
    {7, "The Wezzet never lose a war. Sometimes we stop fighting for a while, which is quite different."},
    {8, "Our mothers tell the young: be loud, be proud, and never let another species finish a sentence."},
    {9, "There was a time, before the great queens, when we were small and quiet. We do not talk about that time."},
    {10, "Our home world has three seas, and all three are named after us. The Wezzet Sea is the largest."},
    {11, "We once hosted a council of twelve species. Eleven of them left early. Their loss."},
    {12, "The Wezzet keep treasures older than the stars. The greatest of them shines like a small sun."},
    {13, "Long ago the precursors left their toys lying about. We picked up the best ones. Finders keepers."},
    {14, "One golden disc of the precursors holds the fire of a star. We guard it, and no one else may touch it."},
    {15, "Our fleets are beautiful. When they fly in formation, other species weep. Mostly from fear."},
    {16, "Our fourth queen invented the fleet salute: every gun fired at once. Sometimes at the guests."},
    {17, "We do not trade. Trading means the other side gets something, which seems wasteful."},
    {18, "The Harnask once offered to buy one of us. We sent them our answer. It exploded very nicely."},
    {19, "We have never once been wrong. We were nearly wrong once, but the witnesses are gone."},
    {20, "Wezzet eggs are laid in warm sand. The best Wezzet hatch from the warmest sand. Like me."},
    {21, "Our music is played on tuned hulls. The loudest piece takes a whole fleet to play and a whole moon to hear."},
    {22, "In our seventh age we taught the stars to spell our name. They are still practising."},
    {23, "We had neighbours once: proud, graceful and tiresome. They lived on a lovely world. Lived. Had. Was."},
    {24, "Those neighbours, the Lyssane, thought themselves finer than us. Can you imagine? Nobody is finer than us."},
    {25, "So we asked the Lyssane to bow. They said no. Nobody says no to the Wezzet for long."},
    {26, "Their world had one weakness: it was in our way. A world in our way soon finds out about it."},
    {27, "Now their world is shards, drifting round its sun, and their eggs lie broken in the dust. Some say we did it. We say nothing, proudly."},
    {28, "A few Lyssane ran away and hide somewhere still. One day we will find them, and the story will be finished."},
    {29, "Our ninth queen counted every star in the sky. Then she named them all after herself."},
    {30, "The other species call us loud. We call them quiet, which is worse."},
    {31, "Our history fills four hundred libraries. This is the short version, of course."},
    {32, "Our warriors sleep standing up, so that they are always ready for glory."},
    {33, "We have outlived empires, plagues and three very bad comets. We shall outlive you, too."},
    {34, "And that is the whole story, or the first of it. Shall we start again? Of course we shall."},
    // The captain's questions at their home world, one a visit.
    {35, "Tell us about the Wezzet."},
    {36, "Who rules your people?"},
    {37, "How old is your species?"},
    {38, "What do you know of the precursors?"},
    {39, "Where are your colonies?"},
    {40, "Who are your allies?"},
    {41, "Who are your enemies?"},
    {42, "What do your warships carry?"},
    {43, "Why are you so hostile to strangers?"},
    {44, "What do you guard out there?"},
    {45, "What do the Wezzet eat?"},
    {46, "Do the Wezzet have any poets?"},
    {47, "What is that treasure that shines like a sun?"},
    {48, "What became of your neighbours?"},
    {49, "Is there anything you want from us?"},
    {50, "How do you choose your queens?"},
    // Away from home.
    {51, "Enough. We are leaving."},
    {52, "Enough talk! The rest of the story our guns will tell."},
    {53, "Can we just pass by in peace?"},
    {54, "You talk far too much."},
    {55, "Your ships look like scrap."},
    {56, "Nobody likes the Wezzet, you know."},
    {57, "Your queens must have been very dull."},
    {58, "We have seen bigger fleets than yours."},
    {59, "Your poets could not rhyme to save their lives."},
    {60, "You smell of old engine grease."},
    {61, "Is any of this story even true?"},
    {62, "What do you want from us?"},
    // Greetings at their home world, by visit.
    {63, "Visitors, at the world of the Wezzet! How lucky you are. Sit, listen, and learn how great we are."},
    {64, "You again, at our world. Good. There is much more of our story to tell."},
    {65, "Back so soon? You cannot get enough of us. Nobody can."},
    {66, "Ah, our favourite listeners. Where did we stop last time?"},
    {67, "Welcome back to the finest world in the sky. Listen well."},
    {68, "Again! Your devotion is almost touching."},
    {69, "You know the way to our world well by now. Sit. Listen."},
    {70, "You. Here. Again. Very well, the story goes on."},
    // Greetings away from home, by visit.
    {71, "Halt! You face the Wezzet, the greatest species there ever was. Our home world is on your chart now, so you may admire it."},
    {72, "You again! Have you come to hear more about the Wezzet?"},
    {73, "Another meeting with the Wezzet. Lucky, lucky you."},
    {74, "Ah, the little ship. Hold still and listen."},
    {75, "Always in our way. Still, we will talk before we shoot."},
    {76, "We knew you would come crawling back for more of our story."},
    {77, "Again? Then listen, and do not interrupt."},
    {78, "The same little ship, the same little crew. Listen."},
    // More of the captain's words at their home world.
    {79, "Could we just talk for a moment?"},
    {80, "Is there anyone else here we can talk to?"},
    {81, "Are you listening to us at all?"},
    // At the world of the sun device.
    {82, "We will leave your treasure alone. Goodbye."},
    {83, "Wise. Go, before we change our minds."},
    // The Lyssane trap, as the captain tells it.
    {84, "Few and broken! Even better. Our fleet will enjoy this."},
    {85, "Mark it on our charts, mark it! The fleet leaves at once."},
    {86, "Of course not. No one ever expects the Wezzet. That is our genius."},
    {87, "There are only a few of them, and their ships are damaged."},
    {88, "They gather at a lonely star. We can mark it for you."},
    {89, "They do not expect you at all."},
    {90, "What do you know about the shattered world?"},
    {91, "Shattered? Oh, that one. It annoyed us, and now it annoys no one. Its shards are ours."},
    {92, "Stop! This world and the treasure on it belong to the Wezzet. Our home world is on your chart; know whom you face."},
    {93, "You again, at our treasure world. Keep your lander away from it."},
    {94, "What are you guarding here?"},
    {95, "The sun device of the precursors, a disc with a star's fire in it. Touch it and you burn."},
    {96, "It was a trap, you fools. The Lyssane were waiting."},
    {97, "A trap? You tricked the Wezzet? Nobody tricks the Wezzet and lives!"},
    {98, "We have to go now."},
    {99, "We know where a Lyssane fleet is hiding."},
    {100, "You! You sent our fleet into a trap! The Wezzet will have your hide for that!"},
    {101, "Did your fleet find the Lyssane?"},
    {102, "Our fleet has gone to crush them. When it comes home we will sing about it for a thousand years."},
    {103, "Thief! You took our sun device! Give it back, or burn in its fire!"},
    {104, "The thief with our sun device! Die!"},
    {105, "Silence! A Wezzet is speaking."},
    {106, "Go on, quickly! What do you know?"},
    {107, "Ah, but we digress. Ask us something else."},
    {108, "Then it is settled. The whole fleet flies out to finish the Lyssane. Go, little ship; for once you were useful."},
    {109, "Lyssane? Tell that at our home world. Here we guard the treasure, and nothing else."},
};

// Guards the numbering at compile time: two entries swapped or a number used twice while editing
// this long table stops the build with the message given. This matters most in the saga and the
// greetings, where a shifted number would still give a sentence that sounds right, only at the
// wrong place or visit, and so would be easy to miss in play. No count is passed, so a phrase 110
// can follow 109 without a change here. Keep kLines constexpr, since the check needs its contents
// while compiling.
static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

// Holds no place in the saga: asking for 12 twice gives the same piece twice. Whoever runs the
// talk has to remember how far the story has come, step from 3 to 34, and decide what follows 34.
// The same goes for the greetings, where the visit and the place choose the number: 63-70 are the
// eight for the home world and 71-78 the eight for elsewhere, so the first meeting is 63 at home
// but 71 away from it. The sun device world has its own, 92 for the first meeting and 93 for a
// later one.
const char* WezzetLine(int n)
{
    // The number goes to the lookup as it is, with 1 as the first phrase, so n = 3 gives the
    // opening of the saga, the entry at index 2. This is the same call that VyllixLine makes,
    // whose header promises nullptr for a number outside the table; a caller that computes n, for
    // example as 62 plus the visit, should keep it within its group, because 62 + 9 = 71 is still
    // a valid phrase but already a greeting away from home.
    return linetable::Find(kLines, n);
}
