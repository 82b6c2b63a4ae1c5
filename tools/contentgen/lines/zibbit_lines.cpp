// The ZIBBIT chatter like children at play: quick, giggling, every other
// word said twice. While the talking pet holds their minds they drone, slow
// and flat, and speak of nothing but the master.
#include "zibbit_lines.h"

#include "line_table.h"

namespace {

constexpr linetable::Line kLines[] = {
    // At their home world, themselves: first visit, second, third, later.
    {1, "Hello, hello! Visitors at our home world! Nobody ever visits the Zibbit at home. Stay, stay and play!"},
    {2, "You came back to our home! You must like our games. We like them too!"},
    {3, "Again at our home? Good, good. We have a new game ready just for you."},
    {4, "The captain, the captain! Everybody hide! No, wait, everybody come out and play!"},
    // Met in space, themselves.
    {5, "Hello, hello! Strangers! We are the Zibbit, and we love visitors."},
    {6, "Oh, it is you again! Have you come to play with us?"},
    {7, "You again, you again! We were so bored. Now we have someone to play with."},
    {8, "Hee hee! Look who it is. Ready for another round?"},
    // Held by the pet, not yet known for it.
    {9, "We... are... Zibbit. State... your... purpose."},
    {10, "You... again. Speak."},
    {11, "You... return. We... are... listening."},
    {12, "Speak... or... go."},
    // Held by the pet, which has met the captain.
    {13, "The master... remembers you. The master... wants you... gone."},
    {14, "The master... has spoken of you. Now... you end."},
    {15, "You... came back. The master... is displeased."},
    {16, "For... the master."},
    // Held by the pet; the captain knows it.
    {17, "You... know. Those who know... must be... stopped."},
    {18, "You... again. You... must... stop."},
    {19, "No... more... talk. Only... the master's will."},
    {20, "Stop... the captain."},
    // Hostile for good since their farewell game.
    {21, "It's the captain! Our ships loved your game so much. Now we play for ever and ever!"},
    {22, "Again, again! Ready, steady, fight!"},
    {23, "You came back to play! We knew you would!"},
    {24, "Play, play, play! The Zibbit never get tired!"},
    // Free again, met in space.
    {25, "Captain! The Zibbit remember what you did for us. Fly safe, and come and see our home!"},
    {26, "Hello again, hero captain! Off you go, fly fast!"},
    // Free again, at home.
    {27, "Captain! Our hero! You took the horrid pet away and our heads are our own again. Welcome, welcome to our "
         "home!"},
    {28, "Could you spare anything for our voyage?"},
    {29, "You owe us something for your freedom, don't you think?"},
    {30, "We do, we do! Here: samples of every squirming thing on our world. Paid in full!"},
    {31, "Take these, take these! Jars and jars of our finest living samples. Your scientists will squeal!"},
    {32, "What did the pet do to you?"},
    {33, "It sang in our heads, all day and all night. We did what it wanted and forgot our own names."},
    {34, "Any new tricks to show me?"},
    {35, "One! Say 'Zibbit' three times fast. Ha! Your tongue is all in knots. Best trick ever."},
    {36, "So this is what you are like when you are yourselves?"},
    {37, "Yes, yes! Round and happy and full of jokes. Before, we were empty. The pet did our thinking."},
    {38, "Did you fight strangers like me, before the pet came?"},
    {39, "Only in play! We play rough. But the pet's games were no fun at all."},
    {40, "What will you do now that you are free?"},
    {41, "Play! Fly! Eat! Then play some more. And tell every ship we meet about the captain."},
    {42, "Goodbye, friends. May your ships fly with ours."},
    {43, "Ships for our hero! Take them, take them! And now the goodbye game: catch us if you can!"},
    // Their own talk, before the pet.
    {44, "Who are you?"},
    {45, "We are the Zibbit! Small and round and very, very clever. We love games, and we love tricks even more!"},
    {46, "You attack everyone you meet. You are evil little blobs."},
    {47, "Evil? Hee hee! We are playful! Now hold still, this is the fun part!"},
    {48, "Still playing your nasty little games?"},
    {49, "Always, always! Games are the best thing in the whole galaxy. Ready? Go!"},
    {50, "What kind of tricks do you play?"},
    {51, "Our best trick? We smile, you smile, and then... surprise! Watch this one!"},
    {52, "Where do you come from?"},
    {53, "From home, silly! A world full of holes to hide in, and the best games. Hee hee!"},
    {54, "Goodbye, little Zibbit."},
    {55, "Goodbye? No, no, no! Not before one more game!"},
    // Held by the pet, once met as themselves.
    {56, "If you will not wake up, I will shake you awake!"},
    {57, "Hostile... Destroy... the hostile."},
    {58, "Zibbit! It's me. Remember? We played together."},
    {59, "We... remember... nothing. Playing... is... not needed."},
    {60, "Who gives you your orders now?"},
    {61, "The master... speaks. We... listen. The master... waits... at home."},
    {62, "What happened to your games and jokes?"},
    {63, "Games... are over. Jokes... are over. There is only... the master's will."},
    {64, "Something has taken your minds. Fight it!"},
    {65, "No one... takes us. The master... loves us. The master says... you... must die."},
    {66, "I will leave you alone for now."},
    {67, "Go. The master... does not need you... yet."},
    // Held by the pet, never met as themselves.
    {68, "What sort of beings are you?"},
    {69, "We... are... Zibbit. We... serve."},
    {70, "You sound like puppets. Let's see who's pulling the strings."},
    {71, "Puppets... obey. Attack."},
    {72, "Why do you talk so slowly?"},
    {73, "Slow... is... calm. Calm... is... good."},
    {74, "Are you ill? Your ships are drifting."},
    {75, "We... are... well. All... is... well."},
    {76, "What are you doing out here?"},
    {77, "We... watch. We... guard... the way... home."},
    {78, "What is at your home world?"},
    {79, "Nothing. Nothing... to see. Stay... away... from home."},
    {80, "What are you hiding?"},
    {81, "We hide... nothing. Hiding... is... not allowed."},
    {82, "Who gives you your orders?"},
    {83, "Something controls your minds. I can hear it in your voices."},
    {84, "I'll go now. Take care of yourselves."},
    {85, "Go... Yes. Go... away."},
    // The end of the voyage.
    {86, "Bye-bye, captain! Come back and play!"},
};

static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

const char* ZibbitLine(int n)
{
    return linetable::Find(kLines, n);
}
