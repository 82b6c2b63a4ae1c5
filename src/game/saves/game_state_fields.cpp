/*
 * Converts named game state values to and from the packed bits of a saved game, driven by tables
 * of rows that give a name and a width. A nameless row marks where the rows of its numbered
 * revision begin, and a nameless row of 0 ends the table. The packed bytes hold no names or
 * widths, so packing and unpacking must walk the same table, and moving or resizing an existing
 * row shifts every later value. The byte count tells which revision a block was written with, and
 * unpacking needs that number to know where to stop reading.
 */
#include "game/saves/game_state_fields.h"

#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "game/state/game_state.h"

// clang-format off
const GameStateField GameStateFields[] = {
    {"RINDAK_VISITS", 3}, {"RINDAK_STACK1", 2}, {"RINDAK_STACK2", 3}, {"RINDAK_STACK3", 2}, {"RINDAK_KIA", 1}, {"RINDAK_BRO_KIA", 1}, {"RINDAK_RECRUITED", 1}, {"RINDAK_MAIDENS", 1},
    {"MAIDENS_ON_SHIP", 1}, {"BATTLE_SEGUE", 1}, {"PLANETARY_LANDING", 1}, {"PLANETARY_CHANGE", 1}, {"KESSIK_VISITS", 3}, {"KESSIK_HOME_VISITS", 3}, {"FOUND_PLUTO_KESSIK", 2}, {"KESSIK_SHIELDED_SELVES", 1},
    {"KESSIK_CREATURES_EXAMINED", 1}, {"KESSIK_CREATURES_ELIMINATED", 1}, {"ZIBBIT_BROADCASTERS", 1}, {"KESSIK_MANNER", 2}, {"KESSIK_QUEST", 1}, {"LIED_ABOUT_CREATURES", 2}, {"KESSIK_PARTY", 1}, {"KNOW_KESSIK_PASSWORD", 1},
    {"GOSTRANE_HOME_VISITS", 3}, {"GOSTRANE_VYLLIX_VISITS", 1}, {"QUENDEL_SPACE", 1}, {"QUENDEL_SPACE_SIDE", 2}, {"QUENDEL_SPACE_COUNTER", 4}, {"LANDER_SHIELDS", 4}, {"MET_SORVANE", 1}, {"SORVANE_RESCUE_REFUSED", 1},
    {"SORVANE_RESCUE_COUNT", 3}, {"TRADED_WITH_SORVANE", 1}, {"WHY_SORVANE_PURPLE", 1}, {"SORVANE_CREDIT0", 8}, {"SORVANE_CREDIT1", 8}, {"SORVANE_BUSINESS_COUNT", 2}, {"SORVANE_YACK_STACK0", 2}, {"SORVANE_YACK_STACK1", 2},
    {"SORVANE_YACK_STACK2", 4}, {"SORVANE_YACK_STACK3", 3}, {"SORVANE_YACK_STACK4", 2}, {"WHY_SORVANE_BLUE", 1}, {"SORVANE_ANGER", 2}, {"SORVANE_MIFFED_COUNT", 2}, {"SORVANE_PISSED_COUNT", 2}, {"SORVANE_HATE_COUNT", 2},
    {"PROBE_MESSAGE_DELIVERED", 1}, {"PROBE_GOSTRANE_ENCOUNTER", 1}, {"STARBASE_AVAILABLE", 1}, {"STARBASE_VISITED", 1}, {"RADIOACTIVES_PROVIDED", 1}, {"LANDERS_LOST", 1}, {"GIVEN_FUEL_BEFORE", 1}, {"AWARE_OF_VALDECOR", 1},
    {"CORVATH_CAVALRY_ARRIVED", 1}, {"XANDREL_MESSED_UP", 1}, {"MOONBASE_DESTROYED", 1}, {"WILL_DESTROY_BASE", 1}, {"TOVVELS_TRIDENT_ON_SHIP", 1}, {"GLOWING_ROD_ON_SHIP", 1}, {"TEMU_RAK_KILLED_ALL", 1}, {"STARBASE_YACK_STACK1", 1},
    {"DISCUSSED_PORTAL_SPAWNER", 1}, {"DISCUSSED_TALKING_PET", 1}, {"DISCUSSED_HOLLEK_BOMB", 1}, {"DISCUSSED_SUN_EFFICIENCY", 1}, {"DISCUSSED_ROSY_SPHERE", 1}, {"DISCUSSED_AQUA_HELIX", 1}, {"DISCUSSED_CLEAR_SPINDLE", 1}, {"DISCUSSED_QUARREX", 1},
    {"DISCUSSED_MAIDENS", 1}, {"DISCUSSED_ZIBBIT_HYPERWAVE", 1}, {"DISCUSSED_QUOLVAN_HYPERWAVE", 1}, {"LYSSANE_WANT_PROOF", 1}, {"PLAYER_HAVING_SEX", 1}, {"MET_QUENDEL", 1}, {"DISCUSSED_MEVVIK_PROTECTOR", 1}, {"DISCUSSED_EGG_CASING0", 1},
    {"DISCUSSED_EGG_CASING1", 1}, {"DISCUSSED_EGG_CASING2", 1}, {"DISCUSSED_LYSSANE_SHUTTLE", 1}, {"DISCUSSED_GANZ_BEAST", 1}, {"DISCUSSED_DESTRUCT_CODE", 1}, {"DISCUSSED_XANDREL_WARP", 1}, {"DISCUSSED_TOVVELS_TRIDENT", 1}, {"DISCUSSED_GLOWING_ROD", 1},
    {"ATTACKED_HARNASK", 1}, {"NEW_ALLIANCE_NAME", 2}, {"PORTAL_COUNTER", 4}, {"QUOLVANESE_BROADCASTERS", 1}, {"QUOL_BROADCASTERS_ON_SHIP", 1}, {"HOLLEK_BOMB", 1}, {"HOLLEK_BOMB_ON_SHIP", 1}, {"AQUA_HELIX", 1},
    {"AQUA_HELIX_ON_SHIP", 1}, {"SUN_DEVICE", 1}, {"SUN_DEVICE_ON_SHIP", 1}, {"MEVVIK_PROTECTOR", 1}, {"MEVVIK_PROTECTOR_ON_SHIP", 1}, {"SHIP_VAULT_UNLOCKED", 1}, {"LYSSANE_SHUTTLE", 1}, {"PORTAL_KEY", 1},
    {"PORTAL_KEY_ON_SHIP", 1}, {"GANZ_BEAST", 1}, {"GANZ_BEAST_ON_SHIP", 1}, {"TALKING_PET", 1}, {"TALKING_PET_ON_SHIP", 1}, {"MOONBASE_ON_SHIP", 1}, {"TEMU_RAK_FRENZY", 1}, {"TEMU_RAK_VISITS", 2},
    {"TEMU_RAK_BYES", 1}, {"OMBERLUX_HOME_VISITS", 3}, {"DESTRUCT_CODE_ON_SHIP", 1}, {"GOSTRANE_VISITS", 3}, {"GOSTRANE_DECEIVED", 1}, {"FLAGSHIP_CLOAKED", 1}, {"WEZZET_VISITS", 3}, {"WEZZET_HOME_VISITS", 3},
    {"WEZZET_AMBUSH", 1}, {"WEZZET_FELL_FOR_AMBUSH", 1}, {"GLOBAL_FLAGS_AND_DATA", 8}, {"PLIM_VISITS", 3}, {"MEVVIK_VISITS", 3}, {"PLIM_MANNER", 2}, {"PROBE_EXHIBITED_BUG", 1}, {"CLEAR_SPINDLE_ON_SHIP", 1},
    {"XANDREL_VISITS", 3}, {"PLAYER_HYPNOTIZED", 1}, {"GANZ_VISITS", 3}, {"GANZ_HOME_VISITS", 3}, {"NORK_VISITS", 3}, {"NORK_IS_DEAD", 1}, {"KNOW_NORK_WANTS_MONSTER", 1}, {"HOLLEK_VISITS", 3},
    {"HOLLEK_HOME_VISITS", 3}, {"BOMB_VISITS", 3}, {"QUARREX_CONDITION", 3}, {"HOLLEK_HAVE_QUARREX", 1}, {"BOMB_UNPROTECTED", 1}, {"MEVVIK_UNPROTECTED", 1}, {"TALKING_PET_VISITS", 3}, {"TALKING_PET_HOME_VISITS", 3},
    {"ZIBBIT_ZOMBIE_BLOBBIES", 1}, {"KNOW_ZIBBIT_ZOMBIES", 1}, {"QUENDEL_VISITS", 3}, {"QUENDEL_HOME_VISITS", 3}, {"KNOW_QUENDEL_WANT_WRECK", 1}, {"QUENDEL_CHECKED_ZIBBIT", 2}, {"PORTAL_SPAWNER", 1}, {"PORTAL_SPAWNER_ON_SHIP", 1},
    {"ZIBBIT_VISITS", 3}, {"ZIBBIT_HOME_VISITS", 3}, {"MET_NORMAL_ZIBBIT", 1}, {"LYSSANE_HOME_VISITS", 3}, {"LYSSANE_SHUTTLE_ON_SHIP", 1}, {"KNOW_LYSSANE_VAULT", 1}, {"EGG_CASE0_ON_SHIP", 1}, {"SUN_DEVICE_UNGUARDED", 1},
    {"ROSY_SPHERE_ON_SHIP", 1}, {"VYLLIX_HOME_VISITS", 3}, {"VYLLIX_EMERGING", 1}, {"VYLLIX_UNLEASHED", 1}, {"VYLLIX_BOMB_STATE", 2}, {"HARNASK_DISCLAIMER", 1}, {"CORVATH_VISITS", 3}, {"CORVATH_REBEL_VISITS", 3},
    {"CORVATH_HOME_VISITS", 3}, {"CORVATH_CIVIL_WAR", 1}, {"CORVATH_ABSORBED_DRAVVI", 1}, {"CORVATH_SHIP_MONTH", 4}, {"CORVATH_SHIP_DAY", 5}, {"CORVATH_SHIP_YEAR", 5}, {"CLEAR_SPINDLE", 1}, {"DRAVVI_VISITS", 3},
    {"DRAVVI_HOME_VISITS", 3}, {"DRAVVI_SHIP_MONTH", 4}, {"DRAVVI_SHIP_DAY", 5}, {"DRAVVI_SHIP_YEAR", 5}, {"DRAVVI_MISSION", 3}, {"NUVARI_VISITS", 3}, {"NUVARI_HOME_VISITS", 3}, {"BROGM_VISITS", 3},
    {"BROGM_HOME_VISITS", 3}, {"HELIX_VISITS", 3}, {"HELIX_UNPROTECTED", 1}, {"BROGM_CULTURE", 2}, {"BROGM_MISSION", 3}, {"HARNASK_VISITS", 3}, {"HARNASK_HOME_VISITS", 3}, {"ROSY_SPHERE", 1},
    {"SCANNED_MAIDENS", 1}, {"SCANNED_FRAGMENTS", 1}, {"SCANNED_CASTER", 1}, {"SCANNED_SPAWNER", 1}, {"SCANNED_QUARREX", 1}, {"FENLIM_INFO", 2}, {"FENLIM_HOSTILE", 1}, {"FENLIM_HOME_VISITS", 3},
    {"MET_FENLIM", 1}, {"FENLIM_DISTRESS", 2}, {"EGG_CASE1_ON_SHIP", 1}, {"EGG_CASE2_ON_SHIP", 1}, {"WEZZET_SUN_VISITS", 3}, {"PLIM_HOME_VISITS", 3}, {"SORVANE_FUEL_PROCEDURE", 1}, {"SORVANE_TECH_PROCEDURE", 1},
    {"SORVANE_INFO_PROCEDURE", 1}, {"SORVANE_TECH_STACK", 4}, {"SORVANE_EVENTS_INFO_STACK", 5}, {"SORVANE_ALIEN_INFO_STACK", 5}, {"SORVANE_HISTORY_INFO_STACK", 5}, {"RAINBOW_WORLD0", 8}, {"RAINBOW_WORLD1", 2}, {"SORVANE_RAINBOW_COUNT", 4},
    {"USED_BROADCASTER", 1}, {"BROADCASTER_RESPONSE", 1}, {"IMPROVED_LANDER_SPEED", 1}, {"IMPROVED_LANDER_CARGO", 1}, {"IMPROVED_LANDER_SHOT", 1}, {"MET_PLIM_BEFORE", 1}, {"CORVATH_REBEL_TOLD_DRAVVI", 1}, {"PLAYER_HAD_SEX", 1},
    {"ZIBBIT_BROADCASTERS_ON_SHIP", 1}, {"LIGHT_MINERAL_LOAD", 3}, {"MEDIUM_MINERAL_LOAD", 3}, {"HEAVY_MINERAL_LOAD", 3}, {"STARBASE_BULLETS", 32}, {"STARBASE_MONTH", 4}, {"STARBASE_DAY", 5}, {"CREW_SOLD_TO_HARNASK0", 8},
    {"CREW_PURCHASED0", 8}, {"CREW_PURCHASED1", 8}, {"XANDREL_PROTECTING_VALDECOR", 1}, {"BROGMASH_BODY_COUNT", 5}, {"HOLLEK_NUVARI_MISSION", 3}, {"KESSIK_INFO", 3}, {"GOSTRANE_INFO", 2}, {"GOSTRANE_GODS_SPOKEN", 4},
    {"GOSTRANE_WORSHIP", 2}, {"GOSTRANE_FIGHT_BROGMASH", 1}, {"READY_TO_CONFUSE_XANDREL", 1}, {"XANDREL_HYPNO_VISITS", 1}, {"MENTIONED_PET_COMPULSION", 1}, {"XANDREL_INFO", 2}, {"KNOW_XANDREL_STORY", 2}, {"WEZZET_INFO", 4},
    {"WEZZET_RAMBLE", 5}, {"KNOW_ABOUT_SHATTERED", 2}, {"WEZZET_INSULTS", 3}, {"WEZZET_KNOW_AMBUSH", 1}, {"LYSSANE_INFO", 2}, {"KNOW_LYSSANE_WORLD_SHATTERED", 1}, {"LYSSANE_KNOW_ABOUT_WEZZET", 1}, {"TALKING_PET_INFO", 3},
    {"TALKING_PET_SUGGESTIONS", 3}, {"LEARNED_TALKING_PET", 1}, {"SKORRITH_LIED", 1}, {"SHIP_TO_COMPEL", 1}, {"PLIM_GENERAL_INFO", 2}, {"PLIM_PERSONAL_INFO", 3}, {"PLIM_TESSA_STATE", 2}, {"REFUSED_PLIM_ALLIANCE", 1},
    {"DRAVVI_MANNER", 2}, {"DRAVVI_ON_THE_MOVE", 1}, {"DRAVVI_FLEET", 2}, {"DRAVVI_MIGRATE", 2}, {"DRAVVI_RETURN", 1}, {"DRAVVI_WORRY", 2}, {"DRAVVI_INFO", 3}, {"DRAVVI_WAR", 2},
    {"DRAVVI_FORTUNE", 3}, {"DRAVVI_MIGRATE_VISITS", 3}, {"DRAVVI_REASONS", 4}, {"DRAVVI_SWITCH", 1}, {"DRAVVI_SENSE_VICTOR", 1}, {"TEMU_RAK_REASONS", 2}, {"TEMU_RAK_PLEAD", 2}, {"TEMU_RAK_INFO", 2},
    {"KNOW_TEMU_RAK_STORY", 2}, {"TEMU_RAK_SENSES_EVIL", 1}, {"XANDREL_SENSES_EVIL", 1}, {"OMBERLUX_PROBE_VISITS", 3}, {"OMBERLUX_PROBE_THREAT", 2}, {"OMBERLUX_PROBE_WRONG", 2}, {"OMBERLUX_PROBE_ID", 2}, {"OMBERLUX_PROBE_INFO", 2},
    {"OMBERLUX_PROBE_EXIT", 2}, {"ZIBBIT_HOSTILE", 1}, {"ZIBBIT_EVIL_BLOBBIES", 1}, {"ZIBBIT_MENTIONED_TRICKS", 2}, {"BOMB_CARRIER", 1}, {"BROGM_MANNER", 1}, {"BROGM_INTRO", 2}, {"BROGM_DEMEANOR", 3},
    {"BROGM_INFO", 2}, {"BROGM_BODY_LEVEL", 2}, {"BROGM_MISSION_VISITS", 1}, {"BROGM_STACK_1", 3}, {"BROGM_HOSTILE_STACK_2", 1}, {"BROGM_HOSTILE_STACK_3", 1}, {"BROGM_HOSTILE_STACK_4", 1}, {"BROGM_HOSTILE_STACK_5", 1},
    {"VYLLIX_STACK", 2}, {"QUENDEL_MANNER", 2}, {"NO_PORTAL_VISITS", 1}, {"QUENDEL_STACK_1", 2}, {"QUENDEL_STACK_2", 1}, {"QUENDEL_STACK_3", 2}, {"QUENDEL_STACK_4", 1}, {"QUENDEL_STACK_5", 2},
    {"QUENDEL_INFO", 2}, {"QUENDEL_HINTS", 2}, {"HARNASK_MANNER", 1}, {"HARNASK_SPACE_INFO", 2}, {"HARNASK_HOME_INFO", 2}, {"HARNASK_SALVAGE", 1}, {"KNOW_HARNASK_SLAVERS", 2}, {"FRAGMENTS_BOUGHT", 2},
    {"NORK_STACK_1", 2}, {"NORK_STACK_2", 2}, {"NORK_STACK_3", 2}, {"GANZ_INFO", 2}, {"GANZ_STACK_1", 4}, {"GANZ_STACK_2", 2}, {"GANZ_STACK_3", 2}, {"GANZ_STACK_4", 2},
    {"RINDAK_STACK4", 2}, {"CORVATH_REBEL_INFO", 3}, {"CORVATH_ROYALIST_INFO", 1}, {"CORVATH_ROYALIST_TOLD_DRAVVI", 1}, {"NO_CORVATH_ALLY_HOME", 1}, {"NO_CORVATH_HELP_HOME", 1}, {"NO_CORVATH_INFO", 1}, {"NO_CORVATH_ALLY_SPACE", 2},
    {"NO_CORVATH_HELP_SPACE", 2}, {"FENLIM_KNOW_MASK", 4}, {"NUVARI_HOSTILE", 1}, {"NUVARI_INFO", 1}, {"NUVARI_WAR_NEWS", 2}, {"NUVARI_QUARREX_HELP", 1}, {"NUVARI_STACK1", 3}, {"NUVARI_STACK2", 2},
    {"HOLLEK_HOSTILE", 1}, {"HOLLEK_INFO", 1}, {"HOLLEK_WAR_NEWS", 2}, {"HOLLEK_STACK1", 3}, {"HOLLEK_STACK2", 2}, {"BOMB_INFO", 1}, {"BOMB_STACK1", 2}, {"BOMB_STACK2", 2},
    {"OMBERLUX_KNOW_BROKEN", 1}, {"PLAYER_KNOWS_PROBE", 1}, {"PLAYER_KNOWS_PROGRAM", 1}, {"PLAYER_KNOWS_EFFECTS", 1}, {"PLAYER_KNOWS_PRIORITY", 1}, {"OMBERLUX_STACK1", 3}, {"OMBERLUX_STACK2", 1}, {"OMBERLUX_STACK3", 2},
    {"OMBERLUX_STACK4", 2}, {"OMBERLUX_STACK5", 1}, {"OMBERLUX_STACK6", 1}, {"OMBERLUX_STACK7", 2}, {"OMBERLUX_STACK8", 2}, {"OMBERLUX_STACK9", 2}, {"OMBERLUX_KNOW_EARTH", 1}, {"OMBERLUX_KNOW_EXPLORE", 1},
    {"OMBERLUX_KNOW_GATHER", 1}, {"OMBERLUX_KNOW_XANDREL", 2}, {"RECALL_VISITS", 2}, {"OMBERLUX_MULTIPLIER", 3}, {"KNOW_KESSIK_QUEST", 1}, {"KNOW_KESSIK_EVIL", 1}, {"BATTLE_PLANET", 8}, {"ESCAPE_COUNTER", 8},
    {"CREW_SOLD_TO_HARNASK1", 8}, {"DRAVVI_DONE_WAR", 1}, {"LYSSANE_STACK0", 2}, {"LYSSANE_STACK1", 2}, {"LYSSANE_STACK2", 2}, {"REFUSED_QUARREX_AT_BOMB", 1}, {"NO_TRICK_AT_SUN", 1}, {"KESSIK_STACK0", 2},
    {"KESSIK_STACK1", 1}, {"KESSIK_STACK2", 1}, {"PLIM_STACK0", 1}, {"PLIM_STACK1", 1}, {"RINDAK_GRPOFFS", 32}, {"FENLIM_GRPOFFS", 32}, {"SORVANE0_GRPOFFS", 32}, {"SORVANE1_GRPOFFS", 32},
    {"SORVANE2_GRPOFFS", 32}, {"SORVANE3_GRPOFFS", 32}, {"SORVANE4_GRPOFFS", 32}, {"SORVANE5_GRPOFFS", 32}, {"SORVANE6_GRPOFFS", 32}, {"SORVANE7_GRPOFFS", 32}, {"SORVANE8_GRPOFFS", 32}, {"XANDREL_PROBE_GRPOFFS", 32},
    {"COLONY_GRPOFFS", 32}, {"VALDECOR_GRPOFFS", 32},
    {nullptr, 1},
    {"AUTOPILOT_OK", 1}, {"KNOW_QS_PORTAL", 16},
    {nullptr, 2},
    {"SYS_VISITED_00", 32}, {"SYS_VISITED_01", 32}, {"SYS_VISITED_02", 32}, {"SYS_VISITED_03", 32}, {"SYS_VISITED_04", 32}, {"SYS_VISITED_05", 32}, {"SYS_VISITED_06", 32}, {"SYS_VISITED_07", 32},
    {"SYS_VISITED_08", 32}, {"SYS_VISITED_09", 32}, {"SYS_VISITED_10", 32}, {"SYS_VISITED_11", 32}, {"SYS_VISITED_12", 32}, {"SYS_VISITED_13", 32}, {"SYS_VISITED_14", 32}, {"SYS_VISITED_15", 32},
    {"KNOW_HOMEWORLD", 18}, {"HM_ENCOUNTERS", 9}, {"RESERVED", 32},
    {nullptr, 3},
    {"SYS_PLYR_MARKER_00", 32}, {"SYS_PLYR_MARKER_01", 32}, {"SYS_PLYR_MARKER_02", 32}, {"SYS_PLYR_MARKER_03", 32}, {"SYS_PLYR_MARKER_04", 32}, {"SYS_PLYR_MARKER_05", 32}, {"SYS_PLYR_MARKER_06", 32}, {"SYS_PLYR_MARKER_07", 32},
    {"SYS_PLYR_MARKER_08", 32}, {"SYS_PLYR_MARKER_09", 32}, {"SYS_PLYR_MARKER_10", 32}, {"SYS_PLYR_MARKER_11", 32}, {"SYS_PLYR_MARKER_12", 32}, {"SYS_PLYR_MARKER_13", 32}, {"SYS_PLYR_MARKER_14", 32}, {"SYS_PLYR_MARKER_15", 32},
    {"LAST_LOCATION_X", 16}, {"LAST_LOCATION_Y", 16},
    {nullptr, 4},
    {"ADV_AUTOPILOT_SAVE_X", 16}, {"ADV_AUTOPILOT_SAVE_Y", 16}, {"ADV_AUTOPILOT_QUASI_X", 16}, {"ADV_AUTOPILOT_QUASI_Y", 16},
    {nullptr, 5},
    {"SEED_TYPE", 2}, {"NUVARI_SHIP_MONTH", 4}, {"NUVARI_SHIP_DAY", 5}, {"NUVARI_SHIP_YEAR", 5}, {"HOLLEK_SHIP_MONTH", 4}, {"HOLLEK_SHIP_DAY", 5}, {"HOLLEK_SHIP_YEAR", 5}, {"REV_5_PAD", 1},
    {nullptr, 0},
};
// clang-format on

