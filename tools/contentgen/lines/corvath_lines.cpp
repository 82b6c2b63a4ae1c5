#include "corvath_lines.h"

namespace {

struct Line {
    int phrase;
    const char* text;
};

// The royalists speak for the Throne: haughty, formal, quick to threaten;
// the player is an "outsider" to them.
constexpr Line kLines[] = {
    // At the throne world.
    {1, "CORVATH: You approach the throne world of the Corvath. State your business, outsider, and be brief."},
    {2, "CORVATH: You return to the throne world? The Throne's patience is not endless."},
    {3, "(You) Tell us about the Corvath."},
    {4, "CORVATH: We are the Corvath, loyal subjects of the Throne. Our empire spans many stars, and will span more."},
    {5, "CORVATH: We have told you all an outsider needs to know."},
    {6, "(You) Will the Corvath join our alliance?"},
    {7, "CORVATH: The Throne makes no alliances with outsiders. Guards, remove this insolent ship!"},
    {8, "(You) Could the Throne spare us some help?"},
    {9, "CORVATH: The Throne does not give. It takes."},
    {10, "(You) May we speak with the Throne itself?"},
    {11, "CORVATH: The Throne does not speak with outsiders. Do not ask again."},
    // The Dravvi, here and in space.
    {12, "(You) We have met the Dravvi."},
    {13, "CORVATH: The Dravvi have come home to the Throne, where they belong. They serve us now."},
    {14, "CORVATH: The Dravvi wander too much. One day soon their wandering will end before the Throne."},
    {15, "(You) Goodbye."},
    {16, "CORVATH: You came to the throne world uninvited. You will not leave it. Open fire!"},
    // In Corvath space: the first, second, third and later greetings.
    {17, "CORVATH: Alien vessel, you are in Corvath space. Explain yourselves."},
    {18, "CORVATH: You again, outsider. Corvath space has not grown friendlier."},
    {19, "CORVATH: Once more you cross our space. The Throne has been told of you."},
    {20, "CORVATH: Outsider. Speak quickly."},
    // What they will tell, one piece a talk.
    {21, "(You) Tell us about the Corvath empire."},
    {22, "CORVATH: The empire of the Throne is old and strong. Every Corvath serves it, from birth to death."},
    {23, "(You) Where does the Throne rule from?"},
    {24, "CORVATH: From the throne world, the heart of our space. Go there if you dare, but expect no welcome."},
    {25, "(You) Are all Corvath loyal to the Throne?"},
    {26, "CORVATH: All of them! ...Nearly all. The disloyal do not last long."},
    {27, "(You) Tell us more about the Corvath."},
    {28, "CORVATH: You have heard enough. The Throne's secrets are not for outsiders."},
    // Asking for allies and for help.
    {29, "(You) Join us against the Valdecor battle platform."},
    {30, "CORVATH: The Throne does not fight other people's wars."},
    {31, "(You) Think again. The Valdecor threatens the Corvath too."},
    {32, "CORVATH: Your persistence amuses us. Go in peace, this once."},
    {33, "(You) Can you spare us some fuel or supplies?"},
    {34, "CORVATH: The Throne gives nothing to strangers."},
    {35, "(You) Not even a little?"},
    {36, "CORVATH: Not even a little. Beg again and we take what you have."},
    {37, "CORVATH: The Throne sees everything, outsider. Remember that."},
    {38, "CORVATH: Kneel, or be broken. Those are the choices the Throne offers."},
    {39, "CORVATH: The Throne is patient, but its patience has limits."},
    {40, "(You) Goodbye."},
    {41, "CORVATH: Go, then. The Throne is merciful today."},
    {42, "CORVATH: Leave? No. The Throne wants your ship. Open fire!"},
    // What the Rindak told: treason, and the civil war.
    {43, "(You) The Rindak say many Corvath captains hate the Throne."},
    {44, "(You) Have you thought about what the Rindak said?"},
    {45, "CORVATH: The Rindak say that? ...Some captains do whisper against the Throne. But whispers are not proof."},
    {46, "CORVATH: We have. Without proof it stays a whisper, and whispers get captains killed."},
    {47, "(You) You should rise against the Throne."},
    {48, "(You) Forget we mentioned it."},
    {49, "CORVATH: You speak treason in Corvath space. For that, you die!"},
    {50, "CORVATH: Treason again! This time no one will hear of it. Fire!"},
    {51, "(You) A Rindak captain flies with us. Ask him yourself."},
    {52, "CORVATH: A Rindak, here... Then it is all true. Captains, we rise! The civil war begins today!"},
    // The civil war: away and at the throne world.
    {53, "CORVATH: You! Because of you the traitors rose. The war against them goes on. What do you want?"},
    {54, "CORVATH: The war against the traitors still rages. Speak, outsider."},
    {55, "CORVATH: The throne world is at war, outsider, and you helped to start it. Why are you here?"},
    {56, "CORVATH: Back at the throne world while the traitors burn our moons? Speak."},
    {57, "(You) How goes your civil war?"},
    {58, "CORVATH: The traitors hold half our fleet. But the Throne will crush them."},
    {59, "CORVATH: No better than when you last asked."},
    {60, "(You) Who leads the rebels?"},
    {61, "CORVATH: Traitors have no leaders worth naming. We will not discuss them."},
    {62, "(You) Goodbye."},
    {63, "CORVATH: No goodbye for those who started this war. Open fire!"},
    {64, "CORVATH: Long live the Throne."},
    {65, "CORVATH: Outsiders come and go. The Throne remains."},
    {66, "CORVATH: Your ship is small. The Throne's fleet is not."},
    {67, "CORVATH: Speak to the servants of the Throne with respect."},
    // Farewell after the victory.
    {68, "CORVATH: So the Valdecor has fallen. Even the Throne must admit it: well flown, outsider."},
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

const char* CorvathLine(int phrase)
{
    for (const Line& l : kLines)
        if (l.phrase == phrase)
            return l.text;
    return nullptr;
}
