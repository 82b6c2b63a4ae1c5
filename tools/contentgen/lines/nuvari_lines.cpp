/*
 * Holds the Nuvari conversation as a numbered table fixed at compile time and hands out the words
 * of one phrase per call. Questions and answers sit in the same sequence, told apart by number
 * alone. A request goes from the accessor to the shared binary search, which depends on ascending
 * numbers; the assertion below the table makes sure of them before the program can be built.
 * Nothing changes at run time, so calls can come in any order. The pointer returned leads straight
 * to the constant text, or is null for a number without an entry.
 */
#include "nuvari_lines.h"

#include "line_table.h"

namespace {

// The Nuvari are a calm sea people: courteous, patient, fond of the
// images of water; the player is "traveller" to them, and "friend" once
// allied.
constexpr linetable::Line kLines[] = {
    // Greetings: away and at the homeworld, the hostile ones, the allies'.
    {1, "Greetings, traveller. We are the Nuvari. Our ships mean you no harm, if yours mean us none."},
    {2, "Traveller, we meet again. Speak; we are listening."},
    {3, "You have found the homeworld of the Nuvari. Few outsiders come here. Be welcome, and tread softly."},
    {4, "Back at our homeworld, traveller? Speak, then."},
    {5, "You mocked us and our Quarrex. We will not fight you, but we have nothing to say to you."},
    {6, "You again. Go your way; we have nothing to say."},
    {7, "Welcome to our homeworld, friends! Every Nuvari knows what you did for us."},
    {8, "Friends, welcome back to our homeworld."},
    {9, "Our homeworld is always open to you, friends."},
    {10, "Welcome home, friends. That is what our world is to you now."},
    // The neutral talk: the Nuvari themselves.
    {11, "Who are the Nuvari?"},
    {12, "A people of the deep seas, who learned to swim between the stars. We are few, and patient."},
    {13, "What do the Nuvari value most?"},
    {14, "Patience, and memory. What the sea takes, it gives back, if one waits long enough."},
    {15, "Tell us about your homeworld."},
    {16, "It is mostly ocean, warm and deep. Our cities float on its waves and dive when the storms come."},
    {17, "Do the Nuvari have friends among the stars?"},
    {18, "Few. The Sorvane trade with us, the Quendel nod to us. Friends are rarer than pearls."},
    {19, "What do the Nuvari think of us?"},
    {20, "That you ask many questions. That is not a bad thing, traveller."},
    // This part of space.
    {21, "What can you tell us about this part of space?"},
    {22, "The Sorvane trade everywhere, the Brogmash fight everywhere. Between them, the careful survive."},
    {23, "Is there anything we should beware of?"},
    {24, "The battle platform the Xandrel guard, and the Temu-Rak, should they ever hunt again. Avoid both."},
    // The war with the Hollek, and the Quarrex.
    {25, "Your ships look battle-scarred. Are you at war?"},
    {26, "We are. The Hollek have fought us for years. Their fleets are out there; you may meet them."},
    {27, "We have met the Hollek. They say you are at war."},
    {28, "So they told you. Yes: the Hollek and the Nuvari have been at war for years."},
    {29, "How did the war begin?"},
    {30, "Over the Quarrex, an ancient device both our peoples claim. In the fighting it was broken."},
    {31, "Is there no way to end the war?"},
    {32, "Perhaps. We give the broken Quarrex to you, traveller. Mend it, and the war may end."},
    {33, "We will try to mend it."},
    {34, "Then our hopes travel with you, traveller."},
    {35, "Your Quarrex is junk, and so are you."},
    {36, "Then leave, and never speak to the Nuvari again."},
    // Mending the Quarrex: by the parts still missing.
    {37, "The Quarrex is whole again."},
    {38, "Whole! Then give it to the Hollek, not to us. Only then will they believe the war is over."},
    {39, "Only one part of the Quarrex is missing now."},
    {40, "So close! Find the last part, and the Quarrex will wake."},
    {41, "We have fitted a part to the Quarrex. What else does it need?"},
    {42, "Two parts are still missing. Of the sphere, the helix and the spindle, find the ones you lack."},
    {43, "How can the Quarrex be mended?"},
    {44, "It lacks three parts: a rosy sphere, an aqua helix and a clear spindle. The Harnask may know of the sphere."},
    {45, "Farewell."},
    {46, "Farewell, traveller. Calm seas to you."},
    {47, "The war with the Hollek is over, and together we struck the Valdecor platform. The stars are quieter now."},
    // The allies away: on the mission, between its stages, after it.
    {48, "Friends! Our fleet flies with the Hollek now, toward the Valdecor platform."},
    {49, "Friends again! The mission goes on; we cannot stay long."},
    {50, "Forgive us, friends: the war leaves no time to talk. Farewell."},
    {51, "Still no time, friends. The war comes first."},
    {52, "Friends! Our mission with the Hollek is done, and our fleet is home."},
    {53, "Friends, good to see you again. The mission is behind us now."},
    {54, "How did the mission end?"},
    {55, "The platform still stands, but it bled. Half our fleet did not come back. It was worth it."},
    {56, "As we told you: the platform bled, and so did we."},
    {57, "Are the Hollek good allies?"},
    {58, "Better allies than enemies. We learn from each other, slowly."},
    {59, "Farewell, friends."},
    {60, "Farewell, friends. Calm seas."},
    {61, "Tell us about your mission."},
    {62, "With the Hollek we sail to the Valdecor battle platform, to strike it before it strikes us."},
    {63, "As we told you: the platform. Wish us luck."},
    {64, "How are the Hollek as allies?"},
    {65, "Strange, after so many years of war. But they fight well at our side."},
    {66, "Good luck. Farewell."},
    {67, "Thank you, friends. Farewell."},
    // The allies at home.
    {68, "What news of the Hollek and your fleet?"},
    {69, "How goes the mission against the platform?"},
    {70, "Our fleet has reached the platform. The battle is hard, and we lose many ships."},
    {71, "The fleet is turning homeward. The platform still stands, but it is hurt."},
    {72, "Our fleet is on its way to the platform, with the Hollek at its side."},
    {73, "What will you do when the mission is over?"},
    {74, "First it must be over, friend. Ask us again then."},
    {75, "Now that it is over, we rebuild: our ships, our cities, and our friendship with the Hollek."},
    {76, "Is the alliance with the Hollek holding?"},
    {77, "It holds, and grows stronger. Old enemies make careful friends."},
    {78, "It holds, for now. War makes strange friends of old enemies."},
    {79, "Could you spare some ships for our fleet?"},
    {80, "For you, friends, we will see what we have."},
    {81, "But your fleet has no room for more ships. Make room, and ask again."},
    {82, "Take these ships, friends, and use them well."},
    {83, "What does the Quarrex really do?"},
    {84, "Not even our elders know for sure. It is older than both our peoples, and they say it remembers."},
    {85, "How is your homeworld faring?"},
    {86, "The war left scars, but the sea heals everything, given time."},
    {87, "Farewell, friends."},
    {88, "Farewell, friends. Our homeworld waits for your return."},
    {89, "The sea of our homeworld is calm today. It is a good sign."},
    {90, "Peace is harder to keep than to win, friend."},
    {91, "The Nuvari remember those who help them. Always."},
    {92, "May the currents carry you home."},
    // Farewell after the victory.
    {93, "The Valdecor is gone, and the seas of our homeworld are calm. Travel well, friends, wherever you go."},
};

// Only the numbers are checked, not the words. Phrases 59 and 87 are both "Farewell, friends.",
// which is allowed since each has its own number; a second 59 would not compile. Nor does the
// check see words that depend on each other: 44 names the sphere, the helix and the spindle, and
// 42 names the same three, so renaming a part means changing both. Likewise 56 and 63 open with
// "As we told you" and lean on what 55 and 62 say. The numbers run from 1 to 93 with none left
// out, but the check would accept a gap.
static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

// The words come back without copying and belong to the program's constant data, so a caller may
// keep the pointer but must not free it or write through it. Since nullptr is the only sign of a
// missing phrase, it has to be tested before the text is printed or measured. The number alone
// picks the phrase: which of the answers 70, 71 and 72 fits the state of the mission is for the
// caller to decide, as the function keeps no state.
const char* NuvariLine(int phrase)
{
    // Find takes the first entry not below the number and returns its words only if the number
    // matches exactly. Phrase 93 gives the farewell after the victory; 94 finds no entry that high
    // and gives nullptr, and so does 0, which lands on entry 1 and fails the match. If phrase 40
    // were dropped, the search for it would land on 41 and the match would turn it down, so a gap
    // never yields a neighbour's words.
    return linetable::Find(kLines, phrase);
}
