/*
 * Keeps the whole text of the Dravvi talk in one fixed table and hands out a phrase by its number.
 * The words of the Dravvi and the captain's words to them share a single numbering, and nothing
 * here decides which phrase is said at which moment: a caller asks DravviLine for a number and
 * gets the words back. A check made while compiling ties the table to the count published in the
 * header, so a forgotten phrase stops the build instead of surfacing later as a gap in the talk.
 * Nothing changes at run time, so calls may come in any order.
 */
#include "dravvi_lines.h"

#include "line_table.h"

namespace {

// The number in a row is what callers ask by, so rewording a row leaves the lookup alone, while
// squeezing one into the middle shifts the later numbers and puts wrong words in someone's mouth.
// A question is often followed by its answer, as 111 by 112, but variants of one question stand
// together first: 124 to 126 ask where the fleet went, 127 to 129 answer while it is away, 130 and
// 131 once it is home. Of the four reasons in 36 to 43, the first two turn the fleet back and the
// last two do not.
constexpr linetable::Line kLines[] = {
    // 1: the gift at their home world
    {1, "We have kept a gift for you, traveller: a clear spindle. We dreamed you would come for it. Take it, it is yours."},
    // 2-6: dreams no one asks about
    {2, "We dreamed of a ship of yours once. It was blue, and it sang. Was that you?"},
    {3, "Hush. Listen. Do you hear the stars turning? No? Pity."},
    {4, "Every ship that passes leaves a ripple in our dreams. Yours leaves a big one."},
    {5, "We have been many things in our lives: a sailor, a singer, a very small fish."},
    {6, "Ah. We had a dream about this moment. In the dream you said something clever."},
    // 7-10: meeting them in space
    {7, "Greetings, strange ship. We are the Dravvi. We felt you coming three days ago, in a dream of cold metal."},
    {8, "You cross our path once more. The wheel turns, and brings you back. Speak, traveller."},
    {9, "Ah, the ship from our dream again. We are still the Dravvi, and you are still welcome to speak."},
    {10, "Again you find us! Come to our home world some day. We have marked its place on your charts with a thought."},
    // 11-18: meeting them in space as friends
    {11, "Friend! Our dream told us you were near. How good to see you."},
    {12, "Our friend from the dream! The stars feel warmer when you pass."},
    {13, "Welcome, traveller. We were just talking about you, in our sleep."},
    {14, "Friend of the Dravvi! What brings you into our dreams today?"},
    {15, "Hello again, friend. You look tired. Have you been dying? We recommend it, now and then."},
    {16, "Ah, our ally! We knew it was you by the way space wrinkles around your ship."},
    {17, "Greetings, friend. May your next life be as kind to you as this one."},
    {18, "The friend returns, as the wheel said you would. Speak!"},
    // 19-22: visitors at their home world
    {19, "Welcome to our home world, traveller. We dreamed of your visit. Mostly it went well."},
    {20, "You come to our world again. Be at peace here; no one dies on this world without being born again."},
    {21, "Our world is glad of you, traveller. Speak, and we will listen with all three eyes."},
    {22, "Back again? Our world seems to pull at you as it pulls at us."},
    // 23-30: friends at their home world
    {23, "Friend! Welcome home. Well, to our home, which is a little bit yours now."},
    {24, "Our friend comes home to us again. The gardens have grown since you left."},
    {25, "Welcome, friend. The elders dreamed of you last night. You were very tall."},
    {26, "Ah, friend! Sit, rest. Our world is yours to visit whenever the wheel turns this way."},
    {27, "The friend of the Dravvi returns! We saved you a place in our dreams."},
    {28, "Welcome back, friend. Every visit makes the next one easier to foresee."},
    {29, "Friend! We knew you would come today. We dreamed it twice, to be sure."},
    {30, "Welcome, old friend. Speak freely; here you are among your own."},
    // 31: asked of them in space
    {31, "Tell me about yourselves."},
    // 32-35: thoughts no one asks for
    {32, "We are never alone. Our past lives keep us company, and they talk a great deal."},
    {33, "Some day every people will dream as we do. Then there will be fewer wars, and more naps."},
    {34, "Our elders say the void is a great sleeper. We are only its dreams."},
    {35, "Do not worry about us. We have died before, and it was not so bad."},
    // 36-43: reasons put to their fleet on the move
    {36, "If you join the Corvath, the Dravvi will be no more."},
    {37, "No more? We... had not dreamed that far. You are right, traveller. We turn back. We go home."},
    {38, "The Corvath fight a war. They want soldiers, not kin."},
    {39, "Soldiers? We had forgotten the sword, and it had not forgotten us. You are right. We go home."},
    {40, "The road to the Corvath is long and dangerous."},
    {41, "All roads are long, traveller, and all of them are dangerous. We go on."},
    {42, "Will you not stay, for the sake of your friends?"},
    {43, "You are kind. But the dream calls louder than a friend. We go on."},
    // 44: a warning from their dreams
    {44, "Wait, traveller! We had a dark dream: the Temu-Rak will win their war, and then they will turn on every living thing."},
    // 45-48: after a fight
    {45, "You again. You fought us. We died, and it hurt, and we have not forgotten."},
    {46, "The ship that killed us. We remember you from our last life."},
    {47, "We dreamed you would come back with your guns. Have you?"},
    {48, "You! Speak, if you must. We listen with one eye only."},
    // 49-52: enemies for good
    {49, "No more words between us. Only fire."},
    {50, "We told you: never again. Now we fight."},
    {51, "You insulted our dream. We will shout at you until we win!"},
    {52, "We have dreamed your death many times. Today we make it true."},
    // 53-60: their fleet on the move
    {53, "We cannot stop, traveller. We fly to the Corvath, who call to us in our dreams."},
    {54, "Out of our way, please. The Corvath are calling, and we are late."},
    {55, "We fly home. Not our home world: our oldest home, among the Corvath."},
    {56, "Still on our way. The dream grows louder with every star we pass."},
    {57, "Traveller, we are in a hurry. The Corvath call, and we must answer."},
    {58, "You again? The road is long, and you keep appearing on it."},
    {59, "We fly on. If you have words for us, say them quickly."},
    {60, "The dream still calls. We still follow. Do you still talk?"},
    // 61-64: after a fight
    {61, "Then fight us again, if that is what you want!"},
    {62, "So be it. We will meet again in our next life, and we will remember."},
    {63, "Why are you so angry with us?"},
    {64, "You fought us, and some of us died. We will be born again, but the spirit remembers the pain."},
    // 65-66: more of their musings
    {65, "Trust is a plant with deep roots. It grows back, but slowly."},
    {66, "One day we will forget this. That day is not today."},
    // 67-70
    {67, "Tell me about your history."},
    {68, "Can we start over?"},
    {69, "Perhaps. Trust that has burned grows back slowly, like a forest."},
    {70, "We are sorry. Let us be friends."},
    // 71-75
    {71, "Then be welcome again, traveller. What was burned will grow back. We forgive you."},
    {72, "Our ships will greet yours as friends from now on. Go well."},
    {73, "Our world is your home now as well. Come whenever you like; the elders will always dream of you."},
    {74, "Farewell."},
    {75, "Go, then. We will not stop you. We will not wave, either."},
    // 76-85: their home world
    {76, "Tell me about your world."},
    {77, "Our world is a garden of dreams. We sleep much, we sing more, and we die only a little."},
    {78, "What do you dream of?"},
    {79, "Of what will be. Of ships, of wars, of you. Mostly of soup, to tell the truth."},
    {80, "Do you have enemies?"},
    {81, "Everyone has enemies, traveller. Ours are the Gostrane, who hate us for being gentle."},
    {82, "You are a silly, useless people."},
    {83, "Silly? Useless? You have spat on our dream. Never come back. Never!"},
    {84, "Let us talk of other things."},
    {85, "Of course. What else is on your mind?"},
    // 86-95: an alliance
    {86, "Will you join our alliance?"},
    {87, "An alliance? We have dreamed of it. But tell us: what would we give, and what would we get?"},
    {88, "Your ships would fight beside ours."},
    {89, "Beside you? Yes... yes, that feels right. We saw it in a dream."},
    {90, "Together we will free the stars."},
    {91, "Free stars! We like the sound of that. Our elders like it too."},
    {92, "What can your ships do?"},
    {93, "Our Fury ships fire three ways at once and shout for strength. And when one dies, it may rise again."},
    {94, "Why should you trust me?"},
    {95, "Because we dreamed of you long before you came, and in every dream you kept your word."},
    // 96-101: the Gostrane
    {96, "Why do the Gostrane hunt you?"},
    {97, "Because we are gentle, and gentleness offends their gods. They hunt us for sport and call it prayer."},
    {98, "Why don't you fight back?"},
    {99, "We do, and we die, and we are born again. But it is tiring, and they never tire."},
    {100, "How could the Gostrane be stopped?"},
    {101, "They obey nothing but the voices of their gods. If their gods spoke to them, they would go wherever they were told."},
    // 102-106: the great war
    {102, "Tell me of the war."},
    {103, "The Xandrel and the Temu-Rak are one people split in two. The Xandrel enslave; the Temu-Rak cleanse. Now they fight over it."},
    {104, "The Temu-Rak are winning, we feel it. Each month more Xandrel ships fall silent."},
    {105, "When the war ends, the winner will turn to the rest of us. If it is the Temu-Rak, there will be no rest of us."},
    {106, "That is all we know of the war. The rest is a dream we would rather not have."},
    // 107-110
    {107, "I will deal with the Gostrane."},
    {108, "We dreamed you would say that. Go gently, traveller. They will not."},
    {109, "Let us speak of something else."},
    {110, "Gladly. The Gostrane are not a happy subject."},
    // 111-122: their history
    {111, "Where did the Dravvi come from?"},
    {112, "Long ago we were one people with the Corvath. We chose the inner road; they chose the sword."},
    {113, "Why did you part from the Corvath?"},
    {114, "They wanted to rule the stars. We wanted to understand them. It was a very long argument."},
    {115, "What do you believe?"},
    {116, "That every life is one turn of a great wheel, and each turn teaches a little more."},
    {117, "So you are really born again?"},
    {118, "Of course. You are not? How sad. How very short your lives must feel."},
    {119, "Why do your ships shout in battle?"},
    {120, "Insults give us strength! The ruder the shout, the stronger the ship. Our best captains are very rude."},
    {121, "That is enough history."},
    {122, "As you wish. History will wait; it is good at that."},
    // 123
    {123, "Our history is long, traveller, and we remember all of it, since we were there."},
    // 124-137: their fleet on the move
    {124, "Where has your fleet gone?"},
    {125, "Your fleet is gone again?"},
    {126, "Your fleet has left once more?"},
    {127, "Our fleet flies to the Corvath. A dream calls us back to our oldest kin."},
    {128, "They have gone to the Corvath again. The dream will not let us rest."},
    {129, "The call of the Corvath grows stronger. More of us go every day."},
    {130, "Our fleet? It has come home. The dream turned over in its sleep."},
    {131, "They came back again. We are a restless people, traveller."},
    {132, "Aren't you worried about the ones who left?"},
    {133, "Have you heard from your fleet?"},
    {134, "Are you still worried for your fleet?"},
    {135, "Worried? A little. Our dreams of them grow faint, like voices in another room."},
    {136, "Nothing. No dreams of them at all. That has never happened before."},
    {137, "We fear they will not come back as Dravvi. Perhaps not at all."},
    // 138-147: in space
    {138, "Where do the Dravvi live?"},
    {139, "Our home world is not far. Look on your charts; we have put its place into your mind."},
    {140, "How would I find your home world?"},
    {141, "Follow your dreams, traveller. Or follow the mark we left on your star chart; that is faster."},
    {142, "What are you doing out here?"},
    {143, "We fly where our dreams send us. Today they sent us here, to meet you."},
    {144, "You are in my way. Move, or be destroyed."},
    {145, "Destroyed? How rude. Very well: we will shout at you, and then we will see."},
    {146, "Goodbye."},
    {147, "Goodbye, traveller. May your road be short and your dreams long."},
    // 148-149: friends at home, ships to give
    {148, "Friend! New ships are ready for you. Take them, and bring them back alive if you can."},
    {149, "We have ships for you, friend, but your fleet has no room for them. Come back when it does."},
    // 150-153
    {150, "Farewell, friends."},
    {151, "Farewell, friend! We will dream of you until we meet again."},
    {152, "Goodbye, Dravvi."},
    {153, "Goodbye, traveller. Our world will be here, dreaming, when you return."},
    // 154-156: an alliance sealed
    {154, "Then it is settled: the Dravvi are your friends, in this life and the next."},
    {155, "We would give you ships, but your fleet has no room for them. Come back when it does."},
    {156, "Take these ships as the first gift of our friendship. Their captains are eager, and very rude."},
    // 157-158
    {157, "Farewell, then."},
    {158, "Farewell, traveller. Perhaps we meet again in another life."},
    // 159-160
    {159, "Who are your neighbours?"},
    {160, "Our nearest neighbours are the Gostrane, who worship pain. For many years they have hunted our ships for sport."},
    // 161-170: news from friends
    {161, "What news, friends?"},
    {162, "News? Yes! Come to our home world, friend. New ships are waiting for you there."},
    {163, "We are the Dravvi. We live, we die, we are born again. Each life we learn a little more."},
    {164, "Our ships are small, but our spirits are loud. When we shout in battle, the void answers with strength."},
    {165, "The Harnask trade in anything, even living crew. Be careful what you sell them."},
    {166, "Far out in the dark, the Omberlux send probes that copy themselves. They mean no harm, but they do harm."},
    {167, "The Kessik are clever and proud, and they keep their secrets behind many doors. Knock politely."},
    {168, "We dream of things before they happen. Not always the right things, but often."},
    {169, "The Corvath are our kin from long ago. They chose the sword; we chose the dream."},
    {170, "We have no more news, friend. Even dreamers run out of dreams sometimes."},
    // 171-179: fortunes
    {171, "Tell me my fortune."},
    {172, "Your fortune? You will travel far, meet many strange faces, and be shot at by most of them."},
    {173, "We see a bright light in your future. It may be a star. It may be an explosion. Stay alert."},
    {174, "You will find something lost long ago, and it will find you in return."},
    {175, "A friend will betray you, and an enemy will save you. Do not ask which; we do not know."},
    {176, "Your ship will be made new again by old hands. Strange, but true."},
    {177, "We see you at the end of a very long road, facing a very large machine. Bring friends."},
    {178, "The stars will be free, if you are brave and a little lucky. Mostly lucky."},
    {179, "No more fortunes today, friend. The future is shy when it is watched too long."},
    // 180: the end of the game
    {180, "We dreamed of this day: the stars free, and you among them. Farewell, traveller, until our next lives."},
};

// Evaluated by the compiler, which is why kLines has to be constexpr and not merely const. The
// count lives in the header, where callers can see it, so the table and the count must change
// together: a phrase 181 needs a new last row here, 181 in kDravviLineCount and a new upper end in
// the range noted at the declaration. If the count alone is raised to 181, no row answers to that
// number and the build stops at this line.
static_assert(linetable::Complete(kLines, kDravviLineCount), "every phrase, in order");

}  // namespace

// n counts from 1 like the row numbers, so 1 is the gift and 180 the last farewell. A loop over
// the talk has to run from 1 to kDravviLineCount inclusive; running from 0 to 179 would ask for a
// phrase 0 that no row has and leave the farewell out. The text comes back as a std::string by
// value, so the caller owns it and may change it without touching the table. Unlike
// CorvathRebelLine and GanzLine, this function has no nullptr to signal an unknown number, so the
// caller must keep n in range.
std::string DravviLine(int n)
{
    // The number is passed on as it came, with no shift and no range test. Asking for 37 means the
    // row marked 37, although that row sits at index 36 of the array, so a caller must not
    // subtract 1 beforehand. Whatever happens to a number outside the table is settled inside
    // linetable::Text. GostraneLine goes through the same call, so a change to Text reaches both
    // talks.
    return linetable::Text(kLines, n);
}
