// The VYLLIX: ancient, glowing builders of ships, sealed with their world
// inside a shield. Patient and gracious, they speak as one "we" and think in
// ages, and once free they repay their rescuers with a ship.
#include "vyllix_lines.h"

#include "line_table.h"

namespace {

// Several neighbours are alternatives, not a sequence. 41 and 42 tell of the pet, 41 while it is
// still to be found and 42 when it is aboard; 43 and 44 do the same for the bomb. With the bomb
// but no pet, the fitting pair is 41 and 44. Other answers are shared: 34 follows any of the
// captain's replies 31-33, and 38 any of the questions 35-37, so their wording must suit all
// three. Some texts occur twice, such as "Farewell." at 27 and 73, so a phrase is known by its
// number and never by its words.
constexpr linetable::Line kLines[] = {
    // Greetings from inside the shield, by visit.
    {1, "You have found us, behind the shield that holds us. We are the Vyllix. It has been so long since anyone came."},
    {2, "You have come back to our prison. We are glad of it."},
    {3, "Again you visit us. Have you found a way to let us out?"},
    {4, "Our faithful visitor. Still we wait behind the shield."},
    // The prison.
    {5, "Who are you?"},
    {6, "We are the Vyllix, builders of ships and of worlds, sealed in here for longer than your kind has had a name."},
    {7, "Who imprisoned you?"},
    {8, "Those who feared what we could build. They caged our whole world in light and left us to wait."},
    {9, "How long have you been in there?"},
    {10, "Ten thousand of your years, more or less. We stopped counting when counting stopped helping."},
    {11, "Is there a way to break the shield?"},
    {12, "Not from inside. But a fire as hot as the heart of a star might burn through it from without."},
    // Weapons and the great danger.
    {13, "Can you help us against our enemies?"},
    {14, "From in here we can only advise. Tell us what you carry, and what you face."},
    {15, "How could anyone beat a foe too strong for any fleet?"},
    {16, "With a bomb, carried into its heart by a ship built to get there. We could build such a ship, were we free."},
    {17, "We carry a creature that controls minds."},
    {18, "The talking pet. Keep it caged and close. A mind that clouds others can open a road no gun can."},
    {19, "We carry a Hollek bomb."},
    {20, "A Hollek bomb! With it, and a ship built around it, even the greatest fortress would fall. Do not drop it."},
    {21, "We carry the sun device of the precursors."},
    {22, "The sun device! Its fire could burn through our shield. Use it above our world, and we will be free."},
    {23, "Have you heard of the Valdecor?"},
    {24, "The great battle platform. Those who serve it sealed us in, for we know how it could be broken."},
    {25, "Let us talk about something else."},
    {26, "As you wish. We have nothing but time."},
    {27, "Farewell."},
    {28, "Come back to us. We will be here. We are always here."},
    // Free at last.
    {29, "The shield is gone! We are free, and we emerge."},
    {30, "You did this! After so long... Tell us, how did you do it?"},
    {31, "We used the sun device of the precursors."},
    {32, "We had a great deal of help along the way."},
    {33, "It was nothing, really."},
    {34, "However it was done, the Vyllix owe you everything. Now listen, for there is much to do."},
    {35, "What will you do now?"},
    {36, "How can we help you?"},
    {37, "What is there left to do?"},
    {38, "We will repay you, and warn you. There is a danger greater than any you have met."},
    {39, "You know of it already: the Valdecor, the great battle platform."},
    {40, "It is called the Valdecor: a battle platform that can burn worlds. Its day is coming, and it must not come."},
    {41, "To reach it you need a creature that clouds minds: the talking pet, on the world of the Zibbit."},
    {42, "The creature you carry, the talking pet, can cloud the minds of its guards."},
    {43, "And to destroy it you need a Hollek bomb."},
    {44, "And the Hollek bomb you carry can destroy it."},
    // Allies, the pet or the bomb still missing.
    {45, "Friends, bring us the pet and the bomb, and we will remake your ship around them."},
    {46, "Welcome back, friends who set us free."},
    {47, "Why do you need both the pet and the bomb?"},
    {48, "The bomb to break the Valdecor; the pet to bring you close enough. Your ship we will make to carry both."},
    {49, "Will the Vyllix be our allies?"},
    {50, "Gladly. From this moment the Vyllix stand with you."},
    {51, "Where can we find a Hollek bomb?"},
    {52, "One lies unexploded where the Hollek lost it, in an old war. The Hollek and the Harnask both watch it."},
    {53, "Where can we find the talking pet?"},
    {54, "On the world of the Zibbit, whose minds it holds. Carry a shield for your mind, or it will hold yours too."},
    // Both aboard: the rebuilding.
    {55, "What will our new ship be like?"},
    {56, "You bring both the pet and the bomb. We can rebuild your ship now."},
    {57, "Fast, strong, and built around the bomb, so that it reaches the Valdecor's heart. All else we strip away."},
    {58, "What happens to our crew and modules?"},
    {59, "What you will not need stays here with us. What you will need, we build in."},
    {60, "Is it safe?"},
    {61, "Safe? No. But it is the only way."},
    {62, "Will the Vyllix be our allies?"},
    {63, "Gladly. The Vyllix stand with you."},
    {64, "Rebuild our ship."},
    {65, "It is done. Your ship is remade, and we have carried it home to your own sun. Fly well."},
    // After the rebuilding.
    {66, "Welcome back, friends. How does the new ship fly?"},
    {67, "Our friends return. The ship we built flies well, we see."},
    {68, "How do we use the bomb?"},
    {69, "When the Valdecor is before you and its guards are confused, set the bomb off. Not a moment sooner."},
    {70, "We told you: only at the Valdecor, and only when you are close."},
    {71, "What will the Vyllix do now?"},
    {72, "Rebuild our world, and watch the sky for the Valdecor's fall."},
    {73, "Farewell."},
    {74, "Farewell, friends. Fly true."},
    {75, "We will be back."},
    {76, "Go well, friends. We will be waiting."},
    {77, "Not yet. We will come back."},
    {78, "Not yet? Then come back when you are ready."},
};

// Stops the build when the numbering of the entries is broken, for instance by a phrase pasted in
// under a number already used. kVyllixPhraseCount is not among the arguments, so this line does
// not tie the table to it: whoever adds phrase 79 must also raise the header's constant from 78 to
// 79 by hand.
static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

// Takes no account of visits or cargo; the caller works out the state of the talk and picks the
// number. For example 69 explains how to use the bomb and 70, which opens with "We told you", only
// makes sense once 69 has been heard. The pointer is for reading only, and the texts in the table
// are string literals that last as long as the program, so there is nothing to free.
const char* VyllixLine(int n)
{
    // Find does the search by phrase number, so n is passed unshifted, and the nullptr that the
    // header promises outside 1..78 has to come out of this call, as there is no test before it. A
    // caller that loops over the phrases should run from 1 up to and including kVyllixPhraseCount;
    // starting at 0 would ask for a phrase that does not exist.
    return linetable::Find(kLines, n);
}
