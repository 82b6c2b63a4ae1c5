#include "dravvi_lines.h"

namespace {

// Phrase n is kLines[n - 1].
const char* const kLines[] = {
    // 1: the gift at their home world
    "We have kept a gift for you, traveller: a clear spindle. We dreamed you would come for it. Take it, it is yours.",
    // 2-6: dreams no one asks about
    "We dreamed of a ship of yours once. It was blue, and it sang. Was that you?",
    "Hush. Listen. Do you hear the stars turning? No? Pity.",
    "Every ship that passes leaves a ripple in our dreams. Yours leaves a big one.",
    "We have been many things in our lives: a sailor, a singer, a very small fish.",
    "Ah. We had a dream about this moment. In the dream you said something clever.",
    // 7-10: meeting them in space
    "Greetings, strange ship. We are the Dravvi. We felt you coming three days ago, in a dream of cold metal.",
    "You cross our path once more. The wheel turns, and brings you back. Speak, traveller.",
    "Ah, the ship from our dream again. We are still the Dravvi, and you are still welcome to speak.",
    "Again you find us! Come to our home world some day. We have marked its place on your charts with a thought.",
    // 11-18: meeting them in space as friends
    "Friend! Our dream told us you were near. How good to see you.",
    "Our friend from the dream! The stars feel warmer when you pass.",
    "Welcome, traveller. We were just talking about you, in our sleep.",
    "Friend of the Dravvi! What brings you into our dreams today?",
    "Hello again, friend. You look tired. Have you been dying? We recommend it, now and then.",
    "Ah, our ally! We knew it was you by the way space wrinkles around your ship.",
    "Greetings, friend. May your next life be as kind to you as this one.",
    "The friend returns, as the wheel said you would. Speak!",
    // 19-22: visitors at their home world
    "Welcome to our home world, traveller. We dreamed of your visit. Mostly it went well.",
    "You come to our world again. Be at peace here; no one dies on this world without being born again.",
    "Our world is glad of you, traveller. Speak, and we will listen with all three eyes.",
    "Back again? Our world seems to pull at you as it pulls at us.",
    // 23-30: friends at their home world
    "Friend! Welcome home. Well, to our home, which is a little bit yours now.",
    "Our friend comes home to us again. The gardens have grown since you left.",
    "Welcome, friend. The elders dreamed of you last night. You were very tall.",
    "Ah, friend! Sit, rest. Our world is yours to visit whenever the wheel turns this way.",
    "The friend of the Dravvi returns! We saved you a place in our dreams.",
    "Welcome back, friend. Every visit makes the next one easier to foresee.",
    "Friend! We knew you would come today. We dreamed it twice, to be sure.",
    "Welcome, old friend. Speak freely; here you are among your own.",
    // 31: asked of them in space
    "Tell me about yourselves.",
    // 32-35: thoughts no one asks for
    "We are never alone. Our past lives keep us company, and they talk a great deal.",
    "Some day every people will dream as we do. Then there will be fewer wars, and more naps.",
    "Our elders say the void is a great sleeper. We are only its dreams.",
    "Do not worry about us. We have died before, and it was not so bad.",
    // 36-43: reasons put to their fleet on the move
    "If you join the Corvath, the Dravvi will be no more.",
    "No more? We... had not dreamed that far. You are right, traveller. We turn back. We go home.",
    "The Corvath fight a war. They want soldiers, not kin.",
    "Soldiers? We had forgotten the sword, and it had not forgotten us. You are right. We go home.",
    "The road to the Corvath is long and dangerous.",
    "All roads are long, traveller, and all of them are dangerous. We go on.",
    "Will you not stay, for the sake of your friends?",
    "You are kind. But the dream calls louder than a friend. We go on.",
    // 44: a warning from their dreams
    "Wait, traveller! We had a dark dream: the Temu-Rak will win their war, and then they will turn on every living thing.",
    // 45-48: after a fight
    "You again. You fought us. We died, and it hurt, and we have not forgotten.",
    "The ship that killed us. We remember you from our last life.",
    "We dreamed you would come back with your guns. Have you?",
    "You! Speak, if you must. We listen with one eye only.",
    // 49-52: enemies for good
    "No more words between us. Only fire.",
    "We told you: never again. Now we fight.",
    "You insulted our dream. We will shout at you until we win!",
    "We have dreamed your death many times. Today we make it true.",
    // 53-60: their fleet on the move
    "We cannot stop, traveller. We fly to the Corvath, who call to us in our dreams.",
    "Out of our way, please. The Corvath are calling, and we are late.",
    "We fly home. Not our home world: our oldest home, among the Corvath.",
    "Still on our way. The dream grows louder with every star we pass.",
    "Traveller, we are in a hurry. The Corvath call, and we must answer.",
    "You again? The road is long, and you keep appearing on it.",
    "We fly on. If you have words for us, say them quickly.",
    "The dream still calls. We still follow. Do you still talk?",
    // 61-64: after a fight
    "Then fight us again, if that is what you want!",
    "So be it. We will meet again in our next life, and we will remember.",
    "Why are you so angry with us?",
    "You fought us, and some of us died. We will be born again, but the spirit remembers the pain.",
    // 65-66: more of their musings
    "Trust is a plant with deep roots. It grows back, but slowly.",
    "One day we will forget this. That day is not today.",
    // 67-70
    "Tell me about your history.",
    "Can we start over?",
    "Perhaps. Trust that has burned grows back slowly, like a forest.",
    "We are sorry. Let us be friends.",
    // 71-75
    "Then be welcome again, traveller. What was burned will grow back. We forgive you.",
    "Our ships will greet yours as friends from now on. Go well.",
    "Our world is your home now as well. Come whenever you like; the elders will always dream of you.",
    "Farewell.",
    "Go, then. We will not stop you. We will not wave, either.",
    // 76-85: their home world
    "Tell me about your world.",
    "Our world is a garden of dreams. We sleep much, we sing more, and we die only a little.",
    "What do you dream of?",
    "Of what will be. Of ships, of wars, of you. Mostly of soup, to tell the truth.",
    "Do you have enemies?",
    "Everyone has enemies, traveller. Ours are the Gostrane, who hate us for being gentle.",
    "You are a silly, useless people.",
    "Silly? Useless? You have spat on our dream. Never come back. Never!",
    "Let us talk of other things.",
    "Of course. What else is on your mind?",
    // 86-95: an alliance
    "Will you join our alliance?",
    "An alliance? We have dreamed of it. But tell us: what would we give, and what would we get?",
    "Your ships would fight beside ours.",
    "Beside you? Yes... yes, that feels right. We saw it in a dream.",
    "Together we will free the stars.",
    "Free stars! We like the sound of that. Our elders like it too.",
    "What can your ships do?",
    "Our Fury ships fire three ways at once and shout for strength. And when one dies, it may rise again.",
    "Why should you trust me?",
    "Because we dreamed of you long before you came, and in every dream you kept your word.",
    // 96-101: the Gostrane
    "Why do the Gostrane hunt you?",
    "Because we are gentle, and gentleness offends their gods. They hunt us for sport and call it prayer.",
    "Why don't you fight back?",
    "We do, and we die, and we are born again. But it is tiring, and they never tire.",
    "How could the Gostrane be stopped?",
    "They obey nothing but the voices of their gods. If their gods spoke to them, they would go wherever they were told.",
    // 102-106: the great war
    "Tell me of the war.",
    "The Xandrel and the Temu-Rak are one people split in two. The Xandrel enslave; the Temu-Rak cleanse. Now they fight over it.",
    "The Temu-Rak are winning, we feel it. Each month more Xandrel ships fall silent.",
    "When the war ends, the winner will turn to the rest of us. If it is the Temu-Rak, there will be no rest of us.",
    "That is all we know of the war. The rest is a dream we would rather not have.",
    // 107-110
    "I will deal with the Gostrane.",
    "We dreamed you would say that. Go gently, traveller. They will not.",
    "Let us speak of something else.",
    "Gladly. The Gostrane are not a happy subject.",
    // 111-122: their history
    "Where did the Dravvi come from?",
    "Long ago we were one people with the Corvath. We chose the inner road; they chose the sword.",
    "Why did you part from the Corvath?",
    "They wanted to rule the stars. We wanted to understand them. It was a very long argument.",
    "What do you believe?",
    "That every life is one turn of a great wheel, and each turn teaches a little more.",
    "So you are really born again?",
    "Of course. You are not? How sad. How very short your lives must feel.",
    "Why do your ships shout in battle?",
    "Insults give us strength! The ruder the shout, the stronger the ship. Our best captains are very rude.",
    "That is enough history.",
    "As you wish. History will wait; it is good at that.",
    // 123
    "Our history is long, traveller, and we remember all of it, since we were there. What do you want to know?",
    // 124-137: their fleet on the move
    "Where has your fleet gone?",
    "Your fleet is gone again?",
    "Your fleet has left once more?",
    "Our fleet flies to the Corvath. A dream calls us back to our oldest kin.",
    "They have gone to the Corvath again. The dream will not let us rest.",
    "The call of the Corvath grows stronger. More of us go every day.",
    "Our fleet? It has come home. The dream turned over in its sleep.",
    "They came back again. We are a restless people, traveller.",
    "Aren't you worried about the ones who left?",
    "Have you heard from your fleet?",
    "Are you still worried for your fleet?",
    "Worried? A little. Our dreams of them grow faint, like voices in another room.",
    "Nothing. No dreams of them at all. That has never happened before.",
    "We fear they will not come back as Dravvi. Perhaps not at all.",
    // 138-147: in space
    "Where do the Dravvi live?",
    "Our home world is not far. Look on your charts; we have put its place into your mind.",
    "How would I find your home world?",
    "Follow your dreams, traveller. Or follow the mark we left on your star chart; that is faster.",
    "What are you doing out here?",
    "We fly where our dreams send us. Today they sent us here, to meet you.",
    "You are in my way. Move, or be destroyed.",
    "Destroyed? How rude. Very well: we will shout at you, and then we will see.",
    "Goodbye.",
    "Goodbye, traveller. May your road be short and your dreams long.",
    // 148-149: friends at home, ships to give
    "Friend! New ships are ready for you. Take them, and bring them back alive if you can.",
    "We have ships for you, friend, but your fleet has no room for them. Come back when it does.",
    // 150-153
    "Farewell, friends.",
    "Farewell, friend! We will dream of you until we meet again.",
    "Goodbye, Dravvi.",
    "Goodbye, traveller. Our world will be here, dreaming, when you return.",
    // 154-156: an alliance sealed
    "Then it is settled: the Dravvi are your friends, in this life and the next.",
    "We would give you ships, but your fleet has no room for them. Come back when it does.",
    "Take these ships as the first gift of our friendship. Their captains are eager, and very rude.",
    // 157-158
    "Farewell, then.",
    "Farewell, traveller. Perhaps we meet again in another life.",
    // 159-160
    "Who are your neighbours?",
    "Our nearest neighbours are the Gostrane, who worship pain. For many years they have hunted our ships for sport.",
    // 161-170: news from friends
    "What news, friends?",
    "News? Yes! Come to our home world, friend. New ships are waiting for you there.",
    "We are the Dravvi. We live, we die, we are born again. Each life we learn a little more.",
    "Our ships are small, but our spirits are loud. When we shout in battle, the void answers with strength.",
    "The Harnask trade in anything, even living crew. Be careful what you sell them.",
    "Far out in the dark, the Omberlux send probes that copy themselves. They mean no harm, but they do harm.",
    "The Kessik are clever and proud, and they keep their secrets behind many doors. Knock politely.",
    "We dream of things before they happen. Not always the right things, but often.",
    "The Corvath are our kin from long ago. They chose the sword; we chose the dream.",
    "We have no more news, friend. Even dreamers run out of dreams sometimes.",
    // 171-179: fortunes
    "Tell me my fortune.",
    "Your fortune? You will travel far, meet many strange faces, and be shot at by most of them.",
    "We see a bright light in your future. It may be a star. It may be an explosion. Stay alert.",
    "You will find something lost long ago, and it will find you in return.",
    "A friend will betray you, and an enemy will save you. Do not ask which; we do not know.",
    "Your ship will be made new again by old hands. Strange, but true.",
    "We see you at the end of a very long road, facing a very large machine. Bring friends.",
    "The stars will be free, if you are brave and a little lucky. Mostly lucky.",
    "No more fortunes today, friend. The future is shy when it is watched too long.",
    // 180: the end of the game
    "We dreamed of this day: the stars free, and you among them. Farewell, traveller, until our next lives.",
};

static_assert(sizeof kLines / sizeof *kLines == kDravviLineCount);

}  // namespace

std::string DravviLine(int n)
{
    if (n < 1 || n > kDravviLineCount)
        return {};
    return kLines[n - 1];
}
