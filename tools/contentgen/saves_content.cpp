// The game strings of saving and loading: the notices, the save/load
// screen's headings, captions and slot texts, and the settings menu.
#include "content_tree.h"

const char* SavesGameString(int index)
{
    switch (index) {
    case 527: return "Type a name";  // the status strip under the menu, while a name is typed
    case 529: return "Vindicator";  // the flagship's name when none was typed
    case 530: return "Tallis";      // the captain's name when none was typed
    case 531: return "Captain";  // the settings menu's line of the captain's name
    case 532: return "Ship";     // and of the flagship's name
    case 534: return "Type\ta\tname";
    case 560: return "SAVING . . .";
    case 561: return "LOADING . . .";
    case 562: return "SAVE FAILED!";
    case 563: return "Empty Slot";
    case 564: return "(no name)";
    case 565: return "This saved game is damaged and cannot be loaded.";
    case 566: return "(damaged)";
    case 568: return "Quick Save";
    case 569: return "No quick save found.";
    case 570: return "Sound:";
    case 571: return "Music:";
    case 572: return "Auto:";
    case 573: return "off";
    case 574: return "on";
    case 575: return "Subs: min";  // subtitle speeds: a settings line each, 54 pixels wide
    case 576: return "Subs: slow";
    case 577: return "Subs: mid";
    case 578: return "Subs: fast";
    case 579: return "Subs: max";
    case 803: return "BOMB ON BOARD";
    case 804: return "EMPTY SLOT";
    case 805: return "SAVE GAME";
    case 806: return "LOAD GAME";
    case 807: return "FLAGSHIP";
    case 808: return "ESCORTS";
    case 809: return "CARGO";
    case 810: return "DEVICES";
    case 811: return "LOCATION";
    case 812: return "The bomb is armed.";
    case 813: return "Handle with care.";
    default: return nullptr;
    }
}
