/*
 * Gives conversation scripts a Lua table of functions for phrases, responses, the segue and
 * star-map text. Lua callbacks are kept in the registry, and the C functions handed to the
 * dialogue code find them there again through CommLuaState. In seeded mode the star-map functions
 * return text built from the plot's star and also queue numbers in g_robotTracks, which
 * RobotPhrase reads after it has interpolated a piece of a phrase. The module has to be opened
 * before addResponse is used, because opening it creates the table of response callbacks.
 */
#include "game/comm/lua_comm_module.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "game/comm/comm_layout.h"
#include "game/comm/comm_session.h"
#include "game/comm/npc_phrases.h"
#include "game/comm/comm_scripts.h"
#include "game/state/game_activity.h"
#include "game/state/kernel_globals.h"
#include "game/state/lua_glue.h"
#include "game/state/star_data.h"
#include "graphics/text/text_run.h"

namespace {

// Registry key of a table that maps a phrase's name to its Lua function.
const char* const RESPONSE_CALLBACKS = "vrn_comm_responseCallback";
// Registry key of a single function, so each doNpcPhrase call with a callback replaces the one
// stored before.
const char* const NPC_PHRASE_CALLBACK = "vrn_comm_npcPhraseCallback";

// The limit has to match IsSeededMode in the phrase code: the tracks queued here are read only by
// RobotPhrase, which runs in that mode alone.
bool Seeded(void) { return g_optSeedType >= 2; }

// A value that is not a string raises a Lua error and does not return, while an unknown name is
// logged and gives -1, which each caller has to handle.
int CheckedPhrase(lua_State* L, int index)
{
    const char* name = luaL_checkstring(L, index);
    int phrase = PhraseIdByName(name);
    if (phrase < 0)
        LogMessage(log_Error, "[script] Warning: testPhraseId(): No phrase exists with id '%s'.", name);
    return phrase;
}

// Finds the Lua function by the phrase's name, the key AddResponse stored it under, and calls it
// with that name as its one argument. An error in the script is logged and its message popped, so
// the stack ends at the height it started from.
void ResponseHandler(uint16_t phrase)
{
    lua_State* L = CommLuaState;
    const char* name = PhraseNameById(phrase);
    if (!L || !name)
        return;
    lua_getfield(L, LUA_REGISTRYINDEX, RESPONSE_CALLBACKS);
    lua_getfield(L, -1, name);
    // Drops the callback table from under the function, since a call needs the function directly
    // below its arguments.
    lua_remove(L, -2);
    lua_pushstring(L, name);
    if (luaVrn_protectedCall(L, 1, 0) != LUA_OK) {
        LogMessage(log_Error, "[script] An error occurred during an addResponse() callback: %s", lua_tostring(L, -1));
        lua_pop(L, 1);
    }
}

// The C callback cannot carry a Lua function with it, so the one stored by DoNpcPhrase is fetched
// from the registry. The number passed in is not used.
void NpcPhraseCallback(int)
{
    lua_State* L = CommLuaState;
    if (!L)
        return;
    lua_getfield(L, LUA_REGISTRYINDEX, NPC_PHRASE_CALLBACK);
    if (luaVrn_protectedCall(L, 0, 0) != LUA_OK) {
        LogMessage(log_Error, "[script] An error occurred during a doNpcPhrase() callback: %s", lua_tostring(L, -1));
        lua_pop(L, 1);
    }
}

int AddResponse(lua_State* L)
{
    const int phrase = CheckedPhrase(L, 1);
    // Checked before the phrase test, so a missing function raises an error even when the phrase
    // is unknown.
    luaL_checktype(L, 2, LUA_TFUNCTION);
    if (phrase < 0)
        return 0;
    lua_getfield(L, LUA_REGISTRYINDEX, RESPONSE_CALLBACKS);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    // The table lies at -3, below the name and the function, and both are popped. Adding the same
    // phrase again replaces its function.
    lua_settable(L, -3);
    lua_pop(L, 1);
    AddPlayerResponse(static_cast<uint16_t>(phrase), ResponseHandler, nullptr);
    return 0;
}

int DisablePhraseFn(lua_State* L)
{
    const int phrase = CheckedPhrase(L, 1);
    if (phrase > 0)
        DisablePhrase(phrase);
    return 0;
}

int DoNpcPhrase(lua_State* L)
{
    const int phrase = CheckedPhrase(L, 1);
    if (phrase < 0)
        return 0;
    if (lua_isfunction(L, 2)) {
        // lua_setfield pops the value it stores, so a copy is pushed and the argument stays in
        // place.
        lua_pushvalue(L, 2);
        lua_setfield(L, LUA_REGISTRYINDEX, NPC_PHRASE_CALLBACK);
        NpcPhrase(phrase, NpcPhraseCallback);
    } else {
        NpcPhrase(phrase, nullptr);
    }
    return 0;
}

// Gives nil for an unknown phrase. Markers in the text are evaluated first; Lua makes its own copy
// of the pushed string, so the C buffer can be freed straight afterwards.
int GetPhrase(lua_State* L)
{
    const int phrase = CheckedPhrase(L, 1);
    if (phrase < 0) {
        lua_pushnil(L);
        return 1;
    }
    const char* text = PhraseText(phrase);
    if (luaVrn_hasInterpolation(text)) {
        char* value = luaVrn_stringInterpolate(text);
        lua_pushstring(L, value ? value : "");
        std::free(value);
    } else {
        lua_pushstring(L, text);
    }
    return 1;
}

int GetSegue(lua_State* L)
{
    lua_pushinteger(L, GetConversationSegue());
    return 1;
}

int IsInOuttakes(lua_State* L)
{
    // ConverseWithEncounter switches to this activity after the final conversation, unless that
    // was aborted or the game was lost.
    lua_pushboolean(L, CurrentActivity() == ACTIVITY_GAME_END);
    return 1;
}

int IsPhraseEnabledFn(lua_State* L)
{
    // An unknown phrase counts as not enabled, so scripts get false and no error.
    const int phrase = CheckedPhrase(L, 1);
    lua_pushboolean(L, phrase > 0 && IsPhraseEnabled(phrase));
    return 1;
}

int SetSegue(lua_State* L)
{
    const lua_Integer value = luaL_checkinteger(L, 1);
    // A value outside 0 to 3 is logged and leaves the segue as it was.
    if (value < 0 || value > 3) {
        LogMessage(log_Error, "[script] Warning: setSegue(): Invalid parameter value (%d).", static_cast<int>(value));
        return 0;
    }
    SetConversationSegue(static_cast<int>(value));
    return 0;
}

int SetCustomBaseline(lua_State* L)
{
    const auto index = static_cast<uint16_t>(luaL_checkinteger(L, 1));
    const auto x = static_cast<uint16_t>(luaL_checkinteger(L, 2));
    const auto y = static_cast<uint16_t>(luaL_checkinteger(L, 3));
    static const char* const names[] = {"ALIGN_LEFT", "ALIGN_CENTER", "ALIGN_RIGHT", nullptr};
    // A missing fourth argument means ALIGN_LEFT, and an unknown word raises a Lua error. The
    // result is the position in the list, so ALIGN_RIGHT gives 2.
    const int align = luaL_checkoption(L, 4, "ALIGN_LEFT", names);
    // Packs x into the low and y into the high 16 bits: x 160 and y 20 give 0x001400A0.
    AddCustomSubtitleLocation(index, static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16, align);
    lua_pushliteral(L, "");
    return 1;
}

// The result in the case of the text: both first letters upper case upper-
// cases it all; only the first capitalises it.
std::string MatchCase(const char* text, std::string result)
{
    // The text "SOL" makes the whole result upper case, "Sol" only its first letter, and "sol"
    // leaves it alone. A single capital counts as the second case. The casts are needed because
    // the ctype functions do not accept negative char values.
    const bool first = text[0] && std::isupper(static_cast<unsigned char>(text[0]));
    const bool second = first && text[1] && std::isupper(static_cast<unsigned char>(text[1]));
    if (second) {
        for (char& c : result)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (first && !result.empty()) {
        result[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[0])));
    }
    return result;
}

