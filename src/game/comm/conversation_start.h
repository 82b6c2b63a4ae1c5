// Starting a conversation by its id: the script's record, the battle side of
// the fleet talked to, the alert when the alien attacks at once, the talk
// itself and the battle that may follow; and the game loop's entry for an
// encounter.
#pragma once

#include <cstddef>
#include <cstdint>

struct ConversationData;

// The encounter services a conversation uses: the talk is comm's own, the
// encounter's alert, battle sides, battle and ships are hyperspace's, which
// the kernel fills (tests install their own).
struct CommEncounterOps {
    void (*buildBattleSide)(int side);
    uint8_t (*runEncounterAlert)(void);  // 0 talk, 1 fight, 2 after an abort
    void (*runEncounterBattle)(void);
    void (*endEncounter)(void);
    void (*loadEncounterShips)(void);
    void (*storeEncounterSurvivors)(bool battle);
    // Runs the talk of CurrentConversation (the dialogue screen by default).
    void (*runSession)(void);
};
extern CommEncounterOps g_commEncounter;

ConversationData* GetConversationData(int id);
int StartConversation(int id);
void ConverseWithEncounter(void);

// The conversation id for the race of the lead alien ship (-1 outside the
// race queue).
int ConversationIdOfRace(int race);
// The race a conversation id registers with the star map.
int RaceOfConversationId(int id);

// Shows where the flagship is in the message box.
void DrawCommLocation(void);
// Appends "-X" (X the moon's letter) to a name held in a buffer of `size`
// bytes, cut to fit; false when it had to be cut.
bool AppendMoonSuffix(char* name, size_t size, int moonNumber);
