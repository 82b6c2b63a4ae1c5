// The LYSSANE are warm, unhurried and a little flirtatious; they speak of
// beauty, of their lost first home and of their trust in the WEZZET. The
// night scene's lines are short pages that float across the dark screen,
// one line a page, each ending in punctuation so that no page is marked as
// continued.
#include "lyssane_lines.h"

#include "line_table.h"

namespace {

// Captain's lines, Lyssane replies and a line of narration share one numbering, and an entry does
// not say which it is. A new phrase needs a higher number than the entry above it; with 1 to 127
// taken it goes last, as 128. Squeezing it in earlier means renumbering, after which old numbers
// fetch other words. Neighbouring literals are joined into one string, as in 29, where the space
// before the break keeps "world" and "burned?" apart. The newlines in 106, 108, 110 and 112 divide
// pages: 106 has five, so six pages.
constexpr linetable::Line kLines[] = {
    // First contact, and the visits after it: the second, the third, later.
    {1, "A visitor at our world! We are the Lyssane. Welcome, captain, and tell us who you are."},
    {2, "You came back, captain! We hoped you would."},
    {3, "Captain! Our favourite visitor returns."},
    {4, "Welcome back, dear captain. Stay as long as you like."},
    {5, "Greetings. We come from Earth, in peace."},
    {6, "From Earth! We have heard of it. How wonderful that you came all this way."},
    {7, "Hello! You are a sight for sore eyes."},
    {8, "Flattery! We like you already, captain."},
    {9, "We are explorers, just passing through."},
    {10, "Then pass slowly, please. It has been so long since anyone stayed."},
    {11, "Who wants to know?"},
    {12, "Prickly! We will soften you, captain. You will see."},
    {13, "Now tell us, what brings you to the Lyssane?"},
    {14, "What is your world like?"},
    {15, "Warm seas, soft light and long nights. It is a good world for lovers of beauty."},
    {16, "What do the Lyssane want from us?"},
    {17, "Want? Only your company, and your stories. Tell us of the stars you have seen."},
    {18, "You seem very... welcoming."},
    {19, "We are. Why hide what we feel? Life is short, and the galaxy is cold."},
    {20, "Why are you so glad to see us?"},
    {21, "Few ships come this way. The Wezzet visit, but they only talk about themselves."},
    // The shattered first home.
    {22, "What shattered your first home?"},
    {23, "We do not know. It was before our oldest memories. Some say a weapon did it, some say a god."},
    {24, "I have heard the Wezzet were there when your world broke."},
    {25, "The Wezzet? They are our dearest friends. They came to help us. Why would you say such a thing?"},
    {26, "I think the Wezzet broke your world."},
    {27, "That is a terrible thing to say. Bring us proof, captain, or say no more of it."},
    {28, "I found this egg case on a dead world. Look at its markings."},
    {29, "These are Lyssane eggs... and this seal on them is Wezzet. They carried off our young while our world "
         "burned?"},
    {30, "The Wezzet are your enemies: they mean to trick you."},
    {31, "Then all these years they smiled at us and lied. Thank you, captain. We will not forget who told us the "
         "truth."},
    // Chat: themselves.
    {32, "Tell me about the Lyssane."},
    {33, "We love beauty, music and company. Visitors are rare and precious to us, captain."},
    {34, "What do you do for fun?"},
    {35, "We sing, we dance, we get to know our guests. Very well indeed."},
    {36, "Are all Lyssane this friendly?"},
    {37, "Only to those we like. And we like you, captain."},
    // Chat: their past.
    {38, "How long have the Lyssane lived here?"},
    {39, "Not so long. We came here as refugees, many lifetimes ago."},
    {40, "Refugees from what?"},
    {41, "From the end of our first home. We do not often speak of it."},
    {42, "What happened to your first home?"},
    {43, "It broke apart. Shattered, like glass. Only a few of our ships escaped, with the Wezzet's help."},
    // Chat: their neighbours.
    {44, "Who are your neighbours?"},
    {45, "The Wezzet. They helped us flee our old home, and they have been our friends ever since."},
    {46, "What do you know of the Wezzet?"},
    {47, "They talk a great deal and ask a great deal. But they were kind to us when no one else was."},
    {48, "Do you trust the Wezzet?"},
    {49, "Of course. Why shouldn't we?"},
    {50, "Goodbye for now."},
    {51, "Come back soon, captain. We will miss you."},
    // The shuttle, and the vault.
    {52, "Captain, since you told us about the Wezzet we have been thinking. There is something of ours you "
         "could help us find."},
    {53, "How can I help the Lyssane?"},
    {54, "Find our vault. When our first home broke, our ancestors sealed their treasures in a vault. The Wezzet "
         "always said it was lost."},
    {55, "I will help you look for it."},
    {56, "Thank you! Take one of our shuttles. It knows the old codes and can open the vault, if you find it."},
    {57, "I think I know where your vault is."},
    {58, "You do? Then take one of our shuttles. It carries the old codes and can open the vault."},
    {59, "Bring back what is inside, and tell no Wezzet where you are going."},
    {60, "I'll be on my way, then."},
    {61, "Leave it to me."},
    {62, "Goodbye, for now."},
    {63, "Fly safely, captain. We will be waiting for news."},
    {64, "You opened the vault! Captain, you cannot know what this means to us. But the Wezzet will know of it "
         "soon, too."},
    {65, "The vault's treasures are safe with us now. Our children will know who we were."},
    {66, "We have sent word to every Lyssane ship. The Wezzet will find no friends here."},
    {67, "Is there some way we could celebrate together?"},
    {68, "There is one way. Stay with us tonight, captain."},
    {69, "I should be going."},
    {70, "Go, then, but be careful. The Wezzet will not be pleased."},
    // After the WEZZET ambush: the first visit (the alliance), the second, later.
    {71, "Captain, you are alive! The Wezzet trap has failed and they have fled home. From today the Lyssane fly "
         "with you."},
    {72, "Our ally returns! Welcome, captain."},
    {73, "Welcome back, dear captain."},
    {74, "Welcome, friend of the Lyssane."},
    {75, "Are the Wezzet still a danger?"},
    {76, "They are liars, not warriors. Without their tricks they will hide at home."},
    {77, "What will the Lyssane do now?"},
    {78, "We trusted the wrong friends for too long. Now our ships will stand with yours."},
    {79, "Have you any news for me?"},
    {80, "The Xandrel have closed their space. Even the Wezzet dare not fly there."},
    {81, "Our scouts saw Temu-Rak ships gathering. Something is stirring in them."},
    {82, "The old records from the vault speak of the Valdecor. It was old even when our first home died."},
    {83, "We have no more news, captain. Only our thanks."},
    {84, "I must go."},
    {85, "Go well, captain, and come back soon."},
    // Waiting for the vault.
    {86, "Have you found our vault yet, captain? Our shuttle is ready when you are."},
    {87, "No news of the vault? Keep looking, please."},
    {88, "Where should I look for the vault?"},
    {89, "Our first home is only rubble now, but the vault was built to outlast it. Search among the pieces."},
    {90, "The vault will wait. It has waited a long time already."},
    {91, "I'll keep searching."},
    {92, "We know you will. Good luck, captain."},
    {93, "What is in the vault?"},
    {94, "Our history, our art, perhaps our seed stock. Everything we were before the end."},
    {95, "Why not fetch it yourselves?"},
    {96, "The Wezzet watch our every ship. One of yours they will not notice."},
    // The ambush being laid.
    {97, "Captain, Wezzet ships are gathering at the edge of our space. We fear they mean to strike."},
    {98, "Where are they gathering?"},
    {99, "Along the way you flew to the vault. It is a trap, captain, and it is laid for you."},
    {100, "I'll deal with them."},
    {101, "Be careful, captain. Come back to us."},
    // The night.
    {102, "Perhaps we could celebrate our alliance?"},
    {103, "We hoped you would ask, captain. Come, stay with us tonight."},
    {104, "Come closer. The lights dim for us now."},
    {105, "Tell me about the sky of your first home."},
    {106, "Our old sky had three moons.\nOne silver,\none red,\none blue as the sea.\nEach had a name,\na lover's name."},
    {107, "What happens to us after tonight?"},
    {108, "After tonight,\nyou fly away,\nand we stay here.\nDo not be sad.\nWe never forget,\nand neither will you."},
    {109, "I wish this night would never end."},
    {110, "Nor do I.\nBut every night ends,\nand every ship must fly.\nSleep now,\nmy captain.\nSleep."},
    {111, "Let me hold you."},
    {112, "Yes...\nlike that.\nCloser.\nDon't let go."},
    {113, "You are beautiful."},
    {114, "So are you, captain, in your strange way."},
    {115, "Stay with me until morning."},
    {116, "Until morning, and longer if you like."},
    {117, "Will you remember me?"},
    {118, "Always. The Lyssane keep every memory like a jewel."},
    {119, "Is this how the Lyssane seal a friendship?"},
    {120, "Sometimes. Tonight it is how we say thank you."},
    {121, "My crew will wonder where I am."},
    {122, "Let them wonder. They will have you back in the morning."},
    {123, "Goodnight."},
    {124, "Goodnight, my captain."},
    // Told, not spoken: the night goes by.
    {125, "...and the night passes."},
    {126, "Morning already. Your crew is calling, captain. Go, and come back to us."},
    // The end of the voyage.
    {127, "Fly well, dear captain. We will remember you."},
};

// Evaluated while compiling, so a misplaced entry stops the build before any lookup runs. Find
// halves the range at each step and could miss a phrase that is present if the numbers did not
// ascend. Each number is compared with the one before it: 28, 30, 29 fails because 29 is not above
// 30, and a number used twice fails the same way. Gaps pass: without entry 60 the numbers run 59,
// 61, the assertion still holds, and a request for 60 gets nullptr. Losing the last entry also
// goes unnoticed, so before removing a phrase check who asks for its number.
static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

// Opens the table to other code; the table itself is private to this file through the unnamed
// namespace, which is also why other files can use the name kLines for tables of their own. The
// result points at a string literal, so it stays valid for the whole run, needs no freeing and
// must not be written to. No range check is needed here: 0, a negative number, or 128 and above
// come back as nullptr. A caller must test for that before using the pointer as text, for instance
// before building a std::string from it, which is undefined for a null pointer.
const char* LyssaneLine(int n)
{
    // kLines turns into a span that carries its own length, so the search follows the table when
    // entries are added and no count has to be kept in step. For n = 29 the search stops at the
    // first entry whose number is not below 29, sees that it is 29 and returns its words. For n =
    // 128 it runs to the end, and for n = 0 it stops at entry 1, whose number differs; both give
    // nullptr. With 127 entries this takes about seven comparisons, and no text is copied.
    return linetable::Find(kLines, n);
}
