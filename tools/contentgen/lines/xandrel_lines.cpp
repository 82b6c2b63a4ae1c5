// The XANDREL speak like a garrison to a trespasser: cold, clipped and
// sure of their guns. They guard the Valdecor and call every other
// species "human" or "lesser".
#include "xandrel_lines.h"

#include "line_table.h"

namespace {

// Each entry pairs a phrase number with its words, and the numbers run from 1 to 76 without a gap.
// Guards and captain share the one sequence: 3 is the guards' challenge, 4 the captain's answer, 5
// their reply. Nothing in an entry says who speaks, and the words carry no tag, since contentgen's
// --check-placeholders run reports conversation lines marked with their speaker. Where an entry
// holds two literals the language joins them into one string with nothing between, so the first
// must end in its own space: 40 ends its first part with "quickly, " and reads "Speak quickly,
// human."
constexpr linetable::Line kLines[] = {
    // The guards of the Valdecor.
    {1, "Halt. This is the Valdecor, and the Xandrel guard it. No ship passes. None ever has."},
    // The talking pet aboard, noticed before anything else is said.
    {2, "Wait. Something foul rides in your ship, human. We smell the mind-eater's song on you."},
    // The captain under the pet's spell, the first time.
    {3, "A ship that flies like a sleepwalker. Your eyes are empty, human. Who sent you into Xandrel space?"},
    {4, "I... don't remember why I came here."},
    {5, "Then your mind is not your own. We have seen such emptiness before."},
    {6, "There is a voice in my head. It sings."},
    {7, "A singing voice: the mark of a mind-eater. Fight it, human, or be lost."},
    {8, "Who are you? Where am I?"},
    {9, "You are before the Xandrel, in space we hold. Few who come here uninvited leave it."},
    {10, "A creature on the Zibbit world looked at me, and then..."},
    {11, "The Zibbit pet. A mind-eater of old. It sent you to us as a weapon, human. Do you feel its leash?"},
    {12, "How do I break its hold on me?"},
    {13, "Distance and will. Fly far from it and never look into its eyes again. Nothing else will serve."},
    {14, "Thank you. I will go, and keep away from it."},
    {15, "I'll leave now, before it makes me do something worse."},
    {16, "Go, then. Do not come back with its song in your head. Next time we fire."},
    {17, "Can the Xandrel free me from it?"},
    {18, "We do not heal lesser minds. We only end them. Be glad we choose not to."},
    {19, "Why would the creature send me to you?"},
    {20, "Because it fears us. It cannot touch Xandrel minds, so it sends puppets to die against our guns."},
    {21, "Does it control the Zibbit too?"},
    {22, "Every Zibbit mind on that world sings its song. They are its hands and its fleet."},
    {23, "Then I won't be its puppet. I'm leaving."},
    {24, "I have no quarrel with you. Let me go."},
    {25, "Leave, and let the creature know its puppet failed. The Xandrel are not fooled twice."},
    {26, "What does it want from you?"},
    {27, "What we guard. It has hungered for the Valdecor since before your sun was lit."},
    {28, "Why don't you destroy it yourselves?"},
    {29, "It hides among the Zibbit, and the Zibbit are many. We do not waste our ships on blobs."},
    {30, "The voice says... you must all be destroyed."},
    {31, "Then the creature chose its weapon badly. Fire!"},
    // Under the spell again.
    {32, "The sleepwalker again, with the same empty eyes. The creature still holds your leash, human."},
    {33, "Help me. I can't think straight."},
    {34, "We do not help. We warn. Turn away from the creature's world and your mind will clear."},
    {35, "Why do I keep flying here?"},
    {36, "Because it sends you. It will keep sending you until our guns cure you for good."},
    {37, "The voice wants you gone. I'm sorry."},
    {38, "Do not be sorry. Be dead. Attack!"},
    // A colony of theirs found.
    {39, "You have found a Xandrel colony. That was your last mistake."},
    // While the TEMU-RAK hunt.
    {40, "The Temu-Rak are hunting and the stars burn. The Xandrel watch over what must not burn. Speak quickly, "
         "human."},
    {41, "Not now, human. The hunt is on. Go your way."},
    {42, "Why don't you stop the Temu-Rak?"},
    {43, "They do not touch the Xandrel, and we do not touch them. That is the old pact."},
    {44, "Where will they strike next?"},
    {45, "Wherever life is thickest. Your own Sol, in the end."},
    {46, "Are you not afraid of them?"},
    {47, "Fear is for prey. The Xandrel are not prey."},
    {48, "I won't keep you. Goodbye."},
    {49, "Go. And do not come back until the hunting is over."},
    // Their probe.
    {50, "Attention. This is a Xandrel probe. The space beyond belongs to the Xandrel. Turn back now. "
         "There will be no second warning."},
    // Ordinary meetings: the first, the second, ... the fifth and later.
    {51, "You are in Xandrel space. State your business before you die."},
    {52, "You again, human. Your business, and be brief."},
    {53, "Your stubbornness is noted. Speak."},
    {54, "The human returns. We grow tired of you."},
    {55, "You again. You talk, then we shoot. It is always the same."},
    {56, "You Xandrel talk big for tin soldiers."},
    {57, "Tin? You will learn how hard it is."},
    {58, "We don't want a fight."},
    {59, "What you want does not matter. You may choose how this ends: in fire, or on your knees."},
    {60, "Then it ends in fire!"},
    {61, "As you wish. Xandrel ships, attack!"},
    {62, "We surrender. Do with us what you will."},
    {63, "A wise choice, and your last. Your ship is ours now, and your crew will serve the Valdecor until they "
         "die."},
    {64, "We have heard of the Xandrel's past. Tell me your story."},
    {65, "Long ago the Xandrel were given one duty: to guard the Valdecor. We have never failed in it. "
         "That is all our story."},
    {66, "I'll be on my way now."},
    {67, "Not before we are done with you. Attack!"},
    {68, "What are you guarding out here?"},
    {69, "The Valdecor. You need know nothing more, and you will not live to learn it."},
    {70, "Who are your allies?"},
    {71, "The Temu-Rak fly with us. When their hunt begins, they will spare the Xandrel and no one else."},
    {72, "Why are you so hostile?"},
    {73, "Every species that came near the Valdecor wanted to use it or break it. We trust none, and so we live."},
    {74, "Is there anything else you will tell me?"},
    {75, "Nothing. You have had all the words the Xandrel give. Now have our guns."},
    // The end of the voyage.
    {76, "So the Valdecor has fallen, and our watch is over. Go, human. The Xandrel will not forget you."},
};

// This runs while compiling, which is why the table is constexpr: a number left out, repeated or
// out of place stops the build instead of giving wrong words in the game. It looks after the order
// of the numbers, not the sense of the words. Swap the texts of 41 and 49 and it still holds, yet
// each would then be spoken in the other's place. A phrase put in after 49 would push the probe's
// warning from 50 to 51, so everything that asks for 50 or later by number has to move with it.
static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

// The table sits in an unnamed namespace, so other source files reach the words through this
// function alone. The argument is the phrase's number and not an array index: 1 is the "Halt" line
// stored at kLines[0], and 76 the farewell at kLines[75]. The words are string literals that last
// as long as the program, so a caller has nothing to free.
const char* XandrelLine(int n)
{
    // The number goes on unchanged, with no range check at this point, so what comes back for 0 or
    // 77 is decided by linetable::Find. The Zibbit table is searched through the same function, so
    // a change to how it searches or answers reaches both species.
    return linetable::Find(kLines, n);
}
