// The GANZ shout: every greeting is an insult and every insult a challenge.
// Their old admiral NORK (phrases 1-41) is as loud, but bored and grand,
// and likes to speak of himself as Nork.
#include "ganz_lines.h"

#include "line_table.h"

namespace {

// Rows do not mark who speaks, so that must be known from the number: 64 is the captain's insult
// and 65 the Ganz answer. Such pairs run from 64 to 81, nine insults with a reply each, and in 82
// the captain gives up. Not everything pairs off: 50 to 53 are four pleas for peace, and 54 is a
// reply that fits each of them. Long texts such as 1, 12 and 86 are two literals that the compiler
// joins, so the space at the break must stay: without it phrase 1 would read "beamusing".
constexpr linetable::Line kLines[] = {
    // NORK at his colony: the first visit, the second, the third, later.
    {1, "Ho! A visitor at my colony. I am Nork, once admiral of all the Ganz fleets. Speak, little alien, and be "
        "amusing."},
    {2, "Back again? Good. Nobody else visits old Nork."},
    {3, "You again, little alien. Amuse me."},
    {4, "Ah, my favourite visitor. What now?"},
    // After the quarrel.
    {5, "You! The one who called me a coward. Well... Nork has forgiven you. Almost."},
    {6, "Hmph. The rude alien is back."},
    {7, "An admiral of the Ganz? Tell me about yourself."},
    {8, "A hundred battles, a thousand insults, not one defeat! The fleets still sing about Nork. Loudly."},
    {9, "Why do you live out here, so far from the other Ganz?"},
    {10, "Because I am bored! I have beaten everything in the galaxy worth beating. Nothing is left for Nork."},
    {11, "What would it take to make you happy again?"},
    {12, "A monster! A real beast, huge and hungry and mean. Bring me one, and Nork will wrestle it with his own "
         "hands."},
    {13, "Do you know where I could find such a monster?"},
    {14, "I hear tales of one, asleep on a world not far from here. Many teeth. Bad temper. Perfect!"},
    // The beast brought aboard.
    {15, "I've brought you a monster, Nork."},
    {16, "A monster? For Nork? Show me! No, wait. First tell me: what is it like?"},
    {17, "Here it is. It's all yours."},
    {18, "The beast! At last, a worthy... wait. Why is it looking at me like that?"},
    {19, "Get back! Down, beast! Nork is your master! Nork is... Nork..."},
    {20, "It has more teeth than your whole fleet."},
    {21, "Teeth! Wonderful! What else?"},
    {22, "It ate three of my crew on the way here."},
    {23, "Only three? It must have been sleepy. Go on!"},
    {24, "It hates everything that moves."},
    {25, "Just like Nork! We will be the best of friends, or the best of enemies!"},
    {26, "Tell me about the Ganz."},
    {27, "The finest warriors in the galaxy, and the loudest. A Ganz who is not fighting is insulting someone."},
    {28, "Why do the Ganz insult everyone they meet?"},
    {29, "An insult is a challenge. A challenge is a fight. A fight is a good day!"},
    {30, "Do you ever talk without fighting?"},
    {31, "With you, yes. That is because Nork is old and wise. Do not tell the others."},
    {32, "You're just a bored old windbag."},
    {33, "Ha! Windbag! Good, you learn fast. Say more!"},
    {34, "A real admiral would be at the front, not hiding out here."},
    {35, "HIDING? Nobody calls Nork a coward! Guns out, little alien!"},
    {36, "Still sulking about last time, Nork?"},
    {37, "Sulking? Nork does not sulk. Nork broods. Heroically."},
    {38, "Your colony is a dump, and so are you."},
    {39, "Enough! Nobody insults Nork's colony. Battle stations!"},
    {40, "I'll be going now, Nork."},
    {41, "Go, go. And bring me something interesting next time!"},
    // The GANZ at their home world: the first visit, the second, the third, later.
    {42, "You found the Ganz home world! Brave or stupid, soft alien? We will find out."},
    {43, "You came back to our home? Brave AND stupid!"},
    {44, "Again at our home! The Ganz will sing about how often we beat you."},
    {45, "You. Home. Fight. Ha!"},
    // Met elsewhere.
    {46, "Another soft little alien! Fight us, or be laughed at!"},
    {47, "You again, soft alien? Did you miss your beating?"},
    {48, "Ha! The alien returns. Our guns have been waiting."},
    {49, "You! Talk first, or fight first? Both!"},
    {50, "We come in peace."},
    {51, "We really do come in peace, you know."},
    {52, "Must every meeting end in a fight?"},
    {53, "Just this once, could we not fight?"},
    {54, "Peace? Ha! The Ganz have never heard of it. Fight!"},
    // Learning to insult like a Ganz.
    {55, "Why are you always shouting insults?"},
    {56, "Insults are how the Ganz say hello! A Ganz with no insults has no friends. Go on, try one!"},
    {57, "All right: your ship smells like a wet boot."},
    {58, "Ha! Weak, but a start. A Ganz child insults better than that in its sleep."},
    {59, "Your mother was a space barnacle!"},
    {60, "Better! You are learning. One more, and we fight!"},
    {61, "Your ships are so slow, your shots arrive before you do."},
    {62, "HA! Now THAT is an insult! Fight!"},
    {63, "That is the spirit! Now we fight like real Ganz!"},
    // The insults traded ever after, each answered with a fight.
    {64, "Your guns are so weak they tickle."},
    {65, "Tickle? Then laugh while you burn! Fire!"},
    {66, "I've seen scarier things in my soup."},
    {67, "Your soup must be bigger than your brain. Battle!"},
    {68, "Your captain's face could curdle a star."},
    {69, "Thank you! He works very hard on it. Now, fight!"},
    {70, "You Ganz can't count past your own toes."},
    {71, "One, two, many, FIGHT! See? We count fine."},
    {72, "Your ships are held together with spit."},
    {73, "Good Ganz spit! Stronger than your hull. We will prove it!"},
    {74, "Even the Zibbit laugh at you."},
    {75, "The Zibbit laugh at everything. Soon they will laugh at your wreck!"},
    {76, "Your battle cry sounds like a hiccup."},
    {77, "HIC! Ha! A hiccup that will blow you apart. Charge!"},
    {78, "You fight like a drunk Plim."},
    {79, "A drunk Plim fights well. Sadly for you, we are sober. Attack!"},
    {80, "Your admiral hides on a rock with his toys."},
    {81, "Leave old Nork out of this! For Nork!"},
    {82, "I've run out of insults. You win."},
    {83, "Out of insults? Then the Ganz won the war of words. Now we win the war of guns!"},
    {84, "Tell me something about the Ganz."},
    {85, "We are the Ganz! Greatest warriors, loudest voices, thickest skulls."},
    {86, "Our admiral Nork won a hundred battles. When nothing was left to fight, he went off to a colony world to "
         "sulk."},
    {87, "The Xandrel think they are tough. They sit by their Valdecor and never come out to play. Cowards!"},
    {88, "That is all you get! Knowledge is for soft aliens. Fists are for Ganz."},
    // After the insults run out.
    {89, "Do the Ganz respect me now?"},
    {90, "Respect? A little. Enough to fight you properly!"},
    {91, "Surely I've earned a truce by now."},
    {92, "You have earned a better fight. Here it comes!"},
    {93, "What does it take to be a friend of the Ganz?"},
    {94, "A friend is someone you fight every day. So we are friends! Fight!"},
    {95, "Friends again, then?"},
    {96, "Always! Friends fight! Ha ha!"},
    {97, "Goodbye, Ganz."},
    {98, "Goodbye? Nobody leaves the Ganz without a fight!"},
    {99, "Again you try to leave? Again we fight!"},
    {100, "You keep saying goodbye. We keep shooting. Good game!"},
    {101, "Goodbye, goodbye, bang bang!"},
    // The end of the voyage.
    {102, "Ha! You were almost a worthy foe. Almost."},
};

// Works from the table alone, with no separate count to keep in step, so a phrase added at the end
// needs only its own row, 103 after 102. A repeated or skipped number, such as 64 followed
// directly by 66, breaks the rule in the message and is meant to stop the build. The last number
// is not published as a constant here or in the header, so a caller learns where the table ends
// from the nullptr that GanzLine gives beyond it.
static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

// One numbering serves two talks, 1 to 41 for Nork and 42 to 102 for the other Ganz, so the first
// greeting at the Ganz home world is 42 and not 1. Numbers such as 0 or 103 give nullptr, and a
// caller has to test for that before building a std::string from the result, because constructing
// one from a null pointer is undefined. The words are string literals that last for the whole run,
// so the caller must neither free nor write to them.
const char* GanzLine(int n)
{
    // Find is used here where the Dravvi and Gostrane tables use Text, because an absent phrase
    // has to come back as nullptr and a std::string has no such value. The number needs no shift,
    // since the rows themselves are numbered from 1: 55 gives the question about shouting insults,
    // even though its row is at index 54.
    return linetable::Find(kLines, n);
}
