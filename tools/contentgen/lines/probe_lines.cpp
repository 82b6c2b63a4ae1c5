#include "probe_lines.h"

namespace {

// Phrase n is kLines[n - 1].
const char* const kLines[] = {
    // 1-8: greetings, by the visits
    "Greetings! This is a probe of the Omberlux. Friendly contact is scheduled. Please hold still.",
    "Greetings again! This probe has met your kind before. Memory says the meeting was productive.",
    "Hello, ship! This probe brings friendly greetings from the Omberlux. Your hull looks excellent.",
    "Contact! This probe is happy to meet you. Happiness level is within normal limits.",
    "Greetings, traveller. This probe explores the stars on behalf of its makers. Please state your business.",
    "Hello! Scanning your ship now. Scanning is friendly. Please do not be alarmed.",
    "Another ship! What a good day for exploring. This probe greets you warmly.",
    "Greetings. This probe has greeted many ships. All of them were very useful.",
    // 9-16: is it a threat
    "Are you a threat to us?",
    "Are you dangerous?",
    "Will you attack us?",
    "What do you want with us?",
    "Negative. This probe is friendly. Friendliness is one of its three orders.",
    "Danger rating: none. This probe only explores, reports, and builds.",
    "Attack? That word is not in this probe's program. This probe only takes apart useful materials.",
    "This probe wants to meet you. And to build a new probe. Mostly to build a new probe.",
    // 17-24: what is wrong with it
    "What is wrong with you?",
    "Are you malfunctioning?",
    "Why are you acting this way?",
    "Do you know what you are doing?",
    "Self-test complete. Nothing is wrong. Everything is proceeding as programmed.",
    "Malfunction? No. This probe is functioning at full efficiency. Perhaps you are the one malfunctioning.",
    "This probe acts according to its orders, in the order they were given.",
    "Yes. This probe explores. This probe reports. This probe makes more probes. You are very helpful.",
    // 25-34: who it is, and where its makers live
    "Who are you?",
    "Who sent you?",
    "Who made you?",
    "Where are your makers?",
    "This is a probe of the Omberlux, built to explore the stars and make friends.",
    "The Omberlux sent this probe. Or rather, they sent the first probe, and the first probe built this one.",
    "The Omberlux made the first probe. The other probes made this probe. It is an excellent system.",
    "Makers' position from your ship follows. Vertical",
    "horizontal",
    "End of position report. Thank you for listening.",
    // 35-42: what it knows
    "Tell us what you know.",
    "What have you found out there?",
    "What have you seen?",
    "Tell us more.",
    "This probe has mapped many stars. Its copies have mapped many more. All data is sent home.",
    "Worlds, gases, minerals, ships. Ships are the best. Ships are full of good materials.",
    "Many ships. Many meetings. After each meeting, there are more probes. Isn't that nice?",
    "This probe has no more data to share. Data sharing is complete.",
    // 43-50: leaving
    "Goodbye.",
    "We must go now.",
    "Farewell, probe.",
    "Leave us alone.",
    "Goodbye? The farewell routine has a lower priority. Contact continues.",
    "Going is not possible yet. This probe has not finished its work.",
    "Farewell noted. Farewell will be processed after the current task.",
    "Leaving you alone is not in this probe's program.",
    // 51-53: the end of every talk
    "Contact complete. Material scan: your ship is suitable. Beginning friendly disassembly.",
    "Code accepted. Self-destruct sequence started. It was nice to meet you. Goodbye.",
    "Transmit the self-destruct code.",
    // 54-58: the signs and words of a spoken number
    "plus",
    "minus",
    "point",
    "hundred",
    "thousand",
    // 59-68: the digits
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
    // 69-78: ten to nineteen
    "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
    // 79-86: twenty to ninety
    "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety",
};

static_assert(sizeof kLines / sizeof *kLines == kProbeLineCount);

}  // namespace

std::string ProbeLine(int n)
{
    if (n < 1 || n > kProbeLineCount)
        return {};
    return kLines[n - 1];
}
