#include "gostrane_lines.h"

namespace {

// Phrase n is kLines[n - 1].
const char* const kLines[] = {
    // 1-5: answers to the questions of their "gods"
    "As the gods wish. Your servants wait. What more do you command?",
    "The Xandrel and their Hierarchy, O gods. But we would serve only you, if you asked it of us.",
    "They gave us ships and prey to hunt, O gods, while you were silent.",
    "Everywhere, O gods! Our ships hunt among the stars for our masters, and the rest guard our holy world.",
    "The Brogmash, O gods! They laugh at your holy names and spit on our shrines. We hate them most of all.",
    // 6-7: the holy war, the gods' voice heard in space
    "Gods, do you see? The Brogmash burn as you commanded! We fight on, and we fight for you!",
    "We hear you, O gods! Our fleet flies to the Brogmash even now. Soon they will burn!",
    // 8-13: the gods speak again
    "O gods! Our fleets fight the Brogmash as you commanded. Their ships burn, and so do ours. Glorious!",
    "O gods! We make ready the war you demanded. Soon the Brogmash scream for you.",
    "Again the gods speak to us! Tell us your will, O Twin Flames!",
    "The gods honour us once more! Command, and the Gostrane obey!",
    "We listen, gods. We always listen. Speak!",
    "The voice of the gods, out here among the stars! We tremble, O Twin Flames! Command us!",
    // 14
    "Speak louder, O gods! Our ears are unworthy of your voice.",
    // 15-18: questions and worship asked by the gods
    "Ask, O gods! Your servants will answer all.",
    "We worship you! We burn our own eyes with holy fire for you!",
    "Again we worship! The whole holy world chants your names, until our throats bleed!",
    "We worship until we fall, O gods! Is the pain enough? It is never enough!",
    // 19-20: guarding the Vyllix
    "You again! You crawled away last time, Earthling. Not today.",
    "Stop, Earthling! Our masters set us to guard the Vyllix in their prison. No one comes near them and lives.",
    // 21-22: back at the holy world's talk
    "Speak, then, quickly, before our patience burns out.",
    "Something else? Say it, while your tongue is still your own.",
    // 23-27: the ship at the Earthlings' starbase
    "Hisss! A ship of war at the Earthlings' dead starbase? The Hierarchy will want to hear of this. After we burn you.",
    "We are the Gostrane, faithful hunters of the Hierarchy, and the last thing you will ever see!",
    "No harm? What a pity. We mean you a great deal of harm!",
    "Leave? Only when your little base is ash and your ship is dust!",
    "Brave words from soft prey. Come, then! Come and burn!",
    // 28-33
    "The Earthling returns to our holy world. Your death was put off, not forgotten.",
    "The Vyllix rot in their prison, and we see that they stay there. Ask no more, Earthling. Soon you will rot too!",
    "Through us? Ha! Come, then, and feel our flames!",
    "Wait... the gods' voice comes from that small ship! After it! We must see our gods with our own eyes!",
    "A lie? We will carve the truth into your hull with fire!",
    "No one says goodbye on our holy world. Here there are only endings!",
    // 34-36
    "The voice of the gods! After ages of silence, our gods speak to us! Command your servants!",
    "The Brogmash! Yes! Our fleets fly at once to burn them, for the glory of the Twin Flames!",
    "It shall be as you say, O gods! Hail the Twin Flames!",
    // 37-41: greetings in space
    "Hisss! An Earthling ship, alone in the dark. The gods have sent us a gift!",
    "You again, little Earthling. Today we finish what we began.",
    "The Gostrane see you, though you never see us. Speak, prey.",
    "More prey! Our flames are hungry. Speak quickly.",
    "Earthling! We have waited for you. Your screams will please the gods.",
    // 42-46: what they tell before the fight
    "Because the gods love pain, and we love the gods. Now hold still.",
    "The Xandrel of the Hierarchy hold our leash. They point, and we burn.",
    "Our holy world? It lies far from your little sun, deep in the dark. Come and visit it. Our whole fleet waits there!",
    "Your screams, Earthling. Only your screams.",
    "Fear? We fear only the silence of our gods. Nothing you could ever do.",
    // 47-50
    "Peace? Our gods have no word for peace. Die!",
    "Try, Earthling! We will be gone from your sights before you aim.",
    "Not before you do! Attack!",
    "You do not decide when you go, Earthling. We do. And you go now, in flames!",
    // 51-52: at the holy world
    "You dare come to the holy world of the Gostrane? Speak your last words, Earthling!",
    "Leave? Nothing leaves the holy world of the Gostrane, except as smoke!",
    // 53-57: their worship
    "Our gods are the Twin Flames, who dwell in the dark between the stars. They taught us that cruelty is prayer.",
    "With fire and with pain, ours and others'. Every scream is a hymn to the Twin Flames.",
    "Not for ages. But one day they will speak again, and we will obey their every word.",
    "They want the stars to burn, one world at a time. We are their torch.",
    "Mercy? Mercy is a sin. The gods punish it with boils and madness. Hisss.",
    // 58-65: their mission
    "Our mission is whatever our masters command: to guard, to hunt, and to kill all who are free.",
    "The Xandrel let us kill whom we please. What better masters could there be?",
    "Ships, and prey, and the right to strike from the shadows. What more could the faithful want?",
    "The victim who never sees the blow screams the loudest. The gods love it so.",
    "Our other enemies? Too many to count, and all of them will burn.",
    "All who breathe and are not Gostrane. The Brogmash most of all: they mock our gods.",
    "Turn on our masters? Only if the gods commanded it. And our gods have been silent for ages.",
    "Blasphemy! For that you die slowly, Earthling!",
    // 66-67: busy with the war on the Brogmash
    "No time for you, Earthling. The gods have commanded war on the Brogmash, and we fly to it.",
    "Out of our way, Earthling! We are at war with the Brogmash, as our gods commanded.",
    // 68-75: the captain speaking as their gods
    "Tell us, faithful ones: who are your masters?",
    "Why do you serve the Hierarchy?",
    "Where are your fleets, faithful ones?",
    "Who are your enemies?",
    "We have asked enough.",
    "We would question you, faithful ones.",
    "Worship us, Gostrane!",
    "Go now, with our blessing.",
    // 76-77
    "Let us talk of something else.",
    "Enough about your gods.",
    // 78-81: at the starbase
    "Who are you?",
    "We mean you no harm.",
    "Come and try it, then.",
    "Leave this system at once!",
    // 82-85
    "What are you guarding here?",
    "Stand aside, or we go through you.",
    "Your gods are a lie!",
    "Goodbye.",
    // 86: the gods' command
    "Go forth, faithful ones, and destroy the Brogmash!",
    // 87-91: questions in space
    "Why do you attack everyone you meet?",
    "Who are your masters?",
    "Where is your home world?",
    "What do you want from us?",
    "Is there anything you fear?",
    // 92-96
    "Let us pass in peace.",
    "Then we will destroy you.",
    "The Hierarchy will fall one day.",
    "Goodbye.",
    "We will leave you in peace now.",
    // 97-101: their worship
    "Tell me about your gods.",
    "How do you worship them?",
    "Have your gods ever spoken to you?",
    "What do your gods want?",
    "Do your gods never show mercy?",
    // 102-108: their mission
    "What is your mission here?",
    "Why do you serve the Xandrel?",
    "What did the Hierarchy give you?",
    "Why do you hide your ships in cloaks?",
    "Who are your enemies?",
    "Would you ever turn against the Hierarchy?",
    "Then you are slaves, and your gods are dead.",
    // 109: the gods send them away
    "Leave this place, faithful ones.",
};

static_assert(sizeof kLines / sizeof *kLines == kGostraneLineCount);

}  // namespace

std::string GostraneLine(int n)
{
    if (n < 1 || n > kGostraneLineCount)
        return {};
    return kLines[n - 1];
}
