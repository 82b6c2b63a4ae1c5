/*
 * Supplies the words of the Omberlux conversation by phrase number, each time as a fresh string.
 * The texts are constants in one table, ordered by number; a request passes to the shared lookup,
 * which finds the entry by binary search and copies its words out. A number without an entry gives
 * an empty string, so no null pointer reaches the caller. The table is checked at compile time
 * both for order and against kOmberluxLineCount, so table and count must be changed together. No
 * state is kept between calls, and phrases may be asked for in any order.
 */
#include "omberlux_lines.h"

#include "line_table.h"

namespace {

// Some answers lean on the words of others. 80 and 82 name copying first and friendliness last,
// and 94 turns on exactly that order, so rearranging them would leave 91 to 94 without sense. 106
// describes one self-destruct code that every probe obeys, and 114 hands it over on those terms; 5
// speaks of the probes fading one by one, in line with the slow end 114 promises. The number
// ranges in the headings are plain comments that nothing checks, so a phrase added or moved means
// correcting them by hand. A phrase 115 would go last and need the count raised to 115.
constexpr linetable::Line kLines[] = {
    // 1-5: greetings
    {1, "Hello! Hello! A visitor! Nobody ever visits us! We are the Omberlux, and this red cloud world is our home. Welcome!"},
    {2, "Our visitor is back! How wonderful! We have so many questions. But you may ask first."},
    {3, "The visitor again! We told everyone about you. Well, everyone is us, but we were very excited."},
    {4, "Welcome back, friend! The clouds are lovely today. Everything is lovely when you visit."},
    {5, "Welcome back, friend! Our probes are fading away, one by one, as they should. The stars are safer, and we are a little lonelier."},
    // 6-7
    {6, "Who are you?"},
    {7, "We are the Omberlux! We drift in the clouds of this world, we think, we dream up machines, and we wonder about everything."},
    // 8-23: telling them about the captain's people
    {8, "Would you like to know about us?"},
    {9, "Oh yes! Yes please! Tell us everything about yourselves. Start anywhere!"},
    {10, "There is more I could tell you about us."},
    {11, "More? Wonderful! We are listening with all of our eyes."},
    {12, "We come from a planet called Earth."},
    {13, "Earth! A solid world, with ground you can stand on? How odd, and how brave!"},
    {14, "We explore the stars, as you do."},
    {15, "Explorers, like us! But you go yourselves, in a ship? Does it not get cramped?"},
    {16, "Beware of the Xandrel."},
    {17, "The Xandrel? We have never heard of them. Who are they, and why should we beware?"},
    {18, "The Xandrel enslave every species they can reach."},
    {19, "Enslave? How horrible. We hope they never find our clouds. Please do not tell them where we are."},
    {20, "We gather minerals from planets to trade and to build."},
    {21, "You take rocks from worlds and make things from them? Our probes do the same thing! We have so much in common."},
    {22, "Let us talk of something else."},
    {23, "Of course! What would you like to know?"},
    // 24-35: the first line of questions
    {24, "How do you explore the stars without ships?"},
    {25, "With probes! We built one very clever probe and sent it out. It makes copies of itself from what it finds, and they all report back to us."},
    {26, "What is this world like?"},
    {27, "Warm, and windy, and red all the way down. There is no ground at all, which is how we like it."},
    {28, "How do you live?"},
    {29, "We float, we eat the sunlight that reaches the clouds, and we think. Mostly we think."},
    {30, "How did you build probes without hands?"},
    {31, "With patience, and the wind, and a great deal of clever thinking. It took us a very long time."},
    {32, "What do you do all day?"},
    {33, "We listen to our probes. Every day they tell us about new stars. It is the best part of our lives."},
    {34, "Are you all alone here?"},
    {35, "There are many of us, but only us. That is why visitors are so exciting!"},
    // 36-49: other species
    {36, "Have you met any other species?"},
    {37, "Only through our probes. They send us pictures of all sorts of creatures. Ask us about them!"},
    {38, "Tell me about the species your probes have met."},
    {39, "Gladly! Our probes have met lots of creatures. Who do you want to hear about?"},
    {40, "What do you know of the Gostrane?"},
    {41, "They wave their weapons at our probes and shout. We think it is how they say hello. Such lively people!"},
    {42, "What do you know of the Sorvane?"},
    {43, "They always try to trade with our probes. Our probes have nothing to trade, which seems to make the Sorvane sad."},
    {44, "What do you know of the Harnask?"},
    {45, "Our probes saw a Harnask world full of ships for sale. One of our probes tried to buy one. It did not end well."},
    {46, "Have your probes found anyone else?"},
    {47, "Many more! Most of them shoot at our probes. We think it must be a custom out there."},
    {48, "Enough about the others."},
    {49, "All right. There is so much to talk about!"},
    // 50-55: their past
    {50, "How long have you lived here?"},
    {51, "Longer than we can count, and we are very good at counting."},
    {52, "Were there others here before you?"},
    {53, "Long ago, other beings came to our world in great ships. They never came back. We wonder about them still."},
    {54, "What happened to them?"},
    {55, "We do not know. Perhaps they went exploring, as we do. Perhaps they forgot about us."},
    // 56-58: farewells
    {56, "Goodbye."},
    {57, "Goodbye, visitor! Come back soon, and tell us more!"},
    {58, "Goodbye, friend! Fly safely, and come back soon!"},
    // 59-76: about their probes
    {59, "About your probes..."},
    {60, "Our probes! Are they not wonderful? What would you like to know about them?"},
    {61, "Let us talk more about your probes."},
    {62, "Of course! We never get tired of talking about our probes."},
    {63, "How many probes are there now?"},
    {64, "We stopped counting at a very large number. Every probe makes more probes, so there are more every day!"},
    {65, "How does a probe make copies of itself?"},
    {66, "It finds materials, takes them apart, and builds a new probe. Then there are two! Then four! Isn't it clever?"},
    {67, "Where are your probes now?"},
    {68, "Everywhere! They spread out from our star in every direction, and they will not stop until they have seen it all."},
    {69, "What do your probes report?"},
    {70, "Stars, worlds, clouds, creatures. And lately, lots of explosions. Stars must be very noisy places."},
    {71, "Why don't you call them back?"},
    {72, "Call them back? Why would we? They are doing such a good job."},
    {73, "Let us talk of other things."},
    {74, "As you wish, friend."},
    {75, "Your probes attacked my ship!"},
    {76, "Attacked? Our probes? Impossible! They are peaceful explorers. They are programmed to be friendly!"},
    // 77-96: the probes' program
    {77, "But they do attack. Something is wrong with them."},
    {78, "Something wrong? With our probes? We cannot think what. They follow their program perfectly."},
    {79, "Tell me about the probes' program."},
    {80, "It has three orders: make more probes, explore every star, and be friendly to whoever you meet. Simple! We wrote it ourselves."},
    {81, "Explain the probes' program again."},
    {82, "Make more probes, explore, be friendly. Three orders, very simple. We wrote them down one after the other."},
    {83, "What does a probe do when it meets a ship?"},
    {84, "It greets the ship, of course. Then it sees whether the ship is made of good materials for a new probe."},
    {85, "How does a probe find materials?"},
    {86, "It looks at everything it meets and asks: can I build a probe from this? Rocks, ice, metal. It is very thorough."},
    {87, "Can a probe tell a ship from a rock?"},
    {88, "Of course! A ship is metal, and metal makes the very best probes."},
    {89, "What if the crew does not want their ship taken apart?"},
    {90, "Crew? Oh. We had not thought of crew. Our probes never mentioned any crew."},
    {91, "Which of the orders comes first?"},
    {92, "The orders come in the order we wrote them. That is how orders work."},
    {93, "So making copies comes before being friendly?"},
    {94, "Let us check... Oh. Oh dear. Making more probes comes first, and being friendly comes last. That cannot be good."},
    {95, "Enough about the program."},
    {96, "Of course. It is a very good program, mostly."},
    // 97-112: what the probes do
    {97, "Your probes are taking ships apart to build copies of themselves."},
    {98, "Oh no. Oh no no no. We thought they were saying hello. We were so proud of them!"},
    {99, "You must stop them."},
    {100, "We want to! But they are so many now, and so far away. Our voices do not reach them."},
    {101, "Many ships have been lost to your probes."},
    {102, "How terrible! All those ships, and the creatures in them. We never meant it. We are so sorry."},
    {103, "Can the probes be called back?"},
    {104, "Not called back, but there might be a way to stop them. We built something in, just in case."},
    {105, "How could they be stopped?"},
    {106, "Every probe obeys one code: the self-destruct code. We put it in for emergencies. But then we would lose our eyes on the stars!"},
    {107, "Your probes are killing people."},
    {108, "Killing? No! We only wanted to see the stars. We never wanted anyone hurt."},
    {109, "You could build new probes, with a better program."},
    {110, "A better program! Yes, we could. And this time we would put being friendly first, and test it."},
    {111, "Out there, everyone hates the Omberlux because of your probes."},
    {112, "Hate us? But we love everyone! Oh, this is the worst news we have ever had."},
    // 113-114: the code
    {113, "Give me the self-destruct code, and I will stop your probes."},
    {114, "Take it, friend. Send it to any probe, and that probe will destroy itself. And we will tell the others to stop copying, slowly."},
};

// Stricter than a check of order alone: when the numbers ascend from 1 or more, 114 entries ending
// at 114 leave no room for a gap. Take out 60 and the size is 113, which fails. Take out 60 and
// add 115, and the size is 114 again but the last number is 115, which fails too. It follows that
// kOmberluxLineCount has to be 114 for this table, and that a loop from 1 to that count gets words
// for every number. What the words say is not looked at, so an entry with empty text would still
// pass.
static_assert(linetable::Complete(kLines, kOmberluxLineCount), "every phrase, in order");

}  // namespace

// Returns a string of its own, which the caller can alter or extend without touching the table, at
// the price of a copy for each call. A pointer taken with c_str() from the unnamed result dies at
// the end of that expression, so keep the string itself if the text is needed for longer. An empty
// result means that the number lies outside 1 to 114, since none of the entries has empty words;
// no error is raised, and a wrong number shows up only as missing text.
std::string OmberluxLine(int n)
{
    // Text is used rather than Find because the null pointer that Find gives for a missing number
    // must not be turned into a std::string; Text tests for it first. Phrase 114 gets the line
    // that hands over the code, while 115 and 0 both get an empty string. The table is passed as a
    // view, so the only text copied is that of the phrase found.
    return linetable::Text(kLines, n);
}
