/*
 * Serves the words of the Brogmash talk by number, out of a constant table compiled into the
 * program. Both sides of the talk share one numbering: a question of the captain's is mostly
 * followed by the reply or replies to it, and no entry tells who speaks. That knowledge lies in
 * kBrogmash in captain_lines.h, which names the captain's numbers, so the two lists have to change
 * together. Nothing is loaded or written at run time, so a lookup needs no setup and does not
 * depend on earlier ones; which phrase fits the moment is for the caller to decide.
 */
#include "brogmash_lines.h"

#include "line_table.h"

namespace {

// The Brogmash speak loud and short, of themselves by name, and respect
// nothing but strength. Once allied they call the player by the title the
// player chose: Mighty Warrior, Warlord, Friend Captain or Big Boss.
constexpr linetable::Line kLines[] = {
    // Hostile greetings in space: the first, second, third and later.
    {1, "Puny ship! Prepare to be crushed by the Brogmash!"},
    {2, "Puny ship again! Last time you were lucky. Not this time!"},
    {3, "Third time! Brogmash remember your ship. Brogmash will crush it."},
    {4, "You! Fight!"},
    // At their homeworld.
    {5, "You come to the Brogmash homeworld? Brave! Stupid, but brave!"},
    {6, "Back at our homeworld! Many Brogmash ships here. Many!"},
    {7, "Again at the homeworld. You like dying?"},
    {8, "Homeworld. Puny ship. Fight."},
    // The hostile talk.
    {9, "Who are you?"},
    {10, "Tell us more about the Brogmash."},
    {11, "We are Brogmash! Strongest people in space! All others are puny."},
    {12, "Brogmash are born in battle and die in battle. In between: more battle."},
    {13, "Brogmash follow only the strongest. Today the strongest is Brogmash."},
    {14, "Enough talk about Brogmash! Brogmash are great. That is all."},
    {15, "Why do you attack everybody?"},
    {16, "Fighting is life! A Brogmash who does not fight is a sad Brogmash."},
    {17, "Is there no enemy worthy of you?"},
    {18, "Worthy? Hmm. Brogmash never thought about it. Everybody is puny."},
    {19, "We know of an enemy nobody has ever beaten."},
    {20, "Nobody? Tell us! Brogmash want to know!"},
    {21, "The Valdecor, a battle platform the Xandrel guard."},
    {22, "A platform! Big! Strong! Brogmash feel the battle song rising!"},
    {23, "Then prove yourselves. Go and smash the Valdecor."},
    {24, "YES! Brogmash go to smash the platform! Watch and learn, puny ship!"},
    // On their way to the platform, fighting it, coming home: the first
    // greeting of each stage, then the one after it.
    {25, "Out of the way, puny ship! Brogmash go to smash the Valdecor platform!"},
    {26, "The platform waits to be smashed! Out of the way!"},
    {27, "The platform shoots back! Brogmash die, but Brogmash do not stop!"},
    {28, "Still fighting the platform! No time for you!"},
    {29, "Brogmash go home now. Do not ask why."},
    {30, "Going home. Not talking about it."},
    // The guards of the helix post greet.
    {31, "This post is guarded by the Brogmash. Turn back or die!"},
    {32, "You again at the helix post! The guard is still here!"},
    // The hostile talk: taunts, the returned attackers, goodbyes that fight.
    {33, "We are not afraid of you."},
    {34, "Not afraid? Good! Fear makes a boring fight!"},
    {35, "We are still not afraid of you."},
    {36, "Still brave! Still crushed soon!"},
    {37, "What do you want from us?"},
    {38, "Your ship. In small pieces."},
    {39, "Can't we just talk?"},
    {40, "We are talking. It is boring. Soon we fight."},
    {41, "How did your attack on the platform go?"},
    {42, "...The platform is very strong. Many Brogmash died. Do not laugh!"},
    {43, "Will you attack the platform again?"},
    {44, "No. Brogmash smash other things now. Smaller things. Like you!"},
    {45, "Goodbye."},
    {46, "Goodbye? Nobody says goodbye to the Brogmash! FIGHT!"},
    {47, "Goodbye. Again."},
    {48, "Again you say goodbye! Again Brogmash fight!"},
    // The talk at the helix post: every way out of it fights.
    {49, "What is that rumbling noise?"},
    {50, "That is the guard song! Brogmash sing while they guard, and sing louder while they smash."},
    {51, "Your song is terrible."},
    {52, "Terrible?! Now we sing the smashing song! Fight!"},
    {53, "Let us pass. We are warlords too."},
    {54, "Warlord, you? Ha! Many say this. Few are."},
    {55, "Then call us your friends."},
    {56, "Friends? Brogmash have no friends at the post. But we remember the word."},
    {57, "What are you guarding here?"},
    {58, "Brogmash do not tell! Too many questions! Fight!"},
    {59, "Goodbye."},
    {60, "Nobody leaves the post! Fight!"},
    // The helix was stolen.
    {61, "Thieves! You took the helix! Brogmash will smash you to dust!"},
    {62, "Helix thief! Fight!"},
    // The body count: respect, then surrender.
    {63, "Enough! So many Brogmash ships smashed... You are the strongest. The Brogmash will follow you!"},
    {64, "You smashed many, many Brogmash ships. Brogmash begin to respect you."},
    {65, "You smashed some Brogmash ships. Not bad, for a puny ship."},
    // Allied greetings, by the title the player chose.
    {66, "Hail, Mighty Warrior! The Brogmash are yours to command!"},
    {67, "Mighty Warrior again! Brogmash are happy!"},
    {68, "Mighty Warrior! Brogmash smashed many things for you."},
    {69, "Hail, Mighty Warrior!"},
    {70, "Hail, Warlord! The Brogmash obey!"},
    {71, "The Warlord returns! Brogmash stand ready!"},
    {72, "Warlord! Give us battle, Warlord!"},
    {73, "Hail, Warlord!"},
    {74, "Friend Captain! The Brogmash are glad to see a friend!"},
    {75, "Friend Captain again! Having a friend is still strange. Still good."},
    {76, "Friend Captain! Brogmash told the homeworld about you."},
    {77, "Hello, Friend Captain!"},
    {78, "Big Boss! The Brogmash do what Big Boss says!"},
    {79, "Big Boss is back! What does Big Boss want?"},
    {80, "Big Boss! Brogmash did everything Big Boss said. Mostly."},
    {81, "Hail, Big Boss!"},
    // What the allies say around their way of life: away, at home and at
    // the helix post.
    {82, "Brogmash ships ready!"},
    {83, "What do we smash today?"},
    {84, "Welcome to the Brogmash homeworld! All Brogmash know your name!"},
    {85, "What do you want, at our home?"},
    {86, "Brogmash still guard the helix post, as always."},
    {87, "What are your orders for the guard?"},
    // The allies' talk.
    {88, "What do you guard here?"},
    {89, "The aqua helix! Old, shiny, sacred. Nobody touches it."},
    {90, "Where is your fleet going?"},
    {91, "Wherever the smashing is. Today, here."},
    {92, "Call your guards away from the helix post."},
    {93, "Leave the helix? ...For you, yes. The post is empty now. Take what you need."},
    {94, "What news do you have?"},
    {95, "The Gostrane build many ships. Brogmash think they want to fight us. Good!"},
    {96, "Xandrel ships guard the Valdecor platform. Many. Smashing them all will take a while."},
    {97, "The old Brogmash say the Temu-Rak are waking. Even Brogmash are careful with the Temu-Rak."},
    {98, "No more news. Brogmash were busy smashing."},
    // The joining talk: how to treat the others.
    {99, "And how shall the Brogmash behave towards others?"},
    {100, "Be gentle with those weaker than you."},
    {101, "Gentle? Strange word. Brogmash will try."},
    {102, "Fight only those who attack you."},
    {103, "Only when attacked. Hmm. Brogmash will wait to be attacked. Then smash."},
    {104, "Smash anyone who stands in your way!"},
    {105, "YES! Best orders ever!"},
    {106, "It shall be so."},
    {107, "Behave as you always have."},
    {108, "As always? Easy! Brogmash know how to do that."},
    {109, "How are you treating the other species?"},
    {110, "As always. We smash some, and we shout at the rest."},
    {111, "Still as always, like you said."},
    {112, "Gently! It is very hard. Yesterday we only shouted at a Zibbit."},
    {113, "Still gently. It hurts, but we do it."},
    {114, "We wait until they attack, then we smash. Nobody attacks much anymore."},
    {115, "Still waiting for attackers. Few come."},
    {116, "We smash everybody in our way, like you ordered! Everybody runs now!"},
    {117, "Still smashing! Great orders!"},
    {118, "Goodbye."},
    {119, "Goodbye! Smash well!"},
    {120, "Goodbye again!"},
    {121, "So many goodbyes! Brogmash like you anyway."},
    {122, "Go. Smash things."},
    // The joining talk: the player's title.
    {123, "I am the mightiest warrior among the stars!"},
    {124, "Yes! Mighty Warrior! We follow the Mighty Warrior!"},
    {125, "Just call me captain. We are friends now."},
    {126, "Friend Captain. Brogmash never had a friend. Strange. Good."},
    {127, "From now on you call me Warlord."},
    {128, "Warlord! Strong name! The Brogmash obey the Warlord!"},
    {129, "I am the Big Boss now. Do what I say."},
    {130, "Big Boss! Brogmash do what Big Boss says!"},
    {131, "Now the Brogmash need a new way. Tell us what Brogmash shall do!"},
    {132, "Brogmash wait for orders!"},
    {133, "Speak louder! Brogmash like loud."},
    {134, "Ha! Good answer!"},
    // The joining talk: their way of life.
    {135, "Sing! Make the great songs of battle."},
    {136, "Songs! Loud songs! Brogmash will sing of you!"},
    {137, "Crush the enemies of our alliance."},
    {138, "Crushing! Brogmash are very good at crushing!"},
    {139, "Serve the alliance faithfully."},
    {140, "Serve? Brogmash serve the strongest. You are the strongest. We serve."},
    {141, "We crush our enemies, as is our way."},
    {142, "We sing the great songs, as is our way."},
    {143, "We serve our captain, as is our way."},
    {144, "Smash first, talk later. That is the Brogmash way."},
    {145, "Brogmash never run away. Brogmash walk fast in the other direction."},
    {146, "Brogmash count smashed ships on their fingers. Need more fingers."},
    {147, "Grrr."},
    // At war with the Gostrane: allies, then not.
    {148, "The Gostrane attack the Brogmash! No time to talk now!"},
    {149, "Still at war with the Gostrane! Later!"},
    {150, "We are at war with the Gostrane. Out of our way!"},
    {151, "The Gostrane war goes on! Move, puny ship!"},
    // Farewell after the victory.
    {152, "The Valdecor is smashed! Good fight! The Brogmash will sing of it forever!"},
};

// The numbers are typed by hand beside the texts, from 1 to 152 without a gap, and a table that
// breaks the order stops the build here. A phrase put in after 10 makes the old 11 into 12 and
// moves every later one up by one. The captain's numbers from 15 on in kBrogmash then have to move
// too: that list is checked only for its own order, so with the old numbers it would still compile
// and give lines to the wrong speaker. Adding at the end, as 153, leaves the existing numbers
// alone.
static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

// Looks the phrase up by its number and never by its words, because the words are not unique:
// "Goodbye." stands at 45, 59 and 118. Each has its own answers, 46 and 60 starting a fight and
// 119 to 122 being friendly, so the repeated entries must not be merged. The table sits in an
// unnamed namespace, which keeps its name private to this source file; the Corvath sources can
// therefore have a kLines of their own without a clash at link time.
const char* BrogmashLine(int phrase)
{
    // The number is handed on as it came, without taking one off for the array's start at zero:
    // phrase 1 is kLines[0] and phrase 152 is kLines[151], while 0 and 153 match no entry. The
    // caller has to be ready for the null pointer that the header promises for those. No count is
    // passed along either, so a longer table needs no change in this function.
    return linetable::Find(kLines, phrase);
}
