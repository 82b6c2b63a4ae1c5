// The HARNASK: smooth, cheerful merchants who call everyone "customer", take
// payment in living crew and see nothing wrong with it.
#include "harnask_lines.h"

const char* HarnaskLine(int n)
{
    switch (n) {
    case 1: return "Customer! Always a pleasure to see a ship with a full crew.";
    // At the bomb site.
    case 2: return "Customer! You have found our little dig. The thing in the ground here is not for sale. Yet.";
    case 3: return "Back at the dig, customer? The bomb is still not for sale.";
    case 4: return "What are you digging up here?";
    case 5: return "A Hollek bomb, old and very much alive. We will sell it to whoever pays most, once it is out of the ground.";
    case 6: return "Who would want to buy a bomb?";
    case 7: return "Everyone, customer. The Hollek want it back, their enemies want it first, and we want a good price.";
    case 8: return "We will take that bomb, paid for or not.";
    case 9: return "Thief! Then you will pay in crew after all, and we will not even bargain. Guns up!";
    case 10: return "Off you go, customer. Do not dig where nobody pays you to.";
    // Buying and selling.
    case 11: return "Your fleet has no room for another ship, customer. Make room and come back.";
    case 12: return "Before we pay: would you take our rosy sphere for it instead of ships and fuel? A rare chance.";
    case 13: return "No sphere. Pay us the usual way.";
    case 14: return "As you wish. The usual price, then.";
    case 15: return "We will take the rosy sphere.";
    case 16: return "A wise customer! The sphere is yours, and this fine item is ours.";
    case 17: return "What is the rosy sphere good for?";
    case 18: return "It is one piece of something greater, we are told. The Nuvari and the Hollek would pay dearly to know which.";
    case 19: return "Buy? Of course! But first you should know how we take payment: in crew. Living crew.";
    case 20: return "Let us talk about something else.";
    case 21: return "As you like. What else can we do for you, customer?";
    case 22: return "You buy people?";
    case 23: return "Buy, sell, hire out. Your crew work hard and we pay well for them. It is all quite proper here.";
    case 24: return "And what happens to the crew we sell you?";
    case 25: return "They work, they eat, they sleep. Most are happier than on your cramped ship. Do not look so shocked.";
    case 26: return "Fine. Show us what you have.";
    case 27: return "Everything has a price, customer. Everything and everyone.";
    case 28: return "A rosy sphere, rare and beautiful: one hundred crew.";
    case 29: return "A glowing rod that never dims: one hundred crew.";
    case 30: return "Tovvel's trident, a relic of great age: one hundred crew.";
    case 31: return "And of course our own fine ships at one hundred crew, and fuel at ten crew a tankful.";
    case 32: return "A fine ship, for a hundred of your crew. She is yours. Treat her kindly.";
    case 33: return "Ten crew for a tankful of fuel. Done, and done.";
    case 34: return "The glowing rod is yours. It will light your way, customer, if not your future.";
    case 35: return "Tovvel's trident is yours. Handle it with care; it is older than your species.";
    case 36: return "The rosy sphere is yours. Beautiful, is it not?";
    case 37: return "A pleasure, as always. Come back with more crew.";
    // Out in space.
    case 38: return "Greetings, customer! We are the Harnask, traders. Our trading world is on your chart now; come and visit.";
    case 39: return "Customer! Still flying about? Our trading world is open, and our prices are fair.";
    case 40: return "Tell us about the Harnask.";
    case 41: return "We are the Harnask. We buy and sell anything, and anyone, for the right price.";
    case 42: return "Our trading world is the richest market among the stars. Every captain is welcome as a customer.";
    case 43: return "We take payment in crew. Do not worry so; they are well fed and better paid than you pay them.";
    case 44: return "That is all we tell for free, customer. Visit our world for the rest.";
    case 45: return "Safe travels, customer. Remember us when you have crew to spare.";
    // After the captain attacked them.
    case 46: return "You dare come to our world after attacking our ships? Your crew will pay for that.";
    case 47: return "The thief is back. This time we take your crew without asking.";
    case 48: return "The ship that attacked honest traders! Prepare to be boarded.";
    case 49: return "You again. No more bargains for you, only boarding parties.";
    // At the trading world.
    case 50: return "Welcome to our trading world, customer! Ships, fuel and wonders, all for a little crew.";
    case 51: return "Welcome back, customer! Our shelves are full and our prices are fair.";
    case 52: return "Our favourite customer returns! What will it be today?";
    case 53: return "Back again? We do like a regular customer.";
    case 54: return "Welcome, welcome. You know the way to the shop by now.";
    case 55: return "Tell us about this trading world.";
    case 56: return "This is the busiest market among the stars. Anything that can be carried, we have sold at least once.";
    case 57: return "Our goods come from everywhere: wrecks, ruins, and worlds that did not last.";
    case 58: return "One world broke into shards long ago, and egg cases lie among them still. Bring us those and we pay well.";
    case 59: return "We have told you all that is worth telling, customer. Now buy something.";
    // What the traders see in the hold.
    case 60: return "Our scanners see sleeping maidens in your hold! We would pay very well for those.";
    case 61: return "Is that an egg case from the broken world in your hold? We buy those, customer.";
    case 62: return "Quol broadcasters, in your hold! Those are worth a great deal of fuel to us.";
    case 63: return "A portal spawner! We would give ships and fuel for that, customer. Many ships.";
    case 64: return "Another egg case? We have all of those we need now. Keep it.";
    case 65: return "What have you brought to sell, customer?";
    case 66: return "Welcome to the shop, customer. Today we offer:";
    case 67: return "Come back soon, customer. Bring more crew!";
    case 68: return "Until next time, valued customer.";
    case 69: return "You do not have enough crew to pay for that, customer.";
    case 70: return "Prices are fixed, customer. We do not haggle with the poor.";
    case 71: return "Anything else, customer?";
    case 72: return "What else can we do for you?";
    // The captain's menu.
    case 73: return "Goodbye.";
    case 74: return "We have something to sell.";
    case 75: return "We want to buy.";
    case 76: return "A ship, for 100 crew.";
    case 77: return "Fuel, for 10 crew.";
    case 78: return "Tovvel's trident, for 100 crew.";
    case 79: return "The glowing rod, for 100 crew.";
    case 80: return "The rosy sphere, for 100 crew.";
    case 81: return "Back to the other business.";
    case 82: return "Back to the other business.";
    case 83: return "The sleeping maidens.";
    case 84: return "The Quol broadcasters.";
    case 85: return "An egg case fragment.";
    case 86: return "The portal spawner.";
    // Sales.
    case 87: return "Sleeping maidens! Our best buyers will weep for joy. Six ships for them.";
    case 88: return "A piece of the broken world. One ship for it, customer.";
    case 89: return "Quol broadcasters, still humming! We fill your tanks for them.";
    case 90: return "A pleasure doing business.";
    case 91: return "And fuel besides, as much as your tanks hold.";
    case 92: return "A portal spawner, in our hands at last! Three ships for it.";
    // A ship with nothing to defend it.
    case 93: return "A ship with no guns and no escort? That is not a customer, that is salvage. Hold still.";
    case 94: return "Still no guns, customer? Then we salvage you again.";
    case 95: return "Your new ships wait for you outside.";
    case 96: return "Not all of them fit in your fleet. The rest we keep, with thanks.";
    case 97: return "Your fleet has no room for them, so we keep the ships. A pity, for you.";
    // Filling the tanks: "We fill your tanks with" <number> "units of fuel."
    case 98: return "For that we fill your tanks with";
    case 99: return "units of fuel.";
    case 100: return "Full to the brim!";
    case 101: return "A generous measure.";
    case 102: return "A fair measure.";
    case 103: return "A small measure; your tanks were nearly full.";
    case 104: return "Barely a drop; your tanks were full already.";
    // The outtakes at the end of the game.
    case 105: return "Cut! Who sold the script? That was our only copy.";
    default: return nullptr;
    }
}
