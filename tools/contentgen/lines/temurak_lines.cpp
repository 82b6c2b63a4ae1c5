#include "temurak_lines.h"

namespace {

// Phrase n is kLines[n - 1].
const char* const kLines[] = {
    // 1: the talking pet aboard
    "We sense an evil presence aboard your ship. A mind that bends other minds. You carry a great filth, small one.",
    // 2-5: greetings
    "We are the Temu-Rak. Your kind is impure and must be cleansed. Speak if you wish. It changes nothing.",
    "You again, small one. You cannot run from the cleansing forever.",
    "The Temu-Rak greet you, as fire greets dry grass.",
    "Speak, lesser one. These are the last words you will say.",
    // 6-9: ritual words
    "Each mind that is not Temu-Rak is a chain waiting to be forged.",
    "We remember the chains. We will never wear them again.",
    "Purity is silence. Silence is peace. We bring peace.",
    "The stars will be clean, and empty, and safe.",
    // 10: the guards of the great platform
    "You stand before the Valdecor, the great platform of our fathers. No lesser being may look upon it and live.",
    // 11-14: greetings in the frenzy
    "The cleansing has begun! All lesser life will end. Yours first.",
    "Kill! Cleanse! The time of waiting is over!",
    "Every world will be silent, and every ship will burn. Yours now.",
    "Still alive, small one? That is an error. We correct it.",
    // 15-22: why, in the frenzy
    "Why do you attack us?",
    "Why must you kill everyone?",
    "What have we done to you?",
    "Is there no other way?",
    "Because you live. That is reason enough.",
    "Every mind that is not ours may one day rule ours. So every mind must end.",
    "Nothing. It is not what you have done. It is what you are.",
    "There is no other way. There was never another way. Now die.",
    // 23-30: pleas in the frenzy
    "Please, spare us!",
    "Sparing is weakness. Weakness is chains.",
    "We beg you, let us live.",
    "Your begging is noise. Soon there will be no noise.",
    "Have mercy on us!",
    "Mercy is a word of slaves. We are not slaves.",
    "Is there no mercy in you?",
    "None. We burned our mercy long ago, with our chains.",
    // 31-38: what they are, in the frenzy
    "Who are you?",
    "Where do you come from?",
    "What do you want?",
    "What will you do when everyone is gone?",
    "We are the Temu-Rak, the cleansers. We are the end of every other people.",
    "From a world that was once a prison. We burned the prison. Now we burn everything.",
    "Silence. A galaxy where no other mind can ever rule us.",
    "Then we will rest, at last, among clean and empty stars.",
    // 39-46: why they are hostile
    "Why are you hostile?",
    "We are not hostile. We are thorough.",
    "Why do you hate other species?",
    "Hate? We do not hate. We clean. Does a fire hate the forest?",
    "Why do you fight the Xandrel?",
    "The Xandrel would chain all others and call it safety. Chains break. Only the end of all others is safe.",
    "What do you want from us?",
    "Your end. Nothing more, nothing less.",
    // 47-58: their story
    "Tell me the story of the Temu-Rak.",
    "Hear it, then, small one, and then die knowing. Long ago we were slaves, and our masters lived inside our minds.",
    "Who were your masters?",
    "Beings who spoke in our heads and made us love them. We do not speak their name. We sense their kind still.",
    "How did you break free?",
    "With pain. We learned that pain drowns out their voice. We burned ourselves free, and then we burned them.",
    "Why did you part from the Xandrel?",
    "The Xandrel chose to enslave the others, so that none could enslave us again. We chose a cleaner way.",
    "Why cleanse every other species?",
    "Any mind may learn to bend ours. A dead mind bends nothing. That is all the wisdom there is.",
    "Enough of the story.",
    "Then the story ends, and so do you.",
    // 59-64: what they are
    "What are you?",
    "We are the Temu-Rak, who were slaves and will never be slaves again. That is all you need to know.",
    "Where is your home?",
    "Where our fleets are. The stars are our home, once they are clean.",
    "Is there nothing more you will say?",
    "Nothing more. Words are over. Now comes the cleansing.",
    // 65-72: pleas
    "We don't want to fight you.",
    "What you want does not matter. It never did.",
    "Please, let us go in peace.",
    "There will be peace. After you.",
    "We could be allies.",
    "Allies are minds that live beside ours. We allow none.",
    "Please, think again!",
    "We have thought for ten thousand years. The thinking is finished.",
    // 73-74: farewell
    "Goodbye.",
    "There is no goodbye. There is only the cleansing.",
    // 75: all others gone
    "It is done. All other life is cleansed. You alone are left, small one, and you are nothing. Go, and be alone.",
    // 76: the end of the game
    "So the small one won. Remember us, when the dark is quiet. We made it quiet once.",
};

static_assert(sizeof kLines / sizeof *kLines == kTemurakLineCount);

}  // namespace

std::string TemurakLine(int n)
{
    if (n < 1 || n > kTemurakLineCount)
        return {};
    return kLines[n - 1];
}
