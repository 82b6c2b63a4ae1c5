/*
 * Stores the words of every Gostrane conversation in one constant table and returns them by phrase
 * number. Three kinds of talk share the numbering: the Gostrane facing the captain as prey, the
 * Gostrane answering what they take for their gods, and the captain's own words in both roles.
 * Choosing the phrase that suits the moment is left to the caller of GostraneLine, which only
 * looks the number up. The table is checked against its expected count while compiling, and since
 * it never changes afterwards, calls do not depend on one another.
 */
#include "gostrane_lines.h"

#include "line_table.h"

namespace {

// Unlike the Dravvi and Ganz tables, this one mostly keeps the answers in the lower numbers and
// the captain's words from 68 on, so a question and its reply are far apart. By their wording, 87
// to 91 are answered by 42 to 46, and 97 to 101 by 53 to 57. The distance is not constant, 45 in
// the first case and 44 in the second, so a reply cannot be computed from its question with one
// fixed offset. Moving a row means finding the partner that goes with it.
constexpr linetable::Line kLines[] = {
    // 1-5: answers to the questions of their "gods"
    {1, "As the gods wish. Your servants wait. What more do you command?"},
    {2, "The Xandrel and their Hierarchy, O gods. But we would serve only you, if you asked it of us."},
    {3, "They gave us ships and prey to hunt, O gods, while you were silent."},
    {4, "Wherever you send them, O gods! Many hunt among the stars, and the rest guard our holy world."},
    {5, "The Brogmash, O gods! They laugh at your holy names and spit on our shrines. We hate them most of all."},
    // 6-7: the holy war, the gods' voice heard in space
    {6, "Gods, do you see? The Brogmash burn as you commanded! We fight on, and we fight for you!"},
    {7, "We hear you, O gods! Our fleet flies to the Brogmash even now. Soon they will burn!"},
    // 8-13: the gods speak again
    {8, "O gods! Our fleets fight the Brogmash as you commanded. Their ships burn, and so do ours. Glorious!"},
    {9, "O gods! We make ready the war you demanded. Soon the Brogmash scream for you."},
    {10, "Again the gods speak to us! Tell us your will, O Twin Flames!"},
    {11, "The gods honour us once more! Command, and the Gostrane obey!"},
    {12, "We listen, gods. We always listen. Speak!"},
    {13, "The voice of the gods, out here among the stars! We tremble, O Twin Flames! Command us!"},
    // 14
    {14, "Speak louder, O gods! Our ears are unworthy of your voice."},
    // 15-18: questions and worship asked by the gods
    {15, "Ask, O gods! Your servants will answer all."},
    {16, "We worship you! We burn our own eyes with holy fire for you!"},
    {17, "Again we worship! The whole holy world chants your names, until our throats bleed!"},
    {18, "We worship until we fall, O gods! Is the pain enough? It is never enough!"},
    // 19-20: guarding the Vyllix
    {19, "You again! You crawled away last time, Earthling. Not today."},
    {20, "Stop, Earthling! Our masters set us to guard the Vyllix in their prison. No one comes near them and lives."},
    // 21-22: back at the holy world's talk
    {21, "Speak, then, quickly, before our patience burns out."},
    {22, "Something else? Say it, while your tongue is still your own."},
    // 23-27: the ship at the Earthlings' starbase
    {23, "Hisss! The Earthlings' starbase shines with power again, and a ship of war guards it? The Hierarchy will want to hear of this. After we burn you."},
    {24, "We are the Gostrane, faithful hunters of the Hierarchy, and the last thing you will ever see!"},
    {25, "No harm? What a pity. We mean you a great deal of harm!"},
    {26, "Leave? Only when your little base is ash and your ship is dust!"},
    {27, "Brave words from soft prey. Come, then! Come and burn!"},
    // 28-33
    {28, "The Earthling returns to our holy world. Your death was put off, not forgotten."},
    {29, "The Vyllix rot in their prison, and we see that they stay there. Ask no more, Earthling. Soon you will rot too!"},
    {30, "Through us? Ha! Come, then, and feel our flames!"},
    {31, "Wait... the gods' voice comes from that small ship! After it! We must see our gods with our own eyes!"},
    {32, "A lie? We will carve the truth into your hull with fire!"},
    {33, "No one says goodbye on our holy world. Here there are only endings!"},
    // 34-36
    {34, "The voice of the gods! Our gods speak to us! Command your servants!"},
    {35, "The Brogmash! Yes! Our fleets fly at once to burn them, for the glory of the Twin Flames!"},
    {36, "It shall be as you say, O gods! Hail the Twin Flames!"},
    // 37-41: greetings in space
    {37, "Hisss! An Earthling ship, out here in the dark. The gods have sent us a gift!"},
    {38, "You again, little Earthling. Today we finish what we began."},
    {39, "The Gostrane see you, though you never see us. Speak, prey."},
    {40, "More prey! Our flames are hungry. Speak quickly."},
    {41, "Earthling! We have waited for you. Your screams will please the gods."},
    // 42-46: what they tell before the fight
    {42, "Because the gods love pain, and we love the gods. Now hold still."},
    {43, "The Xandrel of the Hierarchy hold our leash. They point, and we burn."},
    {44, "Our holy world? It lies far from your little sun, deep in the dark. Come and visit it. Our whole fleet waits there!"},
    {45, "Your screams, Earthling. Only your screams."},
    {46, "Fear? We fear only the silence of our gods. Nothing you could ever do."},
    // 47-50
    {47, "Peace? Our gods have no word for peace. Die!"},
    {48, "Try, Earthling! We will be gone from your sights before you aim."},
    {49, "Not before you do! Attack!"},
    {50, "You do not decide when you go, Earthling. We do. And you go now, in flames!"},
    // 51-52: at the holy world
    {51, "You dare come to the holy world of the Gostrane? Speak your last words, Earthling!"},
    {52, "Leave? Nothing leaves the holy world of the Gostrane, except as smoke!"},
    // 53-57: their worship
    {53, "Our gods are the Twin Flames, who dwell in the dark between the stars. They taught us that cruelty is prayer."},
    {54, "With fire and with pain, ours and others'. Every scream is a hymn to the Twin Flames."},
    {55, "Only when it pleases them. And when they speak, we obey their every word."},
    {56, "They want the stars to burn, one world at a time. We are their torch."},
    {57, "Mercy? Mercy is a sin. The gods punish it with boils and madness. Hisss."},
    // 58-65: their mission
    {58, "Our mission is whatever our masters command: to guard, to hunt, and to kill all who are free."},
    {59, "The Xandrel let us kill whom we please. What better masters could there be?"},
    {60, "Ships, and prey, and the right to strike from the shadows. What more could the faithful want?"},
    {61, "The victim who never sees the blow screams the loudest. The gods love it so."},
    {62, "Our other enemies? Too many to count, and all of them will burn."},
    {63, "All who breathe and are not Gostrane. The Brogmash most of all: they mock our gods."},
    {64, "Turn on our masters? Only if the gods commanded it. Until they do, we serve."},
    {65, "Blasphemy! For that you die slowly, Earthling!"},
    // 66-67: busy with the war on the Brogmash
    {66, "No time for you, Earthling. The gods have commanded war on the Brogmash, and we fly to it."},
    {67, "Out of our way, Earthling! We are at war with the Brogmash, as our gods commanded."},
    // 68-75: the captain speaking as their gods
    {68, "Tell us, faithful ones: who are your masters?"},
    {69, "Why do you serve the Hierarchy?"},
    {70, "Where are your fleets, faithful ones?"},
    {71, "Who are your enemies?"},
    {72, "We have asked enough."},
    {73, "We would question you, faithful ones."},
    {74, "Worship us, Gostrane!"},
    {75, "Go now, with our blessing."},
    // 76-77
    {76, "Let us talk of something else."},
    {77, "Enough about your gods."},
    // 78-81: at the starbase
    {78, "Who are you?"},
    {79, "We mean you no harm."},
    {80, "Come and try it, then."},
    {81, "Leave this system at once!"},
    // 82-85
    {82, "What are you guarding here?"},
    {83, "Stand aside, or we go through you."},
    {84, "Your gods are a lie!"},
    {85, "Goodbye."},
    // 86: the gods' command
    {86, "Go forth, faithful ones, and destroy the Brogmash!"},
    // 87-91: questions in space
    {87, "Why do you attack everyone you meet?"},
    {88, "Who are your masters?"},
    {89, "Where is your home world?"},
    {90, "What do you want from us?"},
    {91, "Is there anything you fear?"},
    // 92-96
    {92, "Let us pass in peace."},
    {93, "Then we will destroy you."},
    {94, "The Hierarchy will fall one day."},
    {95, "Goodbye."},
    {96, "We will leave you in peace now."},
    // 97-101: their worship
    {97, "Tell me about your gods."},
    {98, "How do you worship them?"},
    {99, "Have your gods ever spoken to you?"},
    {100, "What do your gods want?"},
    {101, "Do your gods never show mercy?"},
    // 102-108: their mission
    {102, "What is your mission here?"},
    {103, "Why do you serve the Xandrel?"},
    {104, "What did the Hierarchy give you?"},
    {105, "Why do you hide your ships in cloaks?"},
    {106, "Who are your enemies?"},
    {107, "Would you ever turn against the Hierarchy?"},
    {108, "Then you are slaves, and your gods are dead."},
    // 109: the gods send them away
    {109, "Leave this place, faithful ones."},
};

// The build goes on only if the table satisfies this check against kGostraneLineCount, so the
// constant and the last row, now 109, have to be changed in the same step. New phrases belong at
// the end even when they fit an earlier group: a row put in after 57 would push the mission
// answers from 58 onwards up by one, and callers still asking for 58 would get the new words.
static_assert(linetable::Complete(kLines, kGostraneLineCount), "every phrase, in order");

}  // namespace

// Asks by number because the words themselves are not unique: 85 and 95 are both "Goodbye.", and
// 71 and 106 both ask "Who are your enemies?". They are still separate phrases, since 85 belongs
// to the talk at the holy world and 95 to the one in space, and 71 is spoken as the gods while 106
// is not. Merging equal rows would leave a gap in the numbering, and searching by text could not
// tell which one was meant.
std::string GostraneLine(int n)
{
    // Returns the text as a std::string of the caller's own, so adding the speaker's name or
    // changing the wording afterwards leaves kLines as it was. The number goes through untouched
    // and is meant as the one written in the row: 86 is the command to destroy the Brogmash, held
    // at index 85. No check is made on the way, so treatment of a number below 1 or above 109
    // rests with linetable::Text.
    return linetable::Text(kLines, n);
}
