/*
 * Turns a phrase number of the TEMU-RAK talk into its words, both their own speech and the
 * captain's. The words stand in one constant table, which the compiler checks against the phrase
 * count of the header before anything can run. A request then goes through a single function that
 * hands the number to the shared table lookup and returns the words as a string of the caller's
 * own. Nothing is changed at run time, so calls may come in any order.
 */
#include "temurak_lines.h"

#include "line_table.h"

namespace {

// Two layouts of question and answer are mixed here, so look before pairing phrases. In 15-22 and
// 31-38 four questions come first and their four answers after, so the answer is the question's
// number plus 4: 16 asks why everyone must be killed and 20 answers, 34 is answered by 38. In
// 23-30 and from 39 to 74 the two alternate, and the answer is the next number: 41 is answered by
// 42. Moving a text to another number breaks such a pair without upsetting the numbering.
constexpr linetable::Line kLines[] = {
    // 1: the talking pet aboard
    {1, "We sense an evil presence aboard your ship. A mind that bends other minds. You carry a great filth, small one."},
    // 2-5: greetings
    {2, "We are the Temu-Rak. Your kind is impure and must be cleansed. Speak if you wish. It changes nothing."},
    {3, "You again, small one. You cannot run from the cleansing forever."},
    {4, "The Temu-Rak greet you, as fire greets dry grass."},
    {5, "Speak, lesser one. These are the last words you will say."},
    // 6-9: ritual words
    {6, "Each mind that is not Temu-Rak is a chain waiting to be forged."},
    {7, "We remember the chains. We will never wear them again."},
    {8, "Purity is silence. Silence is peace. We bring peace."},
    {9, "The stars will be clean, and empty, and safe."},
    // 10: the guards of the great platform
    {10, "You stand before the Valdecor, the great platform of our fathers. No lesser being may look upon it and live."},
    // 11-14: greetings in the frenzy
    {11, "The cleansing has begun! All lesser life will end. Yours first."},
    {12, "Kill! Cleanse! The time of waiting is over!"},
    {13, "Every world will be silent, and every ship will burn. Yours now."},
    {14, "Still alive, small one? That is an error. We correct it."},
    // 15-22: why, in the frenzy
    {15, "Why do you attack us?"},
    {16, "Why must you kill everyone?"},
    {17, "What have we done to you?"},
    {18, "Is there no other way?"},
    {19, "Because you live. That is reason enough."},
    {20, "Every mind that is not ours may one day rule ours. So every mind must end."},
    {21, "Nothing. It is not what you have done. It is what you are."},
    {22, "There is no other way. There was never another way. Now die."},
    // 23-30: pleas in the frenzy
    {23, "Please, spare us!"},
    {24, "Sparing is weakness. Weakness is chains."},
    {25, "We beg you, let us live."},
    {26, "Your begging is noise. Soon there will be no noise."},
    {27, "Have mercy on us!"},
    {28, "Mercy is a word of slaves. We are not slaves."},
    {29, "Is there no mercy in you?"},
    {30, "None. We burned our mercy long ago, with our chains."},
    // 31-38: what they are, in the frenzy
    {31, "Who are you?"},
    {32, "Where do you come from?"},
    {33, "What do you want?"},
    {34, "What will you do when everyone is gone?"},
    {35, "We are the Temu-Rak, the cleansers. We are the end of every other people."},
    {36, "From a world that was once a prison. We burned the prison. Now we burn everything."},
    {37, "Silence. A galaxy where no other mind can ever rule us."},
    {38, "Then we will rest, at last, among clean and empty stars."},
    // 39-46: why they are hostile
    {39, "Why are you hostile?"},
    {40, "We are not hostile. We are thorough."},
    {41, "Why do you hate other species?"},
    {42, "Hate? We do not hate. We clean. Does a fire hate the forest?"},
    {43, "Why do you fight the Xandrel?"},
    {44, "The Xandrel would chain all others and call it safety. Chains break. Only the end of all others is safe."},
    {45, "What do you want from us?"},
    {46, "Your end. Nothing more, nothing less."},
    // 47-58: their story
    {47, "Tell me the story of the Temu-Rak."},
    {48, "Hear it, then, small one, and then die knowing. Long ago we were slaves, and our masters lived inside our minds."},
    {49, "Who were your masters?"},
    {50, "Beings who spoke in our heads and made us love them. We do not speak their name. We sense their kind still."},
    {51, "How did you break free?"},
    {52, "With pain. We learned that pain drowns out their voice. We burned ourselves free, and then we burned them."},
    {53, "Why did you part from the Xandrel?"},
    {54, "The Xandrel chose to enslave the others, so that none could enslave us again. We chose a cleaner way."},
    {55, "Why cleanse every other species?"},
    {56, "Any mind may learn to bend ours. A dead mind bends nothing. That is all the wisdom there is."},
    {57, "Enough of the story."},
    {58, "Then the story ends, and so do you."},
    // 59-64: what they are
    {59, "What are you?"},
    {60, "We are the Temu-Rak, who were slaves and will never be slaves again. That is all you need to know."},
    {61, "Where is your home?"},
    {62, "Where our fleets are. The stars are our home, once they are clean."},
    {63, "Is there nothing more you will say?"},
    {64, "Nothing more. Words are over. Now comes the cleansing."},
    // 65-72: pleas
    {65, "We don't want to fight you."},
    {66, "What you want does not matter. It never did."},
    {67, "Please, let us go in peace."},
    {68, "There will be peace. After you."},
    {69, "We could be allies."},
    {70, "Allies are minds that live beside ours. We allow none."},
    {71, "Please, think again!"},
    {72, "We have thought for ten thousand years. The thinking is finished."},
    // 73-74: farewell
    {73, "Goodbye."},
    {74, "There is no goodbye. There is only the cleansing."},
    // 75: all others gone
    {75, "It is done. All other life is cleansed. You alone are left, small one, and you are nothing. Go, and be alone."},
    // 76: the end of the game
    {76, "So the small one won. Remember us, when the dark is quiet. We made it quiet once."},
};

// Besides the table this check is given kTemurakLineCount, so the two have to change together: a
// 77th phrase needs both an entry {77, ...} and the header's constant raised to 77, or the build
// stops here. The constant comes from the header included at the top, and both arguments must be
// known to the compiler.
static_assert(linetable::Complete(kLines, kTemurakLineCount), "every phrase, in order");

}  // namespace

// Returns a std::string by value, unlike the pet, VYLLIX and WEZZET functions, which return const
// char*. The caller therefore holds its own copy, may change or join it freely, and has no null
// pointer to test for.
std::string TemurakLine(int n)
{
    // Text is used and not Find, as the result here is a string and not a pointer. n stays
    // 1-based: 75 asks for the entry numbered 75, the words for when all others are gone, which is
    // kLines[74].
    return linetable::Text(kLines, n);
}
