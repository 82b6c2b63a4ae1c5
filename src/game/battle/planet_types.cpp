/*
 * Holds the table that turns a planet type's number into its word. The number is the position
 * here, from 0 for oolite to 58 for yellowgas, so inserting a word shifts every type after it; a
 * new word goes at the end, together with a larger kPlanetTypeCount.
 */
#include "game/battle/planet_types.h"

const char* const PlanetTypeNames[kPlanetTypeCount] = {
    "oolite",     "yttric",     "quasidegenerate", "lanthanide", "treasure",  "urea",        "metal",
    "radioactive", "opalescent", "cyanic",         "acid",       "alkali",    "halide",      "green",
    "copper",     "carbide",    "ultramarine",     "noble",      "azure",     "chondrite",   "purple",
    "superdense", "pellucid",   "dust",            "crimson",    "cimmerian", "infrared",    "selenic",
    "auric",      "fluorescent", "ultraviolet",    "plutonic",   "rainbow",   "shattered",   "sapphire",
    "organic",    "xenolithic", "redux",           "primordial", "emerald",   "chlorine",    "magnetic",
    "water",      "telluric",   "hydrocarbon",     "iodine",     "vinylogous", "ruby",       "magma",
    "maroon",     "bluegas",    "cyangas",         "greengas",   "greygas",   "orangegas",   "purplegas",
    "redgas",     "violetgas",  "yellowgas",
};
