/*
 * Serves the words of the talk with the Corvath royalists by number, the captain's lines mixed in
 * with theirs. The table is constant and holds no state of the talk: whether the war has begun, or
 * how often the player has called, only decides which number the caller asks for. The rebels have
 * a separate table with a numbering of its own, so a number means nothing without its table:
 * phrase 5 is a royalist's here and the captain's there.
 */
#include "corvath_lines.h"

#include "line_table.h"

namespace {

// The royalists speak for the Throne: haughty, formal, quick to threaten;
// the player is an "outsider" to them.
constexpr linetable::Line kLines[] = {
    // At the throne world.
    {1, "You approach the throne world of the Corvath. State your business, outsider, and be brief."},
    {2, "You return to the throne world? The Throne's patience is not endless."},
    {3, "Tell us about the Corvath."},
    {4, "We are the Corvath, loyal subjects of the Throne. Our empire spans many stars, and will span more."},
    {5, "We have told you all an outsider needs to know."},
    {6, "Will the Corvath join our alliance?"},
    {7, "The Throne makes no alliances with outsiders. Guards, remove this insolent ship!"},
    {8, "Could the Throne spare us some help?"},
    {9, "The Throne does not give. It takes."},
    {10, "May we speak with the Throne itself?"},
    {11, "The Throne does not speak with outsiders. Do not ask again."},
    // The Dravvi, here and in space.
    {12, "We have met the Dravvi."},
    {13, "The Dravvi have come home to the Throne, where they belong. They serve us now."},
    {14, "The Dravvi wander too much. One day soon their wandering will end before the Throne."},
    {15, "Goodbye."},
    {16, "You came to the throne world uninvited. You will not leave it. Open fire!"},
    // In Corvath space: the first, second, third and later greetings.
    {17, "Alien vessel, you are in Corvath space. Explain yourselves."},
    {18, "You again, outsider. Corvath space has not grown friendlier."},
    {19, "Once more you cross our space. The Throne has been told of you."},
    {20, "Outsider. Speak quickly."},
    // What they will tell, one piece a talk.
    {21, "Tell us about the Corvath empire."},
    {22, "The empire of the Throne is old and strong. Every Corvath serves it, from birth to death."},
    {23, "Where does the Throne rule from?"},
    {24, "From the throne world, the heart of our space. Go there if you dare, but expect no welcome."},
    {25, "Are all Corvath loyal to the Throne?"},
    {26, "All of them! ...Nearly all. The disloyal do not last long."},
    {27, "Tell us more about the Corvath."},
    {28, "You have heard enough. The Throne's secrets are not for outsiders."},
    // Asking for allies and for help.
    {29, "Join us against the Valdecor battle platform."},
    {30, "The Throne does not fight other people's wars."},
    {31, "Think again. The Valdecor threatens the Corvath too."},
    {32, "Your persistence amuses us. Go in peace, this once."},
    {33, "Can you spare us some fuel or supplies?"},
    {34, "The Throne gives nothing to strangers."},
    {35, "Not even a little?"},
    {36, "Not even a little. Beg again and we take what you have."},
    {37, "The Throne sees everything, outsider. Remember that."},
    {38, "Kneel, or be broken. Those are the choices the Throne offers."},
    {39, "The Throne is patient, but its patience has limits."},
    {40, "Goodbye."},
    {41, "Go, then. The Throne is merciful today."},
    {42, "Leave? No. The Throne wants your ship. Open fire!"},
    // What the Rindak told: treason, and the civil war.
    {43, "The Rindak say many Corvath captains hate the Throne."},
    {44, "Have you thought about what the Rindak said?"},
    {45, "The Rindak say that? ...Some captains do whisper against the Throne. But whispers are not proof."},
    {46, "We have. Without proof it stays a whisper, and whispers get captains killed."},
    {47, "You should rise against the Throne."},
    {48, "Forget we mentioned it."},
    {49, "You speak treason in Corvath space. For that, you die!"},
    {50, "Treason again! This time no one will hear of it. Fire!"},
    {51, "A Rindak captain flies with us. Ask him yourself."},
    {52, "A Rindak, here... Then it is all true. Captains, we rise! The civil war begins today!"},
    // The civil war: away and at the throne world.
    {53, "You! Because of you the traitors rose. The war against them goes on. What do you want?"},
    {54, "The war against the traitors still rages. Speak, outsider."},
    {55, "The throne world is at war, outsider, and you helped to start it. Why are you here?"},
    {56, "Back at the throne world while the traitors burn our moons? Speak."},
    {57, "How goes your civil war?"},
    {58, "The traitors hold half our fleet. But the Throne will crush them."},
    {59, "The war goes on. The Throne has nothing more to tell you."},
    {60, "Who leads the rebels?"},
    {61, "Traitors have no leaders worth naming. We will not discuss them."},
    {62, "Goodbye."},
    {63, "No goodbye for those who started this war. Open fire!"},
    {64, "Long live the Throne."},
    {65, "Outsiders come and go. The Throne remains."},
    {66, "Your ship is small. The Throne's fleet is not."},
    {67, "Speak to the servants of the Throne with respect."},
    // Farewell after the victory.
    {68, "So the Valdecor has fallen. Even the Throne must admit it: well flown, outsider."},
};

// Holds the hand-typed numbers to an unbroken 1 to 68 when the program is built, not when a phrase
// is looked up. Moving a line also means changing kCorvath in captain_lines.h, which this check
// does not compare with the texts.
static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

// Takes nothing but the number, so where several replies exist the caller has to pick one first:
// the captain's 12 about the Dravvi has 13 for when they already serve the Throne and 14 for when
// they still wander. "Goodbye." is kept three times, at 15, 40 and 62, so that each place in the
// talk has its own number.
const char* CorvathLine(int phrase)
{
    // The search goes by the number stored in the entry, counted from 1, so no offset is applied:
    // 68 is the farewell in the last entry, and 69 has no text.
    return linetable::Find(kLines, phrase);
}