namespace {

// Tells by the suffix whether a row is one of those the legacy table keeps in another place.
bool IsGroupOffsetRow(const char* name)
{
    const size_t n = std::strlen(name);
    // The suffix is 8 characters long. The length test comes first because n - 8 is unsigned and
    // would wrap for a shorter name, sending the comparison outside the string.
    return n > 8 && std::strcmp(name + n - 8, "_GRPOFFS") == 0;
}

// Where the legacy table puts the group-offset rows: after the named row, in
// the order given.
struct LegacyPlace {
    // Must match a name in GameStateFields exactly. With a name that is not found there, the rows
    // listed under it would be missing from the legacy table without any message.
    const char* after;
    // Sized for the longest list, the eleven rows after "LANDER_SHIELDS". The shorter lists leave
    // the remaining entries null, and the builder skips those.
    const char* rows[11];
};
// The fourteen names here are the fourteen "_GRPOFFS" rows of GameStateFields. The builder drops
// such rows from their own position and adds them back only from this list, so a new one has to be
// entered in both places.
const LegacyPlace kLegacyPlaces[] = {
    {"LANDER_SHIELDS",
     {"RINDAK_GRPOFFS", "FENLIM_GRPOFFS", "SORVANE0_GRPOFFS", "SORVANE1_GRPOFFS", "SORVANE2_GRPOFFS",
      "SORVANE3_GRPOFFS", "SORVANE4_GRPOFFS", "SORVANE5_GRPOFFS", "SORVANE6_GRPOFFS", "SORVANE7_GRPOFFS",
      "SORVANE8_GRPOFFS"}},
    {"SORVANE_HATE_COUNT", {"XANDREL_PROBE_GRPOFFS"}},
    {"XANDREL_PROTECTING_VALDECOR", {"COLONY_GRPOFFS"}},
    {"GOSTRANE_FIGHT_BROGMASH", {"VALDECOR_GRPOFFS"}},
};

// Derives the legacy layout from GameStateFields instead of keeping a second full table. Rows are
// copied in order, the group-offset rows are held back and put in at their legacy places, and
// copying ends before revision 2. For example "RINDAK_GRPOFFS" comes out between
// "SORVANE_HATE_COUNT"'s predecessors, right after "LANDER_SHIELDS" and ahead of "MET_SORVANE".
std::vector<GameStateField> BuildLegacyTable(void)
{
    std::vector<GameStateField> rows;
    for (const GameStateField* f = GameStateFields; f->name || f->bits; ++f) {
        if (!f->name) {
            if (f->bits > 1)
                break;  // the legacy saves end with revision 1
            // Only the marker of revision 1 gets here. It is kept so that counting and revision
            // finding work on the legacy table as they do on the main one; the rows after it are
            // "AUTOPILOT_OK" and "KNOW_QS_PORTAL".
            rows.push_back(*f);
            continue;
        }
        if (IsGroupOffsetRow(f->name))
            continue;
        rows.push_back(*f);
        // The named row has just been added, so whatever is appended now follows it directly.
        for (const LegacyPlace& p : kLegacyPlaces) {
            if (std::strcmp(p.after, f->name) != 0)
                continue;
            // The width is given as 32 here rather than looked up, so it has to agree with the 32
            // bits these rows have in GameStateFields.
            for (const char* row : p.rows)
                if (row)
                    rows.push_back(GameStateField{row, 32});
        }
    }
    // The loops over a table stop only at a nameless row of width 0. The break above leaves before
    // the main table's own end row is reached, so the end must be added here.
    rows.push_back(GameStateField{nullptr, 0});
    return rows;
}

// Only the low eight bits count as the width or, in a nameless row, as the revision number.
// Neither can therefore exceed 255, which is why 255 serves as "every revision" when packing.
uint32_t Width(const GameStateField& f) { return f.bits & 0xFF; }

// Rows that hold sets of bits rather than counts. The rainbow worlds are
// one set: bits 0-7 in "RAINBOW_WORLD0", the rest in "RAINBOW_WORLD1",
// whose two bits hold the ninth and tenth of the ten rainbow worlds.
bool IsBitSetRow(const char* name)
{
    // Being listed here matters only when a value is too wide for its row. "LANDER_SHIELDS" has 4
    // bits, so 18 (binary 10010) would be stored as 2, while a count in 4 bits would be stored as
    // 15.
    static const char* const kSets[] = {"LANDER_SHIELDS", "RAINBOW_WORLD0", "RAINBOW_WORLD1", "KNOW_HOMEWORLD",
                                        "HM_ENCOUNTERS",  "FENLIM_KNOW_MASK", "KNOW_QS_PORTAL"};
    for (const char* set : kSets)
        if (std::strcmp(name, set) == 0)
            return true;
    // The prefix takes in the "SYS_VISITED_" and "SYS_PLYR_MARKER_" rows. They are 32 bits wide
    // and hold any uint32_t, so as long as that width stands the packer has nothing to cut from
    // them.
    return std::strncmp(name, "SYS_", 4) == 0;
}

// The saved map coordinates of the flight (where the flagship left the
// map for quasispace, the autopilot's saved targets) are -1 while unset.
// Their 16-bit rows keep -1 as all ones, and a load gives -1 back, so an
// unset place stays unset through a saved game.
bool IsCoordinateRow(const char* name)
{
    // The whole name must match. A new coordinate row that can be -1 has to be added here, or its
    // all-ones value would load as 65535 instead of -1.
    static const char* const kRows[] = {"LAST_LOCATION_X",       "LAST_LOCATION_Y",       "ADV_AUTOPILOT_SAVE_X",
                                        "ADV_AUTOPILOT_SAVE_Y",  "ADV_AUTOPILOT_QUASI_X", "ADV_AUTOPILOT_QUASI_Y"};
    for (const char* row : kRows)
        if (std::strcmp(name, row) == 0)
            return true;
    return false;
}

}  // namespace

