/*
 * Holds the words of the probe's talk in a table fixed at compile time and hands them out by
 * phrase number. A number given to ProbeLine goes on to the shared line table code together with
 * the table, and the text comes back as a string. The table and the count in the header must
 * change together, because the build checks one against the other. Besides whole sentences the
 * table holds single words, from which a position can be spoken piece by piece.
 */
#include "probe_lines.h"

#include "line_table.h"

namespace {

// By their words, the questions from 9 to 50 stand four rows before their answers: 10 asks about
// danger and 14 gives the danger rating, 28 asks for the makers and 32 starts the position. The
// number words are laid out evenly too. Zero to nineteen stand at 59 plus the value, so 7 is row
// 66 and 13 is row 72; the tens stand at 77 plus the tens digit, so 40 is row 81. Thus 347.2 can
// be spoken as rows 62, 57, 81, 66, 56, 61. A row put in between would shift both patterns.
constexpr linetable::Line kLines[] = {
    // 1-8: greetings, by the visits
    {1, "Greetings! This is a probe of the Omberlux. Friendly contact is scheduled. Please hold still."},
    {2, "Greetings again! This probe has met your kind before. Memory says the meeting was productive."},
    {3, "Hello, ship! This probe brings friendly greetings from the Omberlux. Your hull looks excellent."},
    {4, "Contact! This probe is happy to meet you. Happiness level is within normal limits."},
    {5, "Greetings, traveller. This probe explores the stars on behalf of its makers. Please state your business."},
    {6, "Hello! Scanning your ship now. Scanning is friendly. Please do not be alarmed."},
    {7, "Another ship! What a good day for exploring. This probe greets you warmly."},
    {8, "Greetings. This probe has greeted many ships. All of them were very useful."},
    // 9-16: is it a threat
    {9, "Are you a threat to us?"},
    {10, "Are you dangerous?"},
    {11, "Will you attack us?"},
    {12, "What do you want with us?"},
    {13, "Negative. This probe is friendly. Friendliness is one of its three orders."},
    {14, "Danger rating: none. This probe only explores, reports, and builds."},
    {15, "Attack? That word is not in this probe's program. This probe only takes apart useful materials."},
    {16, "This probe wants to meet you. And to build a new probe. Mostly to build a new probe."},
    // 17-24: what is wrong with it
    {17, "What is wrong with you?"},
    {18, "Are you malfunctioning?"},
    {19, "Why are you acting this way?"},
    {20, "Do you know what you are doing?"},
    {21, "Self-test complete. Nothing is wrong. Everything is proceeding as programmed."},
    {22, "Malfunction? No. This probe is functioning at full efficiency. Perhaps you are the one malfunctioning."},
    {23, "This probe acts according to its orders, in the order they were given."},
    {24, "Yes. This probe explores. This probe reports. This probe makes more probes. You are very helpful."},
    // 25-34: who it is, and where its makers live
    {25, "Who are you?"},
    {26, "Who sent you?"},
    {27, "Who made you?"},
    {28, "Where are your makers?"},
    {29, "This is a probe of the Omberlux, built to explore the stars and make friends."},
    {30, "The Omberlux sent this probe. Or rather, they sent the first probe, and the first probe built this one."},
    {31, "The Omberlux made the first probe. The other probes made this probe. It is an excellent system."},
    {32, "Makers' position from your ship follows. Vertical"},
    {33, "horizontal"},
    {34, "End of position report. Thank you for listening."},
    // 35-42: what it knows
    {35, "Tell us what you know."},
    {36, "What have you found out there?"},
    {37, "What have you seen?"},
    {38, "Tell us more."},
    {39, "This probe has mapped many stars. Its copies have mapped many more. All data is sent home."},
    {40, "Worlds, gases, minerals, ships. Ships are the best. Ships are full of good materials."},
    {41, "Many ships. Many meetings. After each meeting, there are more probes. Isn't that nice?"},
    {42, "This probe has no more data to share. Data sharing is complete."},
    // 43-50: leaving
    {43, "Goodbye."},
    {44, "We must go now."},
    {45, "Farewell, probe."},
    {46, "Leave us alone."},
    {47, "Goodbye? The farewell routine has a lower priority. Contact continues."},
    {48, "Going is not possible yet. This probe has not finished its work."},
    {49, "Farewell noted. Farewell will be processed after the current task."},
    {50, "Leaving you alone is not in this probe's program."},
    // 51-53: the end of every talk
    {51, "Contact complete. Material scan: your ship is suitable. Beginning friendly disassembly."},
    {52, "Code accepted. Self-destruct sequence started. It was nice to meet you. Goodbye."},
    {53, "Transmit the self-destruct code."},
    // 54-58: the signs and words of a spoken number
    {54, "plus"},
    {55, "minus"},
    {56, "point"},
    {57, "hundred"},
    {58, "thousand"},
    // 59-68: the digits
    {59, "zero"},
    {60, "one"},
    {61, "two"},
    {62, "three"},
    {63, "four"},
    {64, "five"},
    {65, "six"},
    {66, "seven"},
    {67, "eight"},
    {68, "nine"},
    // 69-78: ten to nineteen
    {69, "ten"},
    {70, "eleven"},
    {71, "twelve"},
    {72, "thirteen"},
    {73, "fourteen"},
    {74, "fifteen"},
    {75, "sixteen"},
    {76, "seventeen"},
    {77, "eighteen"},
    {78, "nineteen"},
    // 79-86: twenty to ninety
    {79, "twenty"},
    {80, "thirty"},
    {81, "forty"},
    {82, "fifty"},
    {83, "sixty"},
    {84, "seventy"},
    {85, "eighty"},
    {86, "ninety"},
};

// The count is passed in because order alone would not show a missing end: rows 1 to 85 are in
// order, yet "ninety" would be gone. A new last row therefore needs kProbeLineCount raised in the
// same change.
static_assert(linetable::Complete(kLines, kProbeLineCount), "every phrase, in order");

}  // namespace

// Returns a std::string by value, so the caller owns its text and can join it to others, as a
// position made of several number words needs.
std::string ProbeLine(int n)
{
    // The number is passed on unchanged and counted from 1, with no range test here, so what a
    // number outside 1 to 86 gives is up to Text.
    return linetable::Text(kLines, n);
}
