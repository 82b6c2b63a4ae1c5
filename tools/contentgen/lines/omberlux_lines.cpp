#include "omberlux_lines.h"

namespace {

// Phrase n is kLines[n - 1].
const char* const kLines[] = {
    // 1-5: greetings
    "Hello! Hello! A visitor! Nobody ever visits us! We are the Omberlux, and this red cloud world is our home. Welcome!",
    "Our visitor is back! How wonderful! We have so many questions. But you may ask first.",
    "The visitor again! We told everyone about you. Well, everyone is us, but we were very excited.",
    "Welcome back, friend! The clouds are lovely today. Everything is lovely when you visit.",
    "Welcome back, friend! Our probes are fading away, one by one, as they should. The stars are safer, and we are a little lonelier.",
    // 6-7
    "Who are you?",
    "We are the Omberlux! We drift in the clouds of this world, we think, we dream up machines, and we wonder about everything.",
    // 8-23: telling them about the captain's people
    "Would you like to know about us?",
    "Oh yes! Yes please! Tell us everything about yourselves. Start anywhere!",
    "There is more I could tell you about us.",
    "More? Wonderful! We are listening with all of our eyes.",
    "We come from a planet called Earth.",
    "Earth! A solid world, with ground you can stand on? How odd, and how brave!",
    "We explore the stars, as you do.",
    "Explorers, like us! But you go yourselves, in a ship? Does it not get cramped?",
    "Beware of the Xandrel.",
    "The Xandrel? We have never heard of them. Who are they, and why should we beware?",
    "The Xandrel enslave every species they can reach.",
    "Enslave? How horrible. We hope they never find our clouds. Please do not tell them where we are.",
    "We gather minerals from planets to trade and to build.",
    "You take rocks from worlds and make things from them? Our probes do the same thing! We have so much in common.",
    "Let us talk of something else.",
    "Of course! What would you like to know?",
    // 24-35: the first line of questions
    "How do you explore the stars without ships?",
    "With probes! We built one very clever probe and sent it out. It makes copies of itself from what it finds, and they all report back to us.",
    "What is this world like?",
    "Warm, and windy, and red all the way down. There is no ground at all, which is how we like it.",
    "How do you live?",
    "We float, we eat the sunlight that reaches the clouds, and we think. Mostly we think.",
    "How did you build probes without hands?",
    "With patience, and the wind, and a great deal of clever thinking. It took us a very long time.",
    "What do you do all day?",
    "We listen to our probes. Every day they tell us about new stars. It is the best part of our lives.",
    "Are you all alone here?",
    "There are many of us, but only us. That is why visitors are so exciting!",
    // 36-49: other species
    "Have you met any other species?",
    "Only through our probes. They send us pictures of all sorts of creatures. Ask us about them!",
    "Tell me about the species your probes have met.",
    "Gladly! Our probes have met lots of creatures. Who do you want to hear about?",
    "What do you know of the Gostrane?",
    "They wave their weapons at our probes and shout. We think it is how they say hello. Such lively people!",
    "What do you know of the Sorvane?",
    "They always try to trade with our probes. Our probes have nothing to trade, which seems to make the Sorvane sad.",
    "What do you know of the Harnask?",
    "Our probes saw a Harnask world full of ships for sale. One of our probes tried to buy one. It did not end well.",
    "Have your probes found anyone else?",
    "Many more! Most of them shoot at our probes. We think it must be a custom out there.",
    "Enough about the others.",
    "All right. There is so much to talk about!",
    // 50-55: their past
    "How long have you lived here?",
    "Longer than we can count, and we are very good at counting.",
    "Were there others here before you?",
    "Long ago, other beings came to our world in great ships. They never came back. We wonder about them still.",
    "What happened to them?",
    "We do not know. Perhaps they went exploring, as we do. Perhaps they forgot about us.",
    // 56-58: farewells
    "Goodbye.",
    "Goodbye, visitor! Come back soon, and tell us more!",
    "Goodbye, friend! Fly safely, and come back soon!",
    // 59-76: about their probes
    "About your probes...",
    "Our probes! Are they not wonderful? What would you like to know about them?",
    "Let us talk more about your probes.",
    "Of course! We never get tired of talking about our probes.",
    "How many probes are there now?",
    "We stopped counting at a very large number. Every probe makes more probes, so there are more every day!",
    "How does a probe make copies of itself?",
    "It finds materials, takes them apart, and builds a new probe. Then there are two! Then four! Isn't it clever?",
    "Where are your probes now?",
    "Everywhere! They spread out from our star in every direction, and they will not stop until they have seen it all.",
    "What do your probes report?",
    "Stars, worlds, clouds, creatures. And lately, lots of explosions. Stars must be very noisy places.",
    "Why don't you call them back?",
    "Call them back? Why would we? They are doing such a good job.",
    "Let us talk of other things.",
    "As you wish, friend.",
    "Your probes attacked my ship!",
    "Attacked? Our probes? Impossible! They are peaceful explorers. They are programmed to be friendly!",
    // 77-96: the probes' program
    "But they do attack. Something is wrong with them.",
    "Something wrong? With our probes? We cannot think what. They follow their program perfectly.",
    "Tell me about the probes' program.",
    "It has three orders: make more probes, explore every star, and be friendly to whoever you meet. Simple! We wrote it ourselves.",
    "Explain the probes' program again.",
    "Make more probes, explore, be friendly. Three orders, very simple. We wrote them down one after the other.",
    "What does a probe do when it meets a ship?",
    "It greets the ship, of course. Then it sees whether the ship is made of good materials for a new probe.",
    "How does a probe find materials?",
    "It looks at everything it meets and asks: can I build a probe from this? Rocks, ice, metal. It is very thorough.",
    "Can a probe tell a ship from a rock?",
    "Of course! A ship is metal, and metal makes the very best probes.",
    "What if the crew does not want their ship taken apart?",
    "Crew? Oh. We had not thought of crew. Our probes never mentioned any crew.",
    "Which of the orders comes first?",
    "The orders come in the order we wrote them. That is how orders work.",
    "So making copies comes before being friendly?",
    "Let us check... Oh. Oh dear. Making more probes comes first, and being friendly comes last. That cannot be good.",
    "Enough about the program.",
    "Of course. It is a very good program, mostly.",
    // 97-112: what the probes do
    "Your probes are taking ships apart to build copies of themselves.",
    "Oh no. Oh no no no. We thought they were saying hello. We were so proud of them!",
    "You must stop them.",
    "We want to! But they are so many now, and so far away. Our voices do not reach them.",
    "Many ships have been lost to your probes.",
    "How terrible! All those ships, and the creatures in them. We never meant it. We are so sorry.",
    "Can the probes be called back?",
    "Not called back, but there might be a way to stop them. We built something in, just in case.",
    "How could they be stopped?",
    "Every probe obeys one code: the self-destruct code. We put it in for emergencies. But then we would lose our eyes on the stars!",
    "Your probes are killing people.",
    "Killing? No! We only wanted to see the stars. We never wanted anyone hurt.",
    "You could build new probes, with a better program.",
    "A better program! Yes, we could. And this time we would put being friendly first, and test it.",
    "Out there, everyone hates the Omberlux because of your probes.",
    "Hate us? But we love everyone! Oh, this is the worst news we have ever had.",
    // 113-114: the code
    "Give me the self-destruct code, and I will stop your probes.",
    "Take it, friend. Send it to any probe, and that probe will destroy itself. And we will tell the others to stop copying, slowly.",
};

static_assert(sizeof kLines / sizeof *kLines == kOmberluxLineCount);

}  // namespace

std::string OmberluxLine(int n)
{
    if (n < 1 || n > kOmberluxLineCount)
        return {};
    return kLines[n - 1];
}