// Hands out a pointer into a table that is built on the first call and kept until the program
// ends. Callers may hold on to it and must not free it.
const GameStateField* LegacyGameStateFields(void)
{
    static const std::vector<GameStateField> table = BuildLegacyTable();
    return table.data();
}

// Gives "?" for a number outside the known range, which includes the -1 that FindGameStateRevision
// returns when no revision fits.
const char* GameStateRevisionName(int revision)
{
    // Indexed by revision number, so the order is fixed. GAME_STATE_REVISION must not be raised
    // beyond 5 without a name being added, since the range test below relies on that constant and
    // not on the length of this array.
    static const char* const kNames[] = {"Core VRN v0.8.0",  "Brimhold v0.8.0.85", "Brimhold v0.8.1",
                                         "Brimhold v0.8.2",  "Brimhold v0.8.3",    "Brimhold v0.8.4"};
    return revision >= 0 && revision <= GAME_STATE_REVISION ? kNames[revision] : "?";
}

// Adds up the widths of the named rows that a save of the given revision contains. A null table
// counts as 0 bits. The result is in bits; callers round it up to bytes.
uint32_t CountGameStateBits(const GameStateField* table, int revision)
{
    if (!table)
        return 0;
    uint32_t bits = 0;
    for (const GameStateField* f = table; f->name || Width(*f); ++f) {
        if (!f->name) {
            // Markers stand in ascending order, so the first one above the wanted revision ends
            // the count. With revision 1 the sum takes in the rows after marker 1 and stops at
            // marker 2.
            if (static_cast<int>(Width(*f)) > revision)
                break;
            continue;
        }
        bits += Width(*f);
    }
    return bits;
}

