// The QUENDEL: soft-spoken drifters of the in-between (quasispace), who come
// through their door once a month to look at the stars and collect stories.
// They speak gently, a little dreamily, and always as "we".
#include "quendel_lines.h"

#include "line_table.h"

namespace {

// Like the captain's words and the Quendel's, which stand in one sequence without a mark, the
// variants for different moments have their own numbers. Question 63 goes with 65, but 64 goes
// with either 66 or 67, depending on whether the scouts are back, so an answer cannot be found by
// adding one to its question. The key trade runs from 74 to 82, and greetings 36 and 37 belong
// inside it, after the request in 75 and before the key is handed over in 80. Keep the details of
// these rows in step when rewording: the wreck, the key and the door are named in several of them.
constexpr linetable::Line kLines[] = {
    // First meeting out in hyperspace, and the captain's three first words.
    {1, "Oh! A ship of the outside, and awake. Greetings, strangers. We are the Quendel, travellers of the in-between."},
    {2, "Greetings, Quendel. We come in peace."},
    {3, "Peace is the only way we travel. Be easy, strangers: we only watch, and sometimes we talk."},
    {4, "What do you want from us?"},
    {5, "Want? Very little. We gather stories the way others gather ore, and yours is new to us."},
    {6, "Where have you come from?"},
    {7, "From the in-between, the quiet red space behind your space. Each month a door opens, and we drift through it."},
    // Greetings out in hyperspace, by visit.
    {8, "Greetings again, strangers. Our door stands open only a little while; let us talk while it does."},
    {9, "You again! Your small ship keeps turning up in our path. We find that pleasing."},
    {10, "Hello, friends of the outside. What story do you bring us this time?"},
    {11, "Ah, our favourite strangers. Speak; we are drifting, and we have time."},
    // Greetings at home in the in-between, by visit.
    {12, "Strangers, here in the in-between? Few outsiders find our home. Welcome. We are the Quendel."},
    {13, "Back among us in the in-between. Mind the currents here; they tug at a hull."},
    {14, "Welcome again to our home. You drift in almost like one of us now."},
    {15, "Friends of the outside, welcome. The in-between is glad of you."},
    // Who they are.
    {16, "Who are you, really?"},
    {17, "Tell us more about the Quendel."},
    {18, "We are old, we are few, and we are always moving. Home is wherever the in-between lies calm."},
    {19, "We do not fight if we can drift away. Our ships are swift in the in-between and slow outside it."},
    {20, "Once we lived on a world of warm seas in your space. We left it long ago, and we do not miss it."},
    {21, "There is no more to tell. A Quendel is a quiet thing. We would rather hear about you."},
    // What they see in the outside.
    {22, "What do you do out here in our space?"},
    {23, "We look. Each time the door opens we come to see what has changed among your stars."},
    {24, "And what has changed?"},
    {25, "Much. Old powers have gone dark, and new ones hunt in the open. Your stars are less safe than they were."},
    {26, "Who is it that hunts in the open?"},
    {27, "Those who cleanse. They burn world after world and call it purity. Keep out of their way, if you can."},
    // Advice.
    {28, "Have you any advice for travellers like us?"},
    {29, "Land where others do not bother to. The odd worlds, the ones that shine strangely on a scan, keep the best secrets."},
    {30, "Have you any more advice for us?"},
    {31, "A world was broken into shards, long ago. Its pieces still hold things worth finding, if you can find the pieces."},
    {32, "Ask the Xandrel about the Temu-Rak, and the Temu-Rak about the Xandrel. Their stories are one story, and a sad one."},
    {33, "We have no more advice, only good wishes. Drift carefully."},
    {34, "Farewell, Quendel."},
    {35, "Farewell, strangers. Until our door opens again."},
    // At home, the key not yet brought.
    {36, "Welcome back. Have you found the wreck, and the key that lies in it? We are still waiting."},
    {37, "No key yet? The in-between is patient, and so are we."},
    // At home after a fight, and the angry talk.
    {38, "You? You fired on our ships, and now you drift into our home? Speak quickly."},
    {39, "Why are you so angry with us?"},
    {40, "You attacked our ships outside. The Quendel do not forget a wound, even a small one."},
    {41, "Your ships got what they deserved."},
    {42, "Then we have nothing more to say to you. Ever. Go."},
    {43, "We want to make peace. Will you talk with us?"},
    {44, "We will talk, carefully. Say what you came to say."},
    {45, "That battle was a mistake."},
    {46, "A mistake that cost Quendel lives. We hear you, but we do not yet believe you."},
    {47, "We are sorry for the ships we destroyed."},
    {48, "Sorrow is something. Keep it, and do better."},
    {49, "Can we still trade with you?"},
    {50, "Trade needs trust, and you have spent yours. Earn it back first."},
    // Other species they know of.
    {51, "Which other species have you met on your travels?"},
    {52, "The Rindak: proud fighters with few ships left. Their captains still keep near their old world; we have marked it on your chart."},
    {53, "Tell us about some others."},
    {54, "The Lyssane, who built fine ships until their world was broken. The last of them hide near the shards. We mark the place for you."},
    {55, "We are tired of your riddles, you cowards of the dark."},
    {56, "Then we will be dark to you. Do not look for us again."},
    // The in-between and its doors.
    {57, "What is the in-between like?"},
    {58, "Quiet, red and small. No fleets, no hunger for fuel, only doors. Fly into one and it throws you out somewhere far."},
    {59, "How do you open your doors?"},
    {60, "With a spawner, a little device that calls a door wherever it stands. We have very few of them."},
    {61, "Could we have a portal spawner?"},
    {62, "Perhaps. Everything has a price, even among friends. Ask us what we need."},
    // The Zibbit.
    {63, "Could you look in on the Zibbit for us?"},
    {64, "Have you found out what is wrong with the Zibbit?"},
    {65, "We can. Give us ten days; the in-between is wide. Come back to us then."},
    {66, "Not yet. Our scouts are still drifting their way. Patience, strangers."},
    {67, "We have. Their world is full of shambling things that were Zibbit once. We mark it on your chart; go carefully."},
    {68, "Tell us again what you saw at the Zibbit world."},
    {69, "Their world is sick with the walking dead. It is on your chart. Whatever holds them, do not bring it here."},
    // The talking pet.
    {70, "We met a creature that talks. Do you know it?"},
    {71, "The talking pet. Its voice is sweet and its mind is a net. The Zibbit swam into that net and never came out."},
    {72, "How can we fight a creature like that?"},
    {73, "Do not listen too long. Some device of the Mevvik is said to keep a mind closed to it."},
    // The wreck, the key and the trade.
    {74, "Is there anything you need from us?"},
    {75, "There is. A wreck lies on a lonely world, and in it a key. Bring us that key, and we will give you a door of your own."},
    {76, "Why do you want the key?"},
    {77, "It was ours once. It opens ways that should stay ours; in the wrong hands it opens them to the wrong ones."},
    {78, "Where can we find the wreck?"},
    {79, "It was a Xandrel ship before it fell. Look where the Xandrel have been; your lander will know the hull."},
    {80, "We have the key from the wreck."},
    {81, "So soon? You are quicker than we thought, strangers."},
    {82, "Yes, that is our key. Take this portal spawner in trade: it opens a door to the in-between wherever you are."},
    {83, "Goodbye, Quendel."},
    {84, "Goodbye, friends. Drift safely."},
    // They no longer talk with the captain.
    {85, "We do not speak with you."},
    {86, "Go away. The Quendel have nothing for you."},
    {87, "Silence is all you will get from us."},
    {88, "We are not here. Drift on."},
    // Out in hyperspace after a fight.
    {89, "You, who fired on us. Say what you want and be quick, or we drift away."},
    {90, "The ship that fired on us. Speak, if you must."},
    {91, "We will leave you alone. Goodbye."},
    {92, "Good. Go."},
    {93, "Why won't you trust us?"},
    {94, "Because your guns spoke before your mouth did. Trust grows slowly in the in-between."},
    {95, "We are sorry. Truly."},
    {96, "Perhaps you are. We will see, the next time our door opens."},
    // The outtakes at the end of the game.
    {97, "Was that our line? We were drifting. Can we try it again?"},
};

// A compile-time check that the numbers run on as the message says, so a row dropped or doubled
// during editing is caught by the build. With 65 left out, for example, 64 would be followed by
// 66, and the promise of an answer in ten days would have no row. kQuendelPhraseCount takes no
// part in the check, so the last row, now 97, and the count in quendel_lines.h have to be kept
// equal by hand. The check sees numbers and texts but not their use: moving a text to another row
// while the numbers stay in order changes the conversation without stopping the build.
static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

// The phrase number alone decides the result: no visit count, mood or earlier call is kept here,
// so the same number gives the same words each time. Choosing between the greetings 8 to 11 for
// hyperspace and 12 to 15 for home is thus left to the caller, as is acting on what a line says.
// Row 82 speaks of handing over a portal spawner, and rows 52, 54 and 67 of marking the chart, yet
// reading them does neither. The result can be null, so it must be tested before it is printed or
// turned into a std::string.
const char* QuendelLine(int n)
{
    // The range is not tested before the call, so the null pointer promised in quendel_lines.h has
    // to come from Find. Numbers count from 1: 1 is the first meeting and 97 the outtake, while 0
    // and 98 are outside. The whole array is handed over, not a pointer to its first row, which
    // lets a template see its length, and that length follows the rows by itself when the table
    // grows. Keep kLines an array for this reason; as a bare pointer it would lose its length.
    return linetable::Find(kLines, n);
}
