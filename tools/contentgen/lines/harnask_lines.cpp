// The HARNASK: smooth, cheerful merchants who call everyone "customer", take
// payment in living crew and see nothing wrong with it.
#include "harnask_lines.h"

#include "line_table.h"

namespace {

// Holds the Harnask conversation's text as a compile-time table, the traders' words and the
// captain's replies sharing one run of numbers. HarnaskLine takes a phrase number and hands back
// the matching words, while the static_assert between them stops the build if the numbering slips.
// Nothing here picks a speaker or the next phrase; that is left to whoever supplies the number.
// Prices are written into the prose in several places and must be changed together: the rosy
// sphere's hundred crew stands in 28 and in menu entry 80, and fuel at ten crew in 31, 33 and 77.
constexpr linetable::Line kLines[] = {
    {1, "Customer! Always a pleasure to see a ship with a full crew."},
    // At the bomb site.
    {2, "Customer! You have found our little dig. The thing in the ground here is not for sale. Yet."},
    {3, "Back at the dig, customer? The bomb is still not for sale."},
    {4, "What are you digging up here?"},
    {5, "A Hollek bomb, old and very much alive. We will sell it to whoever pays most, once it is out of the ground."},
    {6, "Who would want to buy a bomb?"},
    {7, "Everyone, customer. The Hollek want it back, their enemies want it first, and we want a good price."},
    {8, "We will take that bomb, paid for or not."},
    {9, "Thief! Then we take our price in crew, and we will not even bargain. Guns up!"},
    {10, "Off you go, customer. Do not dig where nobody pays you to."},
    // Buying and selling.
    {11, "Your fleet has no room for another ship, customer. Make room and come back."},
    {12, "Before we pay: would you take our rosy sphere for it instead of ships and fuel? A rare chance."},
    {13, "No sphere. Pay us the usual way."},
    {14, "As you wish. The usual price, then."},
    {15, "We will take the rosy sphere."},
    {16, "A wise customer! The sphere is yours, and this fine item is ours."},
    {17, "What is the rosy sphere good for?"},
    {18, "It is one piece of something greater, we are told. The Nuvari and the Hollek would pay dearly to know which."},
    {19, "Buy? Of course! But first you should know how we take payment: in crew. Living crew."},
    {20, "Let us talk about something else."},
    {21, "As you like. What else can we do for you, customer?"},
    {22, "You buy people?"},
    {23, "Buy, sell, hire out. Your crew work hard and we pay well for them. It is all quite proper here."},
    {24, "And what happens to the crew we sell you?"},
    {25, "They work, they eat, they sleep. Most are happier than on your cramped ship. Do not look so shocked."},
    {26, "Fine. Show us what you have."},
    {27, "Everything has a price, customer. Everything and everyone."},
    {28, "A rosy sphere, rare and beautiful: one hundred crew."},
    {29, "A glowing rod that never dims: one hundred crew."},
    {30, "Tovvel's trident, a relic of great age: one hundred crew."},
    {31, "And of course our own fine ships at one hundred crew, and fuel at ten crew a tankful."},
    {32, "A fine ship, for a hundred of your crew. She is yours. Treat her kindly."},
    {33, "Ten crew for a tankful of fuel. Done, and done."},
    {34, "The glowing rod is yours. It will light your way, customer, if not your future."},
    {35, "Tovvel's trident is yours. Handle it with care; it is older than your species."},
    {36, "The rosy sphere is yours. Beautiful, is it not?"},
    {37, "A pleasure, as always. Come back with more crew."},
    // Out in space.
    {38, "Greetings, customer! We are the Harnask, traders. Our trading world is on your chart now; come and visit."},
    {39, "Customer! Still flying about? Our trading world is open, and our prices are fair."},
    {40, "Tell us about the Harnask."},
    {41, "We are the Harnask. We buy and sell anything, and anyone, for the right price."},
    {42, "Our trading world is the richest market among the stars. Every captain is welcome as a customer."},
    {43, "We take payment in crew. Do not worry so; they are well fed and better paid than you pay them."},
    {44, "That is all we tell for free, customer. Visit our world for the rest."},
    {45, "Safe travels, customer. Remember us when you have crew to spare."},
    // After the captain attacked them.
    {46, "The thief who took our bomb dares come to our world? Your crew will pay for that."},
    {47, "The thief is back. This time we take your crew without asking."},
    {48, "You! No honest trader deals with you any more. Prepare to be boarded."},
    {49, "You again. No more bargains for you, only boarding parties."},
    // At the trading world.
    {50, "Welcome to our trading world, customer! Ships, fuel and wonders, all for a little crew."},
    {51, "Welcome back, customer! Our shelves are full and our prices are fair."},
    {52, "Our favourite customer returns! What will it be today?"},
    {53, "Back again? We do like a regular customer."},
    {54, "Welcome, welcome. You know the way to the shop by now."},
    {55, "Tell us about this trading world."},
    {56, "This is the busiest market among the stars. Anything that can be carried, we have sold at least once."},
    {57, "Our goods come from everywhere: wrecks, ruins, and worlds that did not last."},
    {58, "One world broke into shards long ago, and egg cases lie among them still. Bring us those and we pay well."},
    {59, "We have told you all that is worth telling, customer. Now buy something."},
    // What the traders see in the hold.
    {60, "Our scanners see sleeping maidens in your hold! We would pay very well for those."},
    {61, "Is that an egg case from the broken world in your hold? We buy those, customer."},
    {62, "Quol broadcasters, in your hold! Those are worth a great deal of fuel to us."},
    {63, "A portal spawner! We would give ships and fuel for that, customer. Many ships."},
    {64, "Another egg case? We have all of those we need now. Keep it."},
    {65, "What have you brought to sell, customer?"},
    {66, "Welcome to the shop, customer. Today we offer:"},
    {67, "Come back soon, customer. Bring more crew!"},
    {68, "Until next time, valued customer."},
    {69, "You do not have enough crew to pay for that, customer."},
    {70, "Prices are fixed, customer. We do not haggle with the poor."},
    {71, "Anything else, customer?"},
    {72, "What else can we do for you?"},
    // The captain's menu.
    {73, "Goodbye."},
    {74, "We have something to sell."},
    {75, "We want to buy."},
    {76, "A ship, for 100 crew."},
    {77, "Fuel, for 10 crew."},
    {78, "Tovvel's trident, for 100 crew."},
    {79, "The glowing rod, for 100 crew."},
    {80, "The rosy sphere, for 100 crew."},
    {81, "Back to the other business."},
    {82, "Back to the other business."},
    {83, "The sleeping maidens."},
    {84, "The Quol broadcasters."},
    {85, "An egg case fragment."},
    {86, "The portal spawner."},
    // Sales.
    {87, "Sleeping maidens! Our best buyers will weep for joy. Six ships for them."},
    {88, "A piece of the broken world. One ship for it, customer."},
    {89, "Quol broadcasters, still humming! We fill your tanks for them."},
    {90, "A pleasure doing business."},
    {91, "And fuel besides, as much as your tanks hold."},
    {92, "A portal spawner, in our hands at last! Three ships for it."},
    // A ship with nothing to defend it.
    {93, "A ship with no guns and no escort? That is not a customer, that is salvage. Hold still."},
    {94, "Still no guns, customer? Then we salvage you again."},
    {95, "Your new ships wait for you outside."},
    {96, "Not all of them fit in your fleet. The rest we keep, with thanks."},
    {97, "Your fleet has no room for them, so we keep the ships. A pity, for you."},
    // Filling the tanks: "We fill your tanks with" <number> "units of fuel."
    {98, "For that we fill your tanks with"},
    {99, "units of fuel."},
    {100, "The biggest measure we give!"},
    {101, "A generous measure."},
    {102, "A fair measure."},
    {103, "A small measure; your tanks were nearly full."},
    {104, "Barely a drop; your tanks were full already."},
    // The outtakes at the end of the game.
    {105, "Cut! Who sold the script? That was our only copy."},
};

// Evaluated by the compiler, so kLines has to stay constexpr and a slip in the numbering breaks
// the build instead of putting wrong words in a trader's mouth. The number typed beside a text is
// what callers ask for, so giving a text a new number changes what existing callers say. Two
// numbers may carry equal words, as 81 and 82 do with "Back to the other business." The condition
// does not mention kHarnaskPhraseCount: a phrase 106 added at the end also needs that constant
// raised from 105 by hand.
static_assert(linetable::InOrder(kLines), "one line per phrase, in order");

}  // namespace

// The result points to constant text that lives as long as the program, so the caller neither
// frees nor edits it, and must test for nullptr before building a std::string from it. Some
// phrases are only pieces of a sentence. For a refill of 40 units the caller joins phrase 98, "For
// that we fill your tanks with", the number, and phrase 99, "units of fuel."; neither piece has a
// space at the join, so the caller adds both. Phrases 100 to 104 then remark on the size of the
// measure, from the biggest down to barely a drop.
const char* HarnaskLine(int n)
{
    // No range check is made here, so the nullptr promised for 0 or 106 has to come out of Find.
    // The whole table is passed without a separate length, which means a longer table needs no
    // edit at this call. Phrase numbers start at 1 while array positions start at 0: phrase 88,
    // the one-ship price for a piece of the broken world, sits at position 87. Indexing kLines
    // directly with n would therefore give the phrase after the wanted one, and would run past the
    // end for the last.
    return linetable::Find(kLines, n);
}