// Finds the revision whose rows, rounded up to whole bytes, fill exactly byteCount bytes, or
// returns -1. Suppose the base rows take 10 bits and revision 1 adds 17: 2 bytes give 0, and 4
// bytes give 1 because 27 bits round up to 4. With 3 bytes the walk passes marker 1 and ends at 4,
// which does not match, so the result is -1.
int FindGameStateRevision(const GameStateField* table, uint32_t byteCount)
{
    if (!table)
        return byteCount == 0 ? 0 : -1;
    uint32_t bits = 0;
    int remembered = 0;
    for (const GameStateField* f = table; f->name || Width(*f); ++f) {
        if (f->name) {
            bits += Width(*f);
            continue;
        }
        // The rows so far are too few to fill the block, so it must reach into the revision that
        // starts here. When they are enough, the walk stops. Two revisions that rounded to the
        // same byte count could not be told apart and the earlier one would win, so each revision
        // should add at least 8 bits.
        if ((bits + 7) / 8 < byteCount)
            remembered = static_cast<int>(Width(*f));
        else
            break;
    }
    // The walk can also stop with too many bits or run out of rows with too few, so the size has
    // to match exactly before the remembered revision counts.
    return (bits + 7) / 8 == byteCount ? remembered : -1;
}

namespace {

// Writes the low width bits of value, lowest first, and moves bitPos past them. Bits are only ever
// set, so the buffer must start zeroed and be large enough. Writing 5 in 3 bits at position 6 sets
// bit 6 of byte 0 and bit 0 of byte 1, and leaves bitPos at 9.
void PutBits(std::vector<uint8_t>& out, uint32_t& bitPos, uint32_t value, uint32_t width)
{
    for (uint32_t i = 0; i < width; ++i, ++bitPos)
        if (value >> i & 1u)
            out[bitPos / 8] |= static_cast<uint8_t>(1u << (bitPos % 8));
}

// The reverse of PutBits, with the same bit order: bit 6 of byte 0 and bit 0 of byte 1 read back
// as 5. There is no check against the end of the buffer, so the caller must have made sure that
// enough bytes are there.
uint32_t GetBits(const uint8_t* in, uint32_t& bitPos, uint32_t width)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < width; ++i, ++bitPos)
        if (in[bitPos / 8] >> (bitPos % 8) & 1u)
            value |= 1u << i;
    return value;
}

}  // namespace

