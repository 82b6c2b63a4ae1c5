#include "brogmash_lines.h"

namespace {

struct Line {
    int phrase;
    const char* text;
};

// The Brogmash speak loud and short, of themselves by name, and respect
// nothing but strength. Once allied they call the player by the title the
// player chose: Mighty Warrior, Warlord, Friend Captain or Big Boss.
constexpr Line kLines[] = {
    // Hostile greetings in space: the first, second, third and later.
    {1, "BROGMASH: Puny ship! Prepare to be crushed by the Brogmash!"},
    {2, "BROGMASH: Puny ship again! Last time you were lucky. Not this time!"},
    {3, "BROGMASH: Third time! Brogmash remember your ship. Brogmash will crush it."},
    {4, "BROGMASH: You! Fight!"},
    // At their homeworld.
    {5, "BROGMASH: You come to the Brogmash homeworld? Brave! Stupid, but brave!"},
    {6, "BROGMASH: Back at our homeworld! Many Brogmash ships here. Many!"},
    {7, "BROGMASH: Again at the homeworld. You like dying?"},
    {8, "BROGMASH: Homeworld. Puny ship. Fight."},
    // The hostile talk.
    {9, "(You) Who are you?"},
    {10, "(You) Tell us more about the Brogmash."},
    {11, "BROGMASH: We are Brogmash! Strongest people in space! All others are puny."},
    {12, "BROGMASH: Brogmash are born in battle and die in battle. In between: more battle."},
    {13, "BROGMASH: Brogmash follow only the strongest. Today the strongest is Brogmash."},
    {14, "BROGMASH: Enough talk about Brogmash! Brogmash are great. That is all."},
    {15, "(You) Why do you attack everybody?"},
    {16, "BROGMASH: Fighting is life! A Brogmash who does not fight is a sad Brogmash."},
    {17, "(You) Is there no enemy worthy of you?"},
    {18, "BROGMASH: Worthy? Hmm. Brogmash never thought about it. Everybody is puny."},
    {19, "(You) We know of an enemy nobody has ever beaten."},
    {20, "BROGMASH: Nobody? Tell us! Brogmash want to know!"},
    {21, "(You) The Valdecor, a battle platform the Xandrel guard."},
    {22, "BROGMASH: A platform! Big! Strong! Brogmash feel the battle song rising!"},
    {23, "(You) Then prove yourselves. Go and smash the Valdecor."},
    {24, "BROGMASH: YES! Brogmash go to smash the platform! Watch and learn, puny ship!"},
    // On their way to the platform, fighting it, coming home: the first
    // greeting of each stage, then the one after it.
    {25, "BROGMASH: Out of the way, puny ship! Brogmash go to smash the Valdecor platform!"},
    {26, "BROGMASH: The platform waits to be smashed! Out of the way!"},
    {27, "BROGMASH: The platform shoots back! Brogmash die, but Brogmash do not stop!"},
    {28, "BROGMASH: Still fighting the platform! No time for you!"},
    {29, "BROGMASH: Brogmash go home now. Do not ask why."},
    {30, "BROGMASH: Going home. Not talking about it."},
    // The guards of the helix post greet.
    {31, "BROGMASH: This post is guarded by the Brogmash. Turn back or die!"},
    {32, "BROGMASH: You again at the helix post! The guard is still here!"},
    // The hostile talk: taunts, the returned attackers, goodbyes that fight.
    {33, "(You) We are not afraid of you."},
    {34, "BROGMASH: Not afraid? Good! Fear makes a boring fight!"},
    {35, "(You) We are still not afraid of you."},
    {36, "BROGMASH: Still brave! Still crushed soon!"},
    {37, "(You) What do you want from us?"},
    {38, "BROGMASH: Your ship. In small pieces."},
    {39, "(You) Can't we just talk?"},
    {40, "BROGMASH: We are talking. It is boring. Soon we fight."},
    {41, "(You) How did your attack on the platform go?"},
    {42, "BROGMASH: ...The platform is very strong. Many Brogmash died. Do not laugh!"},
    {43, "(You) Will you attack the platform again?"},
    {44, "BROGMASH: No. Brogmash smash other things now. Smaller things. Like you!"},
    {45, "(You) Goodbye."},
    {46, "BROGMASH: Goodbye? Nobody says goodbye to the Brogmash! FIGHT!"},
    {47, "(You) Goodbye. Again."},
    {48, "BROGMASH: Again you say goodbye! Again Brogmash fight!"},
    // The talk at the helix post: every way out of it fights.
    {49, "(You) What is that rumbling noise?"},
    {50, "BROGMASH: That is the guard song! Brogmash sing while they guard, and sing louder while they smash."},
    {51, "(You) Your song is terrible."},
    {52, "BROGMASH: Terrible?! Now we sing the smashing song! Fight!"},
    {53, "(You) Let us pass. We are warlords too."},
    {54, "BROGMASH: Warlord, you? Ha! Many say this. Few are."},
    {55, "(You) Then call us your friends."},
    {56, "BROGMASH: Friends? Brogmash have no friends at the post. But we remember the word."},
    {57, "(You) What are you guarding here?"},
    {58, "BROGMASH: Brogmash do not tell! Too many questions! Fight!"},
    {59, "(You) Goodbye."},
    {60, "BROGMASH: Nobody leaves the post! Fight!"},
    // The helix was stolen.
    {61, "BROGMASH: Thieves! You took the helix! Brogmash will smash you to dust!"},
    {62, "BROGMASH: Helix thief! Fight!"},
    // The body count: respect, then surrender.
    {63, "BROGMASH: Enough! So many Brogmash ships smashed... You are the strongest. The Brogmash will follow you!"},
    {64, "BROGMASH: You smashed many, many Brogmash ships. Brogmash begin to respect you."},
    {65, "BROGMASH: You smashed some Brogmash ships. Not bad, for a puny ship."},
    // Allied greetings, by the title the player chose.
    {66, "BROGMASH: Hail, Mighty Warrior! The Brogmash are yours to command!"},
    {67, "BROGMASH: Mighty Warrior again! Brogmash are happy!"},
    {68, "BROGMASH: Mighty Warrior! Brogmash smashed many things for you."},
    {69, "BROGMASH: Hail, Mighty Warrior!"},
    {70, "BROGMASH: Hail, Warlord! The Brogmash obey!"},
    {71, "BROGMASH: The Warlord returns! Brogmash stand ready!"},
    {72, "BROGMASH: Warlord! Give us battle, Warlord!"},
    {73, "BROGMASH: Hail, Warlord!"},
    {74, "BROGMASH: Friend Captain! The Brogmash are glad to see a friend!"},
    {75, "BROGMASH: Friend Captain again! Having a friend is still strange. Still good."},
    {76, "BROGMASH: Friend Captain! Brogmash told the homeworld about you."},
    {77, "BROGMASH: Hello, Friend Captain!"},
    {78, "BROGMASH: Big Boss! The Brogmash do what Big Boss says!"},
    {79, "BROGMASH: Big Boss is back! What does Big Boss want?"},
    {80, "BROGMASH: Big Boss! Brogmash did everything Big Boss said. Mostly."},
    {81, "BROGMASH: Hail, Big Boss!"},
    // What the allies say around their way of life: away, at home and at
    // the helix post.
    {82, "BROGMASH: Brogmash ships ready!"},
    {83, "BROGMASH: What do we smash today?"},
    {84, "BROGMASH: Welcome to the Brogmash homeworld! All Brogmash know your name!"},
    {85, "BROGMASH: What do you want, at our home?"},
    {86, "BROGMASH: Brogmash still guard the helix post, as always."},
    {87, "BROGMASH: What are your orders for the guard?"},
    // The allies' talk.
    {88, "(You) What do you guard here?"},
    {89, "BROGMASH: The aqua helix! Old, shiny, sacred. Nobody touches it."},
    {90, "(You) Where is your fleet going?"},
    {91, "BROGMASH: Wherever the smashing is. Today, here."},
    {92, "(You) Call your guards away from the helix post."},
    {93, "BROGMASH: Leave the helix? ...For you, yes. The post is empty now. Take what you need."},
    {94, "(You) What news do you have?"},
    {95, "BROGMASH: The Gostrane build many ships. Brogmash think they want to fight us. Good!"},
    {96, "BROGMASH: Xandrel ships guard the Valdecor platform. Many. Smashing them all will take a while."},
    {97, "BROGMASH: The old Brogmash say the Temu-Rak are waking. Even Brogmash are careful with the Temu-Rak."},
    {98, "BROGMASH: No more news. Brogmash were busy smashing."},
    // The joining talk: how to treat the others.
    {99, "BROGMASH: And how shall the Brogmash behave towards others?"},
    {100, "(You) Be gentle with those weaker than you."},
    {101, "BROGMASH: Gentle? Strange word. Brogmash will try."},
    {102, "(You) Fight only those who attack you."},
    {103, "BROGMASH: Only when attacked. Hmm. Brogmash will wait to be attacked. Then smash."},
    {104, "(You) Smash anyone who stands in your way!"},
    {105, "BROGMASH: YES! Best orders ever!"},
    {106, "BROGMASH: It shall be so."},
    {107, "(You) Behave as you always have."},
    {108, "BROGMASH: As always? Easy! Brogmash know how to do that."},
    {109, "(You) How are you treating the other species?"},
    {110, "BROGMASH: As always. We smash some, and we shout at the rest."},
    {111, "BROGMASH: Still as always, like you said."},
    {112, "BROGMASH: Gently! It is very hard. Yesterday we only shouted at a Zibbit."},
    {113, "BROGMASH: Still gently. It hurts, but we do it."},
    {114, "BROGMASH: We wait until they attack, then we smash. Nobody attacks much anymore."},
    {115, "BROGMASH: Still waiting for attackers. Few come."},
    {116, "BROGMASH: We smash everybody in our way, like you ordered! Everybody runs now!"},
    {117, "BROGMASH: Still smashing! Great orders!"},
    {118, "(You) Goodbye."},
    {119, "BROGMASH: Goodbye! Smash well!"},
    {120, "BROGMASH: Goodbye again!"},
    {121, "BROGMASH: So many goodbyes! Brogmash like you anyway."},
    {122, "BROGMASH: Go. Smash things."},
    // The joining talk: the player's title.
    {123, "(You) I am the mightiest warrior among the stars!"},
    {124, "BROGMASH: Yes! Mighty Warrior! We follow the Mighty Warrior!"},
    {125, "(You) Just call me captain. We are friends now."},
    {126, "BROGMASH: Friend Captain. Brogmash never had a friend. Strange. Good."},
    {127, "(You) From now on you call me Warlord."},
    {128, "BROGMASH: Warlord! Strong name! The Brogmash obey the Warlord!"},
    {129, "(You) I am the Big Boss now. Do what I say."},
    {130, "BROGMASH: Big Boss! Brogmash do what Big Boss says!"},
    {131, "BROGMASH: Now the Brogmash need a new way. Tell us what Brogmash shall do!"},
    {132, "BROGMASH: Brogmash wait for orders!"},
    {133, "BROGMASH: Speak louder! Brogmash like loud."},
    {134, "BROGMASH: Ha! Good answer!"},
    // The joining talk: their way of life.
    {135, "(You) Sing! Make the great songs of battle."},
    {136, "BROGMASH: Songs! Loud songs! Brogmash will sing of you!"},
    {137, "(You) Crush the enemies of our alliance."},
    {138, "BROGMASH: Crushing! Brogmash are very good at crushing!"},
    {139, "(You) Serve the alliance faithfully."},
    {140, "BROGMASH: Serve? Brogmash serve the strongest. You are the strongest. We serve."},
    {141, "BROGMASH: We crush our enemies, as is our way."},
    {142, "BROGMASH: We sing the great songs, as is our way."},
    {143, "BROGMASH: We serve our captain, as is our way."},
    {144, "BROGMASH: Smash first, talk later. That is the Brogmash way."},
    {145, "BROGMASH: Brogmash never run away. Brogmash walk fast in the other direction."},
    {146, "BROGMASH: Brogmash count smashed ships on their fingers. Need more fingers."},
    {147, "BROGMASH: Grrr."},
    // At war with the Gostrane: allies, then not.
    {148, "BROGMASH: The Gostrane attack the Brogmash! No time to talk now!"},
    {149, "BROGMASH: Still at war with the Gostrane! Later!"},
    {150, "BROGMASH: We are at war with the Gostrane. Out of our way!"},
    {151, "BROGMASH: The Gostrane war goes on! Move, puny ship!"},
    // Farewell after the victory.
    {152, "BROGMASH: The Valdecor is smashed! Good fight! The Brogmash will sing of it forever!"},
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

const char* BrogmashLine(int phrase)
{
    for (const Line& l : kLines)
        if (l.phrase == phrase)
            return l.text;
    return nullptr;
}
