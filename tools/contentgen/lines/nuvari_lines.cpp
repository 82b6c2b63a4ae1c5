#include "nuvari_lines.h"

namespace {

struct Line {
    int phrase;
    const char* text;
};

// The Nuvari are a calm sea people: courteous, patient, fond of the
// images of water; the player is "traveller" to them, and "friend" once
// allied.
constexpr Line kLines[] = {
    // Greetings: away and at the homeworld, the hostile ones, the allies'.
    {1, "NUVARI: Greetings, traveller. We are the Nuvari. Our ships mean you no harm, if yours mean us none."},
    {2, "NUVARI: Traveller, we meet again. Speak; we are listening."},
    {3, "NUVARI: You have found the homeworld of the Nuvari. Few outsiders come here. Be welcome, and tread softly."},
    {4, "NUVARI: Back at our homeworld, traveller? Speak, then."},
    {5, "NUVARI: You mocked us and our Quarrex. We will not fight you, but we have nothing to say to you."},
    {6, "NUVARI: You again. Go your way; we have nothing to say."},
    {7, "NUVARI: Welcome to our homeworld, friends! Every Nuvari knows what you did for us."},
    {8, "NUVARI: Friends, welcome back to our homeworld."},
    {9, "NUVARI: Our homeworld is always open to you, friends."},
    {10, "NUVARI: Welcome home, friends. That is what our world is to you now."},
    // The neutral talk: the Nuvari themselves.
    {11, "(You) Who are the Nuvari?"},
    {12, "NUVARI: A people of the deep seas, who learned to swim between the stars. We are few, and patient."},
    {13, "(You) What do the Nuvari value most?"},
    {14, "NUVARI: Patience, and memory. What the sea takes, it gives back, if one waits long enough."},
    {15, "(You) Tell us about your homeworld."},
    {16, "NUVARI: It is mostly ocean, warm and deep. Our cities float on its waves and dive when the storms come."},
    {17, "(You) Do the Nuvari have friends among the stars?"},
    {18, "NUVARI: Few. The Sorvane trade with us, the Quendel nod to us. Friends are rarer than pearls."},
    {19, "(You) What do the Nuvari think of us?"},
    {20, "NUVARI: That you ask many questions. That is not a bad thing, traveller."},
    // This part of space.
    {21, "(You) What can you tell us about this part of space?"},
    {22, "NUVARI: The Sorvane trade everywhere, the Brogmash fight everywhere. Between them, the careful survive."},
    {23, "(You) Is there anything we should beware of?"},
    {24, "NUVARI: The battle platform the Xandrel guard, and the Temu-Rak, should they ever hunt again. Avoid both."},
    // The war with the Hollek, and the Quarrex.
    {25, "(You) Your ships look battle-scarred. Are you at war?"},
    {26, "NUVARI: We are. The Hollek have fought us for years. Their fleets are out there; you may meet them."},
    {27, "(You) We have met the Hollek. They say you are at war."},
    {28, "NUVARI: So they told you. Yes: the Hollek and the Nuvari have been at war for years."},
    {29, "(You) How did the war begin?"},
    {30, "NUVARI: Over the Quarrex, an ancient device both our peoples claim. In the fighting it was broken."},
    {31, "(You) Is there no way to end the war?"},
    {32, "NUVARI: Perhaps. We give the broken Quarrex to you, traveller. Mend it, and the war may end."},
    {33, "(You) We will try to mend it."},
    {34, "NUVARI: Then our hopes travel with you, traveller."},
    {35, "(You) Your Quarrex is junk, and so are you."},
    {36, "NUVARI: Then leave, and never speak to the Nuvari again."},
    // Mending the Quarrex: by the parts still missing.
    {37, "(You) The Quarrex is whole again."},
    {38, "NUVARI: Whole! Then give it to the Hollek, not to us. Only then will they believe the war is over."},
    {39, "(You) Only one part of the Quarrex is missing now."},
    {40, "NUVARI: So close! Find the last part, and the Quarrex will wake."},
    {41, "(You) We have fitted a part to the Quarrex. What else does it need?"},
    {42, "NUVARI: Two parts are still missing. Of the sphere, the helix and the spindle, find the ones you lack."},
    {43, "(You) How can the Quarrex be mended?"},
    {44, "NUVARI: It lacks three parts: a rosy sphere, an aqua helix and a clear spindle. The Harnask may know of the sphere."},
    {45, "(You) Farewell."},
    {46, "NUVARI: Farewell, traveller. Calm seas to you."},
    {47, "NUVARI: The war with the Hollek is over, and together we struck the Valdecor platform. The stars are quieter now."},
    // The allies away: on the mission, between its stages, after it.
    {48, "NUVARI: Friends! Our fleet flies with the Hollek now, toward the Valdecor platform."},
    {49, "NUVARI: Friends again! The mission goes on; we cannot stay long."},
    {50, "NUVARI: Forgive us, friends: while the mission lasts there is no time to talk. Farewell."},
    {51, "NUVARI: Still no time, friends. The mission comes first."},
    {52, "NUVARI: Friends! Our mission with the Hollek is done, and our fleet is home."},
    {53, "NUVARI: Friends, good to see you again. The mission is behind us now."},
    {54, "(You) How did the mission end?"},
    {55, "NUVARI: The platform still stands, but it bled. Half our fleet did not come back. It was worth it."},
    {56, "NUVARI: As we told you: the platform bled, and so did we."},
    {57, "(You) Are the Hollek good allies?"},
    {58, "NUVARI: Better allies than enemies. We learn from each other, slowly."},
    {59, "(You) Farewell, friends."},
    {60, "NUVARI: Farewell, friends. Calm seas."},
    {61, "(You) Tell us about your mission."},
    {62, "NUVARI: With the Hollek we sail to the Valdecor battle platform, to strike it before it strikes us."},
    {63, "NUVARI: As we told you: the platform. Wish us luck."},
    {64, "(You) How are the Hollek as allies?"},
    {65, "NUVARI: Strange, after so many years of war. But they fight well at our side."},
    {66, "(You) Good luck. Farewell."},
    {67, "NUVARI: Thank you, friends. Farewell."},
    // The allies at home.
    {68, "(You) What news of the Hollek and your fleet?"},
    {69, "(You) How goes the mission against the platform?"},
    {70, "NUVARI: Our fleet has reached the platform. The battle is hard, and we lose many ships."},
    {71, "NUVARI: The fleet is turning homeward. The platform still stands, but it is hurt."},
    {72, "NUVARI: Our fleet is on its way to the platform, with the Hollek at its side."},
    {73, "(You) What will you do when the mission is over?"},
    {74, "NUVARI: First it must be over, friend. Ask us again then."},
    {75, "NUVARI: Now that it is over, we rebuild: our ships, our cities, and our friendship with the Hollek."},
    {76, "(You) Is the alliance with the Hollek holding?"},
    {77, "NUVARI: It holds, and grows stronger. Old enemies make careful friends."},
    {78, "NUVARI: It holds, for now. War makes strange friends of old enemies."},
    {79, "(You) Could you spare some ships for our fleet?"},
    {80, "NUVARI: For you, friends, we will see what we have."},
    {81, "NUVARI: But your fleet has no room for more ships. Make room, and ask again."},
    {82, "NUVARI: Take these ships, friends, and use them well."},
    {83, "(You) What does the Quarrex really do?"},
    {84, "NUVARI: Not even our elders know for sure. It is older than both our peoples, and they say it remembers."},
    {85, "(You) How is your homeworld faring?"},
    {86, "NUVARI: The war left scars, but the sea heals everything, given time."},
    {87, "(You) Farewell, friends."},
    {88, "NUVARI: Farewell, friends. Our homeworld waits for your return."},
    {89, "NUVARI: The sea of our homeworld is calm today. It is a good sign."},
    {90, "NUVARI: Peace is harder to keep than to win, friend."},
    {91, "NUVARI: The Nuvari remember those who help them. Always."},
    {92, "NUVARI: May the currents carry you home."},
    // Farewell after the victory.
    {93, "NUVARI: The Valdecor is gone, and the seas of our homeworld are calm. Travel well, friends, wherever you go."},
};

constexpr bool Ascending(const Line* lines, int count)
{
    for (int i = 1; i < count; ++i)
        if (lines[i].phrase <= lines[i - 1].phrase)
            return false;
    return true;
}
static_assert(Ascending(kLines, int(sizeof kLines / sizeof *kLines)), "one line per phrase, in order");

}  // namespace

const char* NuvariLine(int phrase)
{
    for (const Line& l : kLines)
        if (l.phrase == phrase)
            return l.text;
    return nullptr;
}