// Gives null when the plot name is unknown or the plot has no star; the callers then return the
// script's own text and queue no tracks.
const StarRecord* PlotStar(lua_State* L, const char* what)
{
    const char* text = luaL_checkstring(L, 1);
    const char* plot = luaL_checkstring(L, 2);
    const uint8_t id = PlotIdByName(plot);
    if (id >= 70 || id >= NUM_PLOTS || !g_plotMap[id].star) {
        std::fprintf(stderr, "Plot not found for %s (%s %s).\n", what, text, plot);
        return nullptr;
    }
    return g_plotMap[id].star;
}

// Coordinates are held in tenths, and the tracks spell the same digits as the text. An x of 420 is
// shown as "042.0" and queues 1, 5, 3, 11, 1 and then 12. Each digit is queued as itself plus one,
// because 0 marks a free slot in g_robotTracks.
int GetPoint(lua_State* L)
{
    const char* text = luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    if (!Seeded()) {
        lua_pushvalue(L, 1);
        return 1;
    }
    const StarRecord* star = PlotStar(L, "Point");
    if (!star) {
        lua_pushvalue(L, 1);
        return 1;
    }
    char out[32];
    std::snprintf(out, sizeof out, "%05.1f : %05.1f", star->x / 10.0, star->y / 10.0);
    const int coords[2] = {star->x, star->y};
    for (int i = 0; i < 2; ++i) {
        const int v = coords[i];
        AddRobotTrack(static_cast<int16_t>(v / 1000 + 1));
        AddRobotTrack(static_cast<int16_t>((v / 100) % 10 + 1));
        AddRobotTrack(static_cast<int16_t>((v / 10) % 10 + 1));
        AddRobotTrack(11);
        AddRobotTrack(static_cast<int16_t>(v % 10 + 1));
        // The separator follows x alone (a star with x equal to y too).
        if (i == 0)
            AddRobotTrack(12);
    }
    (void)text;
    lua_pushstring(L, out);
    return 1;
}

