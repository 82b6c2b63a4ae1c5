// The VYLLIX: ancient, glowing builders of ships, sealed with their world
// inside a shield. Patient and gracious, they speak as one "we" and think in
// ages, and once free they repay their rescuers with a ship.
#include "vyllix_lines.h"

const char* VyllixLine(int n)
{
    switch (n) {
    // Greetings from inside the shield, by visit.
    case 1: return "You have found us, behind the shield that holds us. We are the Vyllix. It has been so long since anyone came.";
    case 2: return "You have come back to our prison. We are glad of it.";
    case 3: return "Again you visit us. Have you found a way to let us out?";
    case 4: return "Our faithful visitor. Still we wait behind the shield.";
    // The prison.
    case 5: return "Who are you?";
    case 6: return "We are the Vyllix, builders of ships and of worlds, sealed in here for longer than your kind has had a name.";
    case 7: return "Who imprisoned you?";
    case 8: return "Those who feared what we could build. They caged our whole world in light and left us to wait.";
    case 9: return "How long have you been in there?";
    case 10: return "Ten thousand of your years, more or less. We stopped counting when counting stopped helping.";
    case 11: return "Is there a way to break the shield?";
    case 12: return "Not from inside. But a fire as hot as the heart of a star might burn through it from without.";
    // Weapons and the great danger.
    case 13: return "Can you help us against our enemies?";
    case 14: return "From in here we can only advise. Tell us what you carry, and what you face.";
    case 15: return "How could anyone beat a foe too strong for any fleet?";
    case 16: return "With a bomb, carried into its heart by a ship built to get there. We could build such a ship, were we free.";
    case 17: return "We carry a creature that controls minds.";
    case 18: return "The talking pet. Keep it caged and close. A mind that clouds others can open a road no gun can.";
    case 19: return "We carry a Hollek bomb.";
    case 20: return "A Hollek bomb! With it, and a ship built around it, even the greatest fortress would fall. Do not drop it.";
    case 21: return "We carry the sun device of the precursors.";
    case 22: return "The sun device! Its fire could burn through our shield. Use it above our world, and we will be free.";
    case 23: return "Have you heard of the Valdecor?";
    case 24: return "The great battle platform. Those who serve it sealed us in, for we know how it could be broken.";
    case 25: return "Let us talk about something else.";
    case 26: return "As you wish. We have nothing but time.";
    case 27: return "Farewell.";
    case 28: return "Come back to us. We will be here. We are always here.";
    // Free at last.
    case 29: return "The shield is gone! We are free, and we emerge.";
    case 30: return "You did this! After so long... Tell us, how did you do it?";
    case 31: return "We used the sun device of the precursors.";
    case 32: return "We had a great deal of help along the way.";
    case 33: return "It was nothing, really.";
    case 34: return "However it was done, the Vyllix owe you everything. Now listen, for there is much to do.";
    case 35: return "What will you do now?";
    case 36: return "How can we help you?";
    case 37: return "What is there left to do?";
    case 38: return "We will repay you, and warn you. There is a danger greater than any you have met.";
    case 39: return "You know of it already: the Valdecor, the great battle platform.";
    case 40: return "It is called the Valdecor: a battle platform that can burn worlds. Its day is coming, and it must not come.";
    case 41: return "To reach it you need a creature that clouds minds: the talking pet, on the world of the Zibbit.";
    case 42: return "The creature you carry, the talking pet, can cloud the minds of its guards.";
    case 43: return "And to destroy it you need a Hollek bomb.";
    case 44: return "And the Hollek bomb you carry can destroy it.";
    // Allies, the pet or the bomb still missing.
    case 45: return "Allies, bring us the pet and the bomb, and we will remake your ship around them.";
    case 46: return "Welcome back, friends who set us free.";
    case 47: return "Why do you need both the pet and the bomb?";
    case 48: return "The bomb to break the Valdecor; the pet to bring you close enough. Your ship we will make to carry both.";
    case 49: return "Will the Vyllix be our allies?";
    case 50: return "Gladly. From this moment the Vyllix stand with you.";
    case 51: return "Where can we find a Hollek bomb?";
    case 52: return "One lies unexploded where the Hollek lost it, in an old war. The Hollek and the Harnask both watch it.";
    case 53: return "Where can we find the talking pet?";
    case 54: return "On the world of the Zibbit, whose minds it holds. Carry a shield for your mind, or it will hold yours too.";
    // Both aboard: the rebuilding.
    case 55: return "What will our new ship be like?";
    case 56: return "You bring both the pet and the bomb. We can rebuild your ship now.";
    case 57: return "Fast, strong, and built around the bomb, so that it reaches the Valdecor's heart. All else we strip away.";
    case 58: return "What happens to our crew and modules?";
    case 59: return "What you will not need stays here with us. What you will need, we build in.";
    case 60: return "Is it safe?";
    case 61: return "Safe? No. But it is the only way.";
    case 62: return "Will the Vyllix be our allies?";
    case 63: return "Gladly. The Vyllix stand with you.";
    case 64: return "Rebuild our ship.";
    case 65: return "It is done. Your ship is remade, and we have carried it home to your own sun. Fly well.";
    // After the rebuilding.
    case 66: return "Welcome back, friends. How does the new ship fly?";
    case 67: return "Our friends return. The ship we built flies well, we see.";
    case 68: return "How do we use the bomb?";
    case 69: return "When the Valdecor is before you and its guards are confused, set the bomb off. Not a moment sooner.";
    case 70: return "We told you: only at the Valdecor, and only when you are close.";
    case 71: return "What will the Vyllix do now?";
    case 72: return "Rebuild our world, and watch the sky for the Valdecor's fall.";
    case 73: return "Farewell.";
    case 74: return "Farewell, friends. Fly true.";
    case 75: return "We will be back.";
    case 76: return "Go well, friends. We will be waiting.";
    case 77: return "Not yet. We will come back.";
    case 78: return "Not yet? Then come back when you are ready.";
    default: return nullptr;
    }
}
