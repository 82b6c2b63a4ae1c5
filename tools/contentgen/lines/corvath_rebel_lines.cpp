#include "corvath_rebel_lines.h"

#include "line_table.h"

namespace {

// The rebels are plain-spoken comrades, warm towards the player who helped
// them rise, and call the player "friend".
constexpr linetable::Line kLines[] = {
    // Greetings: the first, second, third and later.
    {1, "Friends! The rebellion greets you. Without you we would still be kneeling to the Throne."},
    {2, "Welcome back, friends. The rebellion remembers who helped it."},
    {3, "Good to see you again, friends."},
    {4, "Hail, friends of the rebellion."},
    // The war against the Throne, one piece of news a talk.
    {5, "How goes the rebellion?"},
    {6, "Half the old fleet turned with us. The Throne's captains fight hard, but we fight for something."},
    {7, "The Throne's ships are falling back from the outer worlds. Slowly, but they fall back."},
    {8, "They say even the Throne's own guards have begun to doubt. Good."},
    {9, "The war goes on. We have nothing new to tell, friend."},
    // Ships, once a year.
    {10, "Could you spare some ships?"},
    {11, "Gladly, but your fleet has no room for more ships."},
    {12, "Take these ships, friends. Their crews asked to fly with you."},
    {13, "Your fleet has room for only a few. Take these, with our thanks."},
    {14, "We gave you ships not long ago. Come back in a year, and we will have more."},
    // Questions.
    {15, "We have some questions."},
    {16, "Ask, friend. We have no secrets from you."},
    {17, "Why did you rise against the Throne?"},
    {18, "The Throne took and took: our ships, our children, whole peoples. Someone had to say enough."},
    {19, "Where can we find the Rindak?"},
    {20, "The Rindak helped us; we owe them much. We have marked their homeworld on your star map."},
    {21, "Who leads the rebellion?"},
    {22, "A council of captains. No throne, no crown. We argue a lot, but we decide together."},
    {23, "Can the Throne still win?"},
    {24, "It can, if we grow careless. So we stay careful."},
    {25, "What will you do when the war is over?"},
    {26, "Melt down the throne and build ships for trade instead of war. That is the plan, anyway."},
    {27, "That is all for now."},
    {28, "Then what else can we do for you?"},
    {29, "Goodbye."},
    {30, "Fly safely, friends. Long live the rebellion!"},
    // The final battle.
    {31, "The final battle! Rebel and Dravvi ships, form up around the flagship!"},
    // The Dravvi, by whether the Throne has taken them.
    {32, "We have met the Dravvi. What do you know of them?"},
    {33, "The Throne swallowed the Dravvi whole. Many of them fly with us now, to win their freedom back."},
    {34, "The Dravvi are free, for now. The Throne wants them; warn them to keep out of its space."},
};

static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

const char* CorvathRebelLine(int phrase)
{
    return linetable::Find(kLines, phrase);
}