int GetStarName(lua_State* L)
{
    const char* text = luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    if (!Seeded()) {
        lua_pushvalue(L, 1);
        return 1;
    }
    const StarRecord* star = PlotStar(L, "Star Name");
    if (!star) {
        lua_pushvalue(L, 1);
        return 1;
    }
    char name[256];
    FormatStarName(star, name, sizeof name);
    // A prefix of 0 means the name has none. Prefix 3 with cluster 10 queues 28 and then 50, in
    // the order in which they are spoken.
    if (star->namePrefix)
        AddRobotTrack(static_cast<int16_t>(star->namePrefix + 25));
    AddRobotTrack(static_cast<int16_t>(star->clusterName + 40));
    lua_pushstring(L, MatchCase(text, name).c_str());
    return 1;
}

int GetConstellation(lua_State* L)
{
    const char* text = luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    if (!Seeded()) {
        lua_pushvalue(L, 1);
        return 1;
    }
    const StarRecord* star = PlotStar(L, "Constellation");
    if (!star) {
        lua_pushvalue(L, 1);
        return 1;
    }
    // Without a named star nearby the plot star's own cluster is used. The offset of 40 below has
    // to match GetStarName, so that the same word gets the same clip.
    const StarRecord* named = FindNearestNamedStar(g_starArray, PackUniversePoint(star->x, star->y));
    const uint8_t cluster = named ? named->clusterName : star->clusterName;
    const char* word = GameString(cluster);
    AddRobotTrack(static_cast<int16_t>(cluster + 40));
    lua_pushstring(L, MatchCase(text, word ? word : "").c_str());
    return 1;
}