// Takes one value for each named row, in table order, and replaces the contents of out. Missing
// values are packed as 0 and surplus ones are ignored. A null table gives an empty result.
void PackGameState(const GameStateField* table, const std::vector<uint32_t>& values, std::vector<uint8_t>* out)
{
    const uint32_t bits = CountGameStateBits(table, 255);
    // Rounds up, so 9 bits take 2 bytes and unused bits at the end stay 0. The zero fill is needed
    // because PutBits never clears a bit.
    out->assign((bits + 7) / 8, 0);
    if (!table)
        return;
    uint32_t pos = 0;
    size_t n = 0;
    for (const GameStateField* f = table; f->name || Width(*f); ++f) {
        if (!f->name)
            continue;
        const uint32_t w = Width(*f);
        uint32_t v = n < values.size() ? values[n] : 0;
        // Counts named rows only. Markers have no entry in values, so advancing on them would
        // shift every later value to the wrong row.
        ++n;
        // Turns -1 into 65535 for a 16-bit row before the range check. The clamp below would
        // arrive at the same number, but it would log an error for a place that is merely unset.
        if (w < 32 && v == 0xFFFFFFFFu && IsCoordinateRow(f->name))
            v = (1u << w) - 1;
        // A 32-bit row can hold any uint32_t, and shifting 1u by 32 would be undefined, so
        // full-width rows are left out first. In a 3-bit count the limit is 7, so 9 is logged and
        // stored as 7.
        if (w < 32 && v > (1u << w) - 1) {
            LogMessage(log_Error,
                       "Warning: serialiseGameState(): the value of the property '%s' (%u) does not fit in the "
                       "reserved number of bits (%d).",
                       f->name, v, static_cast<int>(w));
            // A counter or flag keeps its largest storable value (a visit
            // count past its width stays "many", a flag stays set) instead
            // of wrapping round to a small one; a bit set keeps the bits
            // its row holds.
            v = IsBitSetRow(f->name) ? v & ((1u << w) - 1) : (1u << w) - 1;
        }
        PutBits(*out, pos, v, w);
    }
}

