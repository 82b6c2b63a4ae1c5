// What the SORVANE traders' talk and their trade share: the credit account,
// the trade hub and the closing lines, and the trade's own handlers.
#pragma once

#include <cstdint>

// The trade's state of one conversation, reset by the script's init.
struct SorvaneTalkState {
    bool noCredit;  // the hub offers no purchase
};
extern SorvaneTalkState g_sorvaneTalk;

// The 16-bit credit account kept in two game-state bytes.
uint16_t SorvaneCreditAccount(void);
// Adds a signed amount to the account. A charge larger than the account is
// refused: the trader names the missing amount, nothing changes and 0 is
// returned. Otherwise the account is stored (16-bit wrap), the status strip
// redrawn and 1 returned.
int AdjustSorvaneCredit(int16_t delta);
// Rainbow worlds found and not yet sold.
uint8_t UnsoldRainbowWorlds(void);

void SorvaneTradeHub(uint16_t r);
void SorvaneFarewell(uint16_t r);

// The trade itself: buying and selling, and the rescue of a ship that has
// run dry with nothing to pay.
void SorvaneBuy(uint16_t r);
void SorvaneSell(uint16_t r);
void SorvaneRescueOffer(uint16_t r);
// The rescue talk that replaces the hub for a stranded ship.
void SorvaneRescueTalk(void);
// What the flagship's equipment is worth to the traders.
uint32_t ShipEquipmentWorth(void);
// 0 accepts the prepared deal, 0xFFFF strips the ship, anything else
// prepares an offer for that much fuel; 1 when a deal or action took place,
// 0 when the fuel was given as a gift.
int PrepareRescueDeal(uint16_t fuelNeeded);