int GetColor(lua_State* L)
{
    const char* text = luaL_checkstring(L, 1);
    const char* plot = luaL_checkstring(L, 2);
    if (!Seeded()) {
        lua_pushvalue(L, 1);
        return 1;
    }
    const StarRecord* star = PlotStar(L, "getColor");
    if (!star) {
        lua_pushvalue(L, 1);
        return 1;
    }
    // The three arrays run in parallel and are indexed by the star's colour. The alternative
    // slots, used for plot 52, are each six above the usual ones, such as 23 for 17. A slot of 0
    // belongs to an unknown colour and queues nothing.
    static const char* const words[] = {"blue", "green", "orange", "red", "white", "yellow", "unknown", "unknown"};
    static const int16_t slots[] = {17, 16, 14, 13, 18, 15, 0, 0};
    static const int16_t altSlots[] = {23, 22, 20, 19, 24, 21, 0, 0};
    const uint8_t colour = StarColorOf(star->type);
    const bool alt = PlotIdByName(plot) == 52;
    const int16_t slot = alt ? altSlots[colour] : slots[colour];
    if (slot)
        AddRobotTrack(slot);
    lua_pushstring(L, MatchCase(text, words[colour]).c_str());
    return 1;
}

int SwapIfSeeded(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    if (!Seeded()) {
        lua_pushvalue(L, 1);
        return 1;
    }
    // The mark -1 makes RobotPhrase use the next lettered part of the phrase's own clip in place
    // of an entry of the robot table.
    g_robotTracks[0] = -1;
    lua_pushvalue(L, 2);
    return 1;
}

int RemoveIfSeeded(lua_State* L)
{
    luaL_checkstring(L, 1);
    if (Seeded())
        lua_pushliteral(L, "");
    else
        lua_pushvalue(L, 1);
    return 1;
}

// A function that queues robot tracks also has to be named in CallsSeededFunction, or its piece is
// not split off from the text before it. The null pair ends the list for luaL_setfuncs.
const luaL_Reg kCommFunctions[] = {
    {"addResponse", AddResponse},
    {"disablePhrase", DisablePhraseFn},
    {"doNpcPhrase", DoNpcPhrase},
    {"getPhrase", GetPhrase},
    {"getSegue", GetSegue},
    {"isInOuttakes", IsInOuttakes},
    {"isPhraseEnabled", IsPhraseEnabledFn},
    {"setSegue", SetSegue},
    {"setCustomBaseline", SetCustomBaseline},
    {"getPoint", GetPoint},
    {"getStarName", GetStarName},
    {"getConstellation", GetConstellation},
    {"getColor", GetColor},
    {"swapIfSeeded", SwapIfSeeded},
    {"removeIfSeeded", RemoveIfSeeded},
    {nullptr, nullptr},
};

}  // namespace

int luaVrn_openCommModule(lua_State* L)
{
    lua_newtable(L);
    luaL_setfuncs(L, kCommFunctions, 0);
    static const luaVrn_IntegerPair segues[] = {
        {"peace", SEGUE_PEACE}, {"hostile", SEGUE_HOSTILE}, {"victory", SEGUE_VICTORY}, {"defeat", SEGUE_DEFEAT},
        {nullptr, 0}};
    luaVrn_pushIntegerTable(L, segues);
    lua_setfield(L, -2, "segue");
    // A fresh table for each opened state, so it starts without callbacks; AddResponse and
    // ResponseHandler rely on its being there.
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, RESPONSE_CALLBACKS);
    return 1;
}

int OpenCommLuaState(const luaVrn_CustomFunction* customFunctions, const char* scriptKey)
{
    // Registered before the call below, so that the module is known when the state is set up.
    luaVrn_setCommModule(luaVrn_openCommModule);
    return luaVrn_comm_init(customFunctions, scriptKey);
}