// Reads the current value of each named row, packs them and hands the bytes over in a block from
// HMalloc, which is not freed here and passes to the caller. The value returned is 1 on every
// path.
int serialiseGameState(const GameStateField* table, uint8_t** out, uint32_t* outSize)
{
    std::vector<uint32_t> values;
    // Must visit the named rows in the same order as PackGameState, which pairs values with rows
    // by position alone.
    if (table)
        for (const GameStateField* f = table; f->name || Width(*f); ++f)
            if (f->name)
                values.push_back(getGameState(f->name));
    std::vector<uint8_t> bytes;
    PackGameState(table, values, &bytes);
    *outSize = static_cast<uint32_t>(bytes.size());
    *out = static_cast<uint8_t*>(HMalloc(bytes.empty() ? 1 : bytes.size()));
    // An empty result still asks for a block of one byte, but outSize stays 0 and nothing is
    // copied into it.
    if (!bytes.empty())
        std::memcpy(*out, bytes.data(), bytes.size());
    return 1;
}

// Decodes a block into name and value pairs without touching the game state. It returns false,
// with out empty, when the block is too short for the revision; bytes beyond the needed ones are
// ignored. A null table needs no bits and succeeds with an empty list.
bool UnpackGameState(const GameStateField* table, const uint8_t* buf, uint32_t size, int revision,
                     std::vector<GameStateValue>* out)
{
    out->clear();
    const uint32_t needed = CountGameStateBits(table, revision);
    // Multiplied in 64 bits because a size of 0x20000000 times 8 would wrap to 0 in 32 bits. This
    // test is what keeps GetBits inside the buffer, as the rows read below add up to the same bit
    // count.
    if (static_cast<uint64_t>(size) * 8 < needed) {
        LogMessage(log_Error,
                   "Warning: deserialiseGameState(): Corrupt save game: state: less bytes available than expected.");
        return false;
    }
    if (!table)
        return true;
    bool reading = true;
    uint32_t pos = 0;
    for (const GameStateField* f = table; f->name || Width(*f); ++f) {
        if (!f->name) {
            // Once a later revision begins, reading stays off to the end of the table. The walk
            // goes on, so rows the save does not have are still listed, with the value 0, and
            // loading replaces whatever the running game held in them.
            if (static_cast<int>(Width(*f)) > revision)
                reading = false;
            continue;
        }
        uint32_t v = reading ? GetBits(buf, pos, Width(*f)) : 0;
        // Undoes the all-ones form from packing: 65535 in a 16-bit coordinate row becomes
        // 0xFFFFFFFF, which turns into -1 when the value is set as an int. A coordinate of 65535
        // therefore cannot be told from an unset one.
        if (reading && Width(*f) < 32 && v == (1u << Width(*f)) - 1 && IsCoordinateRow(f->name))
            v = 0xFFFFFFFFu;
        out->push_back(GameStateValue{f->name, v});
    }
    return true;
}

// Returns 1 when the state was loaded and 0 when the block is too short. The revision must be the
// one the block was written with, or rows would be read that are not there or left at 0.
int deserialiseGameState(const GameStateField* table, const uint8_t* buf, uint32_t size, int revision)
{
    std::vector<GameStateValue> values;
    // The whole block is decoded before the first value is set, so a block that is refused leaves
    // the current game state as it was.
    if (!UnpackGameState(table, buf, size, revision, &values))
        return 0;
    for (const GameStateValue& v : values)
        setGameState(v.name, static_cast<int>(v.value));
    return 1;
}
