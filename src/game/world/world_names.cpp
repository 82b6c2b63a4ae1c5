/*
 * Picks the text shown for the flagship's current place from the near world of the system visit.
 * GetWorldProperName goes by the star's plot, and for several plots by story state too, and
 * returns a game string or null. The other callers fall back on GlobData.sis.planetName when it
 * gives null, and FormatWorldName then marks a moon with its letter through AppendMoonLetter.
 */
#include "game/world/world_names.h"

#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/world/system_visit.h"

const char* OrbitLocationName(void)
{
    const char* proper = GetWorldProperName();
    return proper && *proper ? proper : GlobData.sis.planetName;
}

const char* GetWorldProperName(void)
{
    const SystemVisit* v = g_systemVisit;
    // While the shown worlds are the planet list itself, no world gets a proper name, even with a
    // near world set.
    if (!v || !g_currentStar || v->shownWorlds == v->planets || !v->nearWorld)
        return nullptr;
    const WorldDesc* w = v->nearWorld;
    const bool moon = IsMoonWorld(v, w);
    const int planet = PlanetNumber(v, w);
    // The -1 of a planet matches none of the moon tests below.
    const int m = moon ? MoonNumber(v, w) : -1;
    const uint8_t plot = g_currentStar->plotId;
    auto is = [plot](const char* name) { return plot == PlotIdByName(name); };
    if (is("sol")) {
        // Planets take consecutive strings by their number: planet 2 reads string 407.
        if (!moon)
            return GameString(405 + planet);
        if (planet == 2)
            return m == 0 ? GameString(468) : m == 1 ? GameString(414) : nullptr;
        // Moons follow on from 415, so moon 3 reads 418, just below the 419 of planet 5's first
        // moon.
        if (planet == 4)
            return GameString(415 + m);
        if (m == 0 && (planet == 5 || planet == 7 || planet == 8))
            return GameString(planet == 5 ? 419 : planet == 7 ? 420 : 439);
        return nullptr;
    }
    // Decided ahead of the special planet rule below, so MatchWorld alone settles which world
    // bears the name.
    if (is("valdecor"))
        return MatchWorld(v, w, 254, 253) ? GameString(437) : nullptr;
    // From here on just the star's special planet can have a name; its moons and the other planets
    // get null.
    if (is("quendel") || moon || planet != v->sun.specialPlanet)
        return nullptr;
    // KNOW_HOMEWORLD is a set of bits, and each plot that reads it tests its own, so learning of
    // one homeworld does not name another.
    if (is("rindak"))
        return getGameState("KNOW_HOMEWORLD") & 0x100 ? GameString(440) : nullptr;
    if (is("start colony"))
        return GameString(438);
    if (is("kessik"))
        return getGameState("KNOW_HOMEWORLD") & 0x10 ? GameString(442) : nullptr;
    if (is("lyssane"))
        return getGameState("LYSSANE_HOME_VISITS") || getGameState("LYSSANE_KNOW_ABOUT_WEZZET") ? GameString(444)
                                                                                                : nullptr;
    if (is("omberlux"))
        return getGameState("OMBERLUX_HOME_VISITS") ? GameString(441) : nullptr;
    if (is("harnask"))
        return getGameState("KNOW_HOMEWORLD") & 0x400 ? GameString(446) : nullptr;
    if (is("egg case 0"))
        return GameString(447);
    if (is("hollek"))
        return getGameState("KNOW_HOMEWORLD") & 0x80 ? GameString(445) : nullptr;
    // A threshold, not a flag: values below 3 leave the world unnamed.
    if (is("nuvari"))
        return getGameState("NUVARI_STACK1") >= 3 ? GameString(443) : nullptr;
    return nullptr;
}

bool AppendMoonLetter(char* name, size_t size, char letter)
{
    const size_t length = strnlen(name, size);
    // Room is needed for the hyphen, the letter and the terminator: in 8 bytes a name of 5 fits
    // exactly and one of 6 is refused. An unterminated name gives length == size and is refused
    // too.
    if (length + 3 > size)
        return false;
    name[length] = '-';
    name[length + 1] = letter;
    name[length + 2] = '\0';
    return true;
}

void FormatWorldName(char* buffer, size_t size)
{
    if (size == 0)
        return;
    const char* proper = GetWorldProperName();
    std::snprintf(buffer, size, "%s", proper ? proper : GlobData.sis.planetName);
    const SystemVisit* v = g_systemVisit;
    if (proper || !v || !v->inOrbit || !v->nearWorld || !IsMoonWorld(v, v->nearWorld) || g_optTextGradients == 2)
        return;
    const size_t length = strnlen(buffer, size);
    // A name already ending in a capital A to D is taken as lettered and gets no second letter.
    if (length > 0 && buffer[length - 1] >= 'A' && buffer[length - 1] <= 'D')
        return;
    if (size - length < 3)
        return;
    AppendMoonLetter(buffer, size, MoonLetter(v, v->nearWorld));
}
