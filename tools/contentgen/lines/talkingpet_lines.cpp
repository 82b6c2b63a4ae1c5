// The talking pet purrs: soft, sweet and patient, calling the captain
// "little captain" and "dear" while it sings its way into his head.
#include "talkingpet_lines.h"

#include "line_table.h"

namespace {

// Each entry pairs a phrase number with the words for it, so phrase n sits at index n - 1: phrase
// 22 is kLines[21]. The number is what a caller asks by, so a phrase put in mid-table would shift
// the meaning of the numbers after it; a new one goes at the end as 113. Six long phrases (22, 47,
// 65, 72, 105, 110) are written as two literals which the compiler joins. The first half ends in
// the blank between the words, and there must be no comma between the halves, or the second would
// become an initialiser of its own.
constexpr linetable::Line kLines[] = {
    // The first meeting at the ZIBBIT world.
    {1, "Well, well. A visitor for little me. Come closer, captain, let me see your eyes. Such lovely, open eyes."},
    {2, "What are you? One of the Zibbit's pets?"},
    {3, "A pet! Yes. The Zibbit keep me, feed me, love me. And I love them back, every one of their little minds."},
    {4, "Something about you makes my head swim."},
    {5, "That is only me, dear. Stop fighting it. Look into my eyes. Deeper. Deeper still..."},
    {6, "You are the one turning the Zibbit into zombies!"},
    {7, "Zombies? Such an ugly word. They are calm now. Peaceful. Obedient. You could be too."},
    {8, "Let the Zibbit go!"},
    {9, "Let them go? But I need hands, and ships, and now I have yours. Hush, little captain. Sleep..."},
    {10, "Why do the Zibbit ships guard this world?"},
    {11, "They guard me. Everyone who meets me wants to keep me safe. You will want to, soon."},
    {12, "I'm not staying to listen to this."},
    {13, "Oh, but you are. You cannot even look away. There... my song is in you now."},
    {14, "Enough. I'm leaving."},
    {15, "Leaving? No, no. You will stay, and listen, and obey. Sleep now..."},
    // Back at the ZIBBIT world: the second visit, the third, the fourth, later.
    {16, "You came back to me. They always come back. Look into my eyes..."},
    {17, "Again, little captain? Your mind remembers my song."},
    {18, "Welcome home, my puppet. Hush now."},
    {19, "Still you come. My song never lets go."},
    {20, "Such a strong little mind. I will enjoy it."},
    // Its song stopped by the protector.
    {21, "What is that thing on your ship? I cannot reach you! Zibbit, my darlings, tear them apart!"},
    // Caged, its ZIBBIT gone.
    {22, "My Zibbit have flown away and left me alone in this cage. How cruel. You would not be so cruel, would "
         "you, captain?"},
    {23, "Why should I trust you?"},
    {24, "Because I am small, and locked up, and sad. What harm could I do from in here?"},
    {25, "All right. You can come with us, cage and all."},
    {26, "Oh, thank you, thank you! You will not regret it, captain. Not for a moment."},
    {27, "Your song can't touch me now. I am protected."},
    {28, "So I see. That nasty little device. Then you have nothing to fear from me, have you? Let me out."},
    {29, "What would you do if I let you out?"},
    {30, "Travel with you! Help you! I know so many secrets, captain. Secrets of the Xandrel and their Valdecor."},
    {31, "What did you do to the Zibbit?"},
    {32, "Only what they wanted. They wanted a purpose, and I gave them one. Mine."},
    {33, "What exactly are you?"},
    {34, "A humble skorrith, nothing more. We are gentle pets, kept for our pretty songs. Quite harmless."},
    {35, "I know what you are: a mind-eater."},
    {36, "Mind-eater! Names, names. I prefer 'guide'. Every mind needs a guide."},
    {37, "What do you know about the Xandrel?"},
    {38, "They guard the Valdecor, and they fear me, because I can do what no ship can: walk into their minds."},
    {39, "I'm not taking a mind-eater aboard my ship."},
    {40, "No? Then feel my power, captain! ...There. Now you want to take me with you. Don't you?"},
    {41, "Yes... I will take you with me."},
    {42, "Of course. Come aboard, little friend."},
    {43, "I... cannot refuse you."},
    {44, "Good captain. Carry my cage carefully. We are going to do great things together."},
    // Aboard the flagship: what it knows.
    {45, "Tell me what you know."},
    {46, "The Valdecor is older than any of us. The Xandrel guard it, and the Temu-Rak guard it with them."},
    {47, "The Temu-Rak will not stay quiet for long. When they start to hunt, they will not stop until only they "
         "and the Xandrel are left."},
    {48, "To break the Valdecor you need a bomb that can crack its core. The Hollek built one, long ago."},
    {49, "Xandrel minds are hard, but their crews are tired and lonely. Tired minds bend."},
    {50, "The Zibbit were the easiest minds I ever held. No offence to your little friends."},
    {51, "The Quendel watched me for a long time. They never dared come close."},
    {52, "My kind once held whole worlds. The Xandrel burned them. I am the last, captain. Be kind to me."},
    {53, "I have told you all I know. Well, all I want you to know."},
    // Aboard: the first talk (the protector humming), the next, ... the eighth and later.
    {54, "Your little device hums so loudly, captain. I can hardly hear your thoughts. What do you want?"},
    {55, "Hello, captain. It is so cozy in here. What shall we talk about?"},
    {56, "You again. I was just tasting the dreams of your crew. What is it?"},
    {57, "Yes, captain? I am always listening."},
    {58, "Come to chat with your favourite passenger?"},
    {59, "Ah, captain. My cage is too small, but I forgive you. Speak."},
    {60, "Hmm? I was sleeping. Or pretending to. What do you want?"},
    {61, "Yes, yes, captain. What is it now?"},
    // At the Valdecor.
    {62, "The Valdecor! Its guards are gone. Now, captain, fly straight into its heart!"},
    {63, "There it is, the Valdecor. Break its generators and carry the bomb to its core. I will be watching."},
    // The plan against the XANDREL.
    {64, "The bomb sits in your ship's belly at last. Now for my part: the Xandrel guards. Shall I sing to them?"},
    {65, "I could send the Xandrel guards away, but not yet. First your ship needs a bomb that can crack the "
         "Valdecor."},
    {66, "When the Hollek's bomb is fitted to your ship, come back to me."},
    {67, "You carry the Hollek bomb, but it is not fitted. Someone who knows how must build it into your ship."},
    {68, "Patience, captain. Good songs take time."},
    {69, "Not now. I am listening to something far away."},
    {70, "Shh. Your crew is dreaming. Let them."},
    {71, "How will you confuse them?"},
    {72, "I will slip into their captains' dreams and whisper that the Valdecor is safe and they are needed at "
         "home. Off they go."},
    {73, "Do it. Send the Xandrel away."},
    {74, "Hush... listen... There. Their ships are turning away from the Valdecor. The way is open, captain."},
    {75, "Is it dangerous for you?"},
    {76, "Their minds are cold and heavy. It will tire me, but I have waited a long time for this."},
    {77, "Make that ship out there leave us alone."},
    {78, "With pleasure. There... their captain thinks it was his own idea to go. They will not trouble you."},
    {79, "What do you suggest we do?"},
    {80, "Find a bomb. Nothing else will crack the Valdecor."},
    {81, "Break the generators around the Valdecor first. Its core opens only when they are all gone."},
    {82, "Let me sing to the Xandrel guards when the time comes. They will forget what they are guarding."},
    {83, "Make friends where you can. Every ship that fights beside you is one I need not control."},
    {84, "Stay away from the Temu-Rak while they hunt. Even I cannot hold a mind that angry."},
    {85, "Keep your crew busy. Idle minds wander, and I get so hungry."},
    {86, "Be quick. The Temu-Rak will not wait for you, and neither will I."},
    {87, "I have no more advice, captain. Only patience."},
    {88, "How can you help us?"},
    {89, "In so many ways! I can bend the will of other captains, and I know the Valdecor's secrets. Ask."},
    {90, "You lied to me. You're no harmless pet."},
    {91, "A little lie. A harmless pet is let aboard; a mind-eater is not. Forgive me?"},
    {92, "That's all for now."},
    {93, "I will be here. In my cage. Thinking of you."},
    {94, "What exactly is your power?"},
    {95, "I sing inside minds. Softly at first, then louder, until they sing along. Shall I show you?"},
    {96, "Show me your power."},
    {97, "Like this. Feel it? Warm, soft, like falling asleep in the sun... Now, wake up."},
    {98, "That was... incredible. Again!"},
    {99, "Greedy captain! Once more, then. Deeper this time... There. Enough for today."},
    {100, "I... need to lie down."},
    {101, "Do, captain. Dream of me."},
    {102, "Can you control the Temu-Rak?"},
    {103, "No. Their minds burn too hot. I would be ashes before they noticed me."},
    {104, "Can you control the Xandrel?"},
    {105, "Not one by one, face to face; they are too strong. But all at once, from afar, as they guard the "
          "Valdecor? Perhaps."},
    {106, "Could you control me?"},
    {107, "Perhaps I already do. How would you know?"},
    {108, "Let's talk about something else."},
    {109, "As you like, captain."},
    // The caged pet, its ZIBBIT gone for good.
    {110, "All my Zibbit are gone, gone for good. Only a poor little creature in a cage is left. Take pity on "
          "me, captain."},
    // The plan already done.
    {111, "It is done, captain. The Xandrel have wandered off home. Only the Temu-Rak still guard the Valdecor."},
    // The end of the voyage.
    {112, "Goodbye, captain. Your mind was delicious."},
};

// Evaluated while compiling, so a slip in the numbering, say {12, ...} standing before {11, ...},
// stops the build with this message instead of giving the pet the wrong words in a talk. It can be
// evaluated here only because kLines is constexpr; a table filled at run time could not be checked
// this way. Only the table is passed and no phrase count, so phrases can be added at the end
// without touching this line. The check sees numbers, not sense: whether an answer still suits its
// question has to be read by eye.
static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

// The one way to these words from outside, since kLines lies in the unnamed namespace. That also
// lets the other line files call their own tables kLines without a clash. Question and answer are
// separate phrases, each fetched by its own call: 79 asks for advice and any of 80-87 can answer
// it, just as 45 is answered by one of 46-53. The captain's three ways of giving in, 41-43, all
// lead to the same reply, 44, so a change to 44 has to suit each of them. Which phrase comes next
// is the caller's choice; nothing is remembered between calls.
const char* TalkingPetLine(int n)
{
    // n is handed on as it came, counted from 1, with no range check and no shift to an array
    // index here; subtracting 1 first would fetch the phrase before the one wanted. With n = 65
    // the lookup is for the entry numbered 65, the pet's answer while there is no bomb yet, where
    // 67 is for a bomb carried but not fitted and 64 for one fitted. The result is a plain
    // pointer, so test it for null before making a std::string of it where n may lie outside the
    // table.
    return linetable::Find(kLines, n);
}
