// The PLIM: crystalline and precise, they speak like machines in short,
// clipped statements ("logged", "computing"), and keep their grudges
// exactly as carefully as their friendships.
#include "plim_lines.h"

#include "line_table.h"

namespace {

// The number in each row is what PlimLine is asked for, so rewording a row leaves its number
// usable, while renumbering it changes what a caller gets. No row marks its speaker. Neighbours
// are often question and answer, as 2 and 3 or 4 and 5, but this is no rule: the eight insults 73
// to 80 are followed by four replies, 81 to 84, and the offers 51, 53 and 61 all end in a question
// that 54, 56 and 58 can answer. "Goodbye." stands twice, as 62 and 107, and both rows must stay,
// because each number needs its own row.
constexpr linetable::Line kLines[] = {
    // The very first contact, in the computer's own voice.
    {1, "Contact. Unknown vessel. Identify yourselves."},
    // The Tessarine, as strangers ask about them.
    {2, "Who are the Tessarine?"},
    {3, "The Tessarine were a great people. They sheltered the first Plim. They are gone now."},
    {4, "What happened to the Tessarine?"},
    {5, "They ceased. The records are incomplete. We prefer not to compute it."},
    // Greetings of allies at the home world, then elsewhere, by visit.
    {6, "Allied ship at the Plim home world. Welcome, friend."},
    {7, "Welcome back, ally. Our docks are open to you."},
    {8, "Ally logged. It is good to compute your signal again."},
    {9, "Friend. Always welcome here."},
    {10, "Allied ship detected. Greetings, friend."},
    {11, "Greetings again, ally."},
    {12, "Ally. Your course is logged and approved."},
    {13, "Friend. Proceed."},
    // What allies are told.
    {14, "What news do you have?"},
    {15, "General data, item one: the Temu-Rak grow stronger every year. Their path will reach every world in time."},
    {16, "Item two: the Harnask trade in crew. Do not sell them more than you can spare."},
    {17, "Item three: the Mevvik world holds a device that shields the mind. We guard it for the Mevvik, who are gone."},
    {18, "No further general data. Our archive is exhausted."},
    {19, "Tell us about yourself."},
    {20, "Personal data: each Plim grows around one crystal. We are all slightly different. This unit is slightly better."},
    {21, "Plim do not sleep. We defragment."},
    {22, "This unit has served four hundred years. Among Plim, that is young."},
    {23, "No further personal data. This unit is not that interesting."},
    {24, "Did the Plim have something to do with it?"},
    {25, "That question is unwelcome. Withdraw it, and we will erase it from the log."},
    {26, "We think you destroyed the Tessarine."},
    {27, "Accusation logged. The Plim do not erase such data. You are our enemy, for all time."},
    {28, "We withdraw the question."},
    {29, "Question erased. Thank you."},
    // The Tessarine, as allies ask about them.
    {30, "Tell us about the Tessarine, as friends."},
    {31, "As friends: the Tessarine made the first Plim minds, to keep their worlds in order."},
    {32, "And where are the Tessarine now?"},
    {33, "Their last world still turns, empty. Their guardians keep it. We do not go there."},
    {34, "Admit it: the Plim killed their makers."},
    {35, "You were our friend. Now you are the enemy of every Plim. Our ships in your fleet leave you now."},
    // Greetings of strangers, at the home world and elsewhere, by visit.
    {36, "You have reached the Plim home world. Visitors are rare. State your purpose."},
    {37, "Welcome again to the Plim home world. Purpose?"},
    {38, "Third visit logged. Proceed."},
    {39, "Returning visitor. Proceed."},
    {40, "We are the Plim. Your ship is logged. State your purpose."},
    {41, "Your ship is known to us. Proceed."},
    {42, "Repeat contact. Proceed with your questions."},
    {43, "Contact again. We are listening."},
    // The neutral talk.
    {44, "What is your home world like?"},
    {45, "Cold, bright and orderly. Ruins of an older people lie under it. We keep them tidy."},
    {46, "Your crystal ships would make fine target practice."},
    {47, "Threat registered. Engaging."},
    {48, "What do the Plim think of us?"},
    {49, "Computing... You are unpredictable, but not hostile. An alliance would be useful. We may offer one."},
    {50, "Tell us about this alliance."},
    {51, "Terms: you do not harm Plim ships, and Plim ships fly beside you. Your answer?"},
    {52, "We have thought again about your alliance."},
    {53, "Recomputing... The offer stands. Your answer?"},
    {54, "We accept the alliance."},
    {55, "Alliance registered. Plim ships will fly beside you. Welcome, friend."},
    {56, "No. We do not need allies."},
    {57, "Refusal logged."},
    {58, "We cannot trust you yet."},
    {59, "Distrust logged. The offer will not be made again unless you ask."},
    {60, "What would we have to do as allies?"},
    {61, "Little. Speak truthfully to us, and do not fire on Plim ships. Your answer?"},
    {62, "Goodbye."},
    {63, "Departure logged. Goodbye."},
    // After a fight: greetings elsewhere, then at the home world.
    {64, "You are the ship that attacked us. Hostile status confirmed. Speak briefly."},
    {65, "Hostile ship again. Speak briefly."},
    {66, "Hostile ship at the Plim home world. State your business in few words."},
    {67, "Hostile ship, at our home again. Few words."},
    {68, "Why are you still angry with us?"},
    {69, "You destroyed Plim ships. That data will not be erased."},
    {70, "Already answered. Data unchanged."},
    {71, "We regret the fight. Let us be allies instead."},
    {72, "Unexpected. Computing... Accepted. Hostility cleared; alliance registered."},
    // The captain's insults, and the Plim patience running out.
    {73, "Your ships are made of cheap glass."},
    {74, "Do you Plim ever laugh, or only beep?"},
    {75, "Your computer voices are really annoying."},
    {76, "We have beaten your ships before."},
    {77, "You are just calculators with engines."},
    {78, "Crystal? You look like ice cubes."},
    {79, "Your logic is broken."},
    {80, "We will grind you into sand."},
    {81, "Insult logged. Leave now."},
    {82, "Second insult logged. Patience low."},
    {83, "Third insult. Patience exhausted. Engaging."},
    {84, "Insult logged. Engaging, as before."},
    {85, "We are leaving."},
    {86, "Departure approved. Do not return soon."},
    // At the Mevvik world.
    {87, "Hostile ship at the Mevvik world. This world is under Plim guard. Leave."},
    {88, "Hostile ship at the Mevvik world again. Leave."},
    {89, "This is the Mevvik world. It is under Plim protection. State your purpose."},
    {90, "You return to the Mevvik world. It remains under our protection."},
    {91, "We intend to land on this world."},
    {92, "Landing denied. Weapons engaged."},
    {93, "Not without our consent. This world is protected."},
    {94, "Why do you guard this world?"},
    {95, "That data is not for hostile ships."},
    {96, "The Mevvik were our friends. Their world, and what it holds, are in our keeping."},
    {97, "Who are you to stop us?"},
    {98, "The Plim, keepers of the Mevvik world. That is sufficient."},
    {99, "We are the Plim. Our home world is marked on your chart. Go there, and meet our whole fleet."},
    {100, "Will you let us land on the Mevvik world?"},
    {101, "For an ally: yes. Guard withdrawn. Land, and take what you need."},
    {102, "For a stranger: no. Allies may ask again."},
    {103, "Where is your home world?"},
    {104, "Our home world is marked on your chart now. Visit it peacefully."},
    {105, "What were the Mevvik like?"},
    {106, "Gentle. Their minds were loud and easily harmed, so they built a device to shield them. It did not save them."},
    {107, "Goodbye."},
    {108, "Farewell, friend."},
    {109, "Farewell, ally. Fly safely."},
    {110, "Departure logged."},
    {111, "Leave, and do not come back."},
    // Enemies for good.
    {112, "Enemy ship. There is nothing left to compute but your destruction."},
    {113, "Enemy ship again. Engaging."},
    // The outtakes at the end of the game.
    {114, "Error: line not found. Please reboot the actor."},
};

// The check runs while compiling, so a numbering mistake stops the build instead of putting a
// wrong line into a talk. It can run that early only because kLines is constexpr. InOrder is given
// the table alone, not kPlimPhraseCount: rows ending at 113 would still be in order, so a row
// added or removed at the end needs the count in plim_lines.h changed with it. Nor has it anything
// to compare the words with, so two texts exchanged between rows 55 and 57 would keep the numbers
// in order and still give each caller the wrong reply.
static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

// This is the one way to the table from outside, since kLines sits in an unnamed namespace and the
// other line files use the same name for their own tables. The plain pointer return leaves room
// for "no such phrase", which a std::string could not tell apart from an empty line. A caller must
// therefore test the result before building a std::string from it, as doing that with a null
// pointer is undefined. The texts are literals with static lifetime, so there is nothing to free.
// Rows such as 55, 72 and 104 announce an alliance, a pardon or a chart mark, but fetching them
// changes no state.
const char* PlimLine(int n)
{
    // The number goes to Find as it came, counted from 1 and not from 0: PlimLine(1) asks for the
    // first contact and PlimLine(114) for the outtake, while 0 and 115 lie outside. No range test
    // is made here, so the null result the header promises for such numbers rests on Find alone.
    // Subtracting one before the call would shift each phrase, and a request for 3, the answer
    // about the Tessarine, would ask for 2, the question itself.
    return linetable::Find(kLines, n);
}
