// The HOLLEK: a proud, heavy-worlded warrior people of few and formal words,
// who set great store by honour, and by their old partners the Nuvari.
#include "hollek_lines.h"

#include "line_table.h"

namespace {

// Supplies the words of the Hollek conversation from a constant table that HollekLine searches by
// phrase number. The table keeps no record of the talk: whether the Hollek are strangers, enemies
// or allies, and how often the captain has called, must be settled before a number is chosen. That
// is why a single question can have several answers here. Phrase 27, about giving the bomb away,
// is met by 28 the first time and by the shorter 29 when asked again. The order of entries is
// checked at compile time, below the table.
constexpr linetable::Line kLines[] = {
    // Greetings of strangers away from home, by visit.
    {1, "Strangers! We are the Hollek. Speak, and speak well."},
    {2, "You again, strangers. Speak, and speak well."},
    // Greetings after the captain insulted them.
    {3, "You who insulted the Hollek. Speak your last words."},
    {4, "The insulter again. Our guns are ready."},
    // At their bomb.
    {5, "Stop, strangers! Here lies the Hollek bomb. Keep your distance."},
    {6, "Back at the bomb? Keep your distance still."},
    {7, "The insulter, at our bomb! You will not leave this place."},
    {8, "You again, at the bomb. Then fight."},
    // Greetings at their home world, by visit.
    {9, "You stand before our home world. State your purpose."},
    {10, "Again at our home world. Speak."},
    {11, "You know our home well by now. Speak."},
    {12, "Welcome, stranger who comes often. Speak."},
    {13, "The insulter dares come to our home world! Speak quickly, or die here."},
    {14, "Again at our home, insulter? Few words, and then our guns."},
    // The talk at the bomb.
    {15, "What is this bomb?"},
    {16, "The greatest weapon the Hollek ever made. It fell here in an old war and never burst."},
    {17, "Is it still dangerous?"},
    {18, "It sleeps; it does not die. If it wakes, woe to whatever stands near."},
    {19, "Why don't you take it home?"},
    {20, "To move it might wake it. So we guard it where it lies."},
    {21, "Then we will take it off your hands, cowards."},
    {22, "You call the Hollek cowards? Then learn our courage!"},
    {23, "Who else wants the bomb?"},
    {24, "The Harnask dig around it like beetles round a carcass. They would sell it to anyone."},
    {25, "Why don't you stop them?"},
    {26, "We watch them. If they wake it, they will be the first to learn what it does."},
    {27, "Could the bomb ever be given for a good cause?"},
    {28, "Given? Only to one who has done the Hollek a great service, and only for a great cause."},
    {29, "We have said it: only for a great service."},
    {30, "Farewell. We will remember what you told us."},
    {31, "Remember it well. Farewell."},
    // The Quarrex, offered to angry Hollek.
    {32, "We have the Quarrex. Will you hear us now?"},
    {33, "The Quarrex? Show it, then."},
    {34, "It is broken! You mock us with a broken relic? Fight, then!"},
    {35, "Still broken! You try our patience for the last time."},
    // The talk of strangers: who they are.
    {36, "Who are the Hollek?"},
    {37, "A people of a heavy world. Our bones are thick, our word is iron, and we do not forget."},
    {38, "What do the Hollek value most?"},
    {39, "Honour. A promise kept, a debt repaid, a fight fought fairly."},
    {40, "How do you settle a quarrel?"},
    {41, "Face to face, with words or with guns. Either is honourable, if done openly."},
    {42, "Honour? You Hollek are just thick-skulled brutes."},
    {43, "You insult the Hollek! From this day we are your enemies."},
    {44, "Then let us test our ships against yours, openly."},
    {45, "A challenge, honourably made! Ready your guns. No grudge will follow."},
    // The war.
    {46, "Are you at war with anyone?"},
    {47, "With the Nuvari, for many years, over the Quarrex. And one day with the Temu-Rak, the cleansers."},
    {48, "Who are the Nuvari?"},
    {49, "A sea people, stubborn as the tide. Once we were partners; now we fight. You will find their ships on your chart now."},
    {50, "Where is the Nuvari home world?"},
    {51, "We mark it on your chart. Go there in peace; they may listen to a stranger sooner than to us."},
    // Their mission.
    {52, "What is your mission?"},
    {53, "We mean to strike the cleansers where they are strongest. More we may not say."},
    {54, "What keeps you from starting it?"},
    {55, "The Quarrex, a device that shows the way, was broken and lost long ago. Without it the mission cannot begin."},
    {56, "We have found a device you may know: the Quarrex."},
    {57, "The Quarrex! Let us see it."},
    {58, "It is incomplete. Parts of it are still missing. Find them, and bring the Quarrex to us whole."},
    {59, "Still not whole. We told you: bring it to us whole."},
    {60, "Farewell."},
    {61, "Go in honour, strangers."},
    {62, "But the cleansers are loose in a frenzy; our mission must wait. Still, the Hollek and the Nuvari stand with you."},
    {63, "The Quarrex shows the way to those who can read it. We can."},
    {64, "A debt to the Hollek is never forgotten. Neither is a gift."},
    {65, "The Nuvari are slower than we are, and wiser. Together we are enough."},
    {66, "Speak plainly to a Hollek. We do not like riddles."},
    // The Quarrex brought back whole.
    {67, "The Quarrex, whole again! You have done what no one else could."},
    {68, "From this day the Hollek and the Nuvari stand with you. Our mission begins at once."},
    // Allies, once the mission is done.
    {69, "What happened on your mission?"},
    {70, "We struck hard and lost half our ships. The cleansers lost more. It was a good fight."},
    {71, "We have told you: we won, at a great price."},
    {72, "What now for the Hollek?"},
    {73, "Now we heal. Then we will see."},
    {74, "Farewell, and heal well."},
    {75, "Farewell, friend of the Hollek."},
    // Allies, while the mission is under way.
    {76, "How goes your mission?"},
    {77, "We fly to strike the cleansers at their heart. The Quarrex shows us the way."},
    {78, "We fly still. Ask again when the battle is done."},
    {79, "Do you need anything from us?"},
    {80, "Only that you keep the cleansers busy elsewhere, and that you stay alive."},
    {81, "Good luck."},
    {82, "Luck is for the weak. But we thank you."},
    // Allies at the home world.
    {83, "What news of the war?"},
    {84, "The mission is done. The cleansers reel from our blow, and our fleets have come home to heal."},
    {85, "How goes the mission?"},
    {86, "The battle is joined. We lose ships, and so do the cleansers."},
    {87, "The fleets turn for home now. Fewer come back than set out."},
    {88, "Our fleets are on their way, with the Nuvari beside them."},
    {89, "What will you do when the mission is over?"},
    {90, "First we finish it. Then there will be time to think of after."},
    {91, "It is over. Now we rebuild, and we remember who helped us."},
    {92, "Will your mission stop the Temu-Rak?"},
    {93, "It has slowed them. Only slowed them; the cleansers are many."},
    {94, "Tell us about your home world."},
    {95, "It is heavy and hot, and it makes the Hollek strong. No one else could live here long."},
    {96, "Farewell, friends."},
    {97, "Go in honour, friend. Our home is yours."},
    // Greetings of allies at the home world, by visit.
    {98, "Welcome to our home world, friend of the Hollek!"},
    {99, "Welcome back, friend."},
    {100, "Our friend returns. Sit with us."},
    {101, "Friend. You are always welcome here."},
    // Greetings of allies away from home.
    {102, "Friend! Thanks to you we fly to war beside the Nuvari."},
    {103, "Friend, again. The mission flies on."},
    {104, "Friend! We are busy with the war. Fly safely."},
    {105, "Friend. No time to talk; the war calls."},
    {106, "Friend! The mission is done. The Hollek will not forget you."},
    {107, "Greetings, friend. Our fleets are home."},
    {108, "We hope it will slow them. That is all anyone can hope."},
    // Ships for friends.
    {109, "Can you spare some ships for our fleet?"},
    {110, "For our friends, always."},
    {111, "But your fleet has no room for them. Make room, and ask again."},
    {112, "Our ships join you now. Fly them with honour."},
    {113, "Not here, at the bomb. Bring it to us anywhere but here; our home world is on your chart now."},
    // The outtakes at the end of the game.
    {114, "Was that our cue? A Hollek never misses a cue. Again!"},
};

// Guards the hand-typed numbers: a phrase put in the middle shifts the ones after it, and they
// must be renumbered before this compiles again. Renumbering also moves the meaning of numbers
// used by callers, so adding at the end is the gentler change. That is how entries can sit far
// from their topic: 108, "We hope it will slow them", fits question 92 about stopping the
// Temu-Rak, although its neighbours are greetings and requests for ships. A new last phrase, 115,
// must be matched by kHollekPhraseCount, which this condition leaves unchecked.
static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

// Returns words only; any effect a phrase speaks of has to be carried out by the caller. Phrase 49
// says the Nuvari ships are now on the captain's chart, 51 and 113 promise a home world there, and
// 112 says ships are joining, yet asking for these texts changes nothing. The choice between
// answers that depend on the state of the war is the caller's too: for "How goes the mission?", 88
// suits fleets still on their way, 86 the battle, and 87 the journey home. The returned text is
// shared constant data, not a copy to be released.
const char* HollekLine(int n)
{
    // Hands n over unchanged, so zero, negative numbers and anything above 114 rely on Find to
    // give the nullptr that the header describes. The lookup goes by the phrase number and knows
    // nothing of the groups marked by comments inside the table: asking for 34 gives "It is
    // broken! You mock us with a broken relic? Fight, then!" whether or not the captain has shown
    // the Quarrex. Calls do not depend on one another, so phrases can be fetched in any order and
    // as often as needed.
    return linetable::Find(kLines, n);
}
