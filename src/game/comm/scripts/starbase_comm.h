// The restored starbase's conversation: the handlers its question tree
// shares with the main menu.
#pragma once

#include <cstdint>

void StarbaseMainMenu(uint16_t response);
void StarbaseQuestionMenu(uint16_t response);
// Clears the marks of the question tree (a new conversation).
void ResetStarbaseQuestions(void);
// Whether the date of the moon base's delivery, plus `days` and then
// `months`, lies before today.
bool StarbaseDatePassed(int months, int days);

// What the animated mineral sale draws on: the cargo panel (a row above 8
// draws it whole, 255 highlights nothing) and its free room. Tests record
// the calls.
struct StarbaseSaleDrawOps {
    void (*panel)(uint8_t oldRow, uint8_t newRow);
    void (*freeSpace)(void);
};
StarbaseSaleDrawOps DefaultStarbaseSaleDrawOps(void);
extern StarbaseSaleDrawOps g_starbaseSaleDraw;
