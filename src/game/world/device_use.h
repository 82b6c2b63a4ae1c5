// The artifacts on board the flagship and what using each one does.
#pragma once

#include <cstdint>

constexpr unsigned NUM_DEVICES = 28;

// Device numbers on board in ascending order, at most `max`.
uint16_t ListShipDevices(uint8_t* out, uint16_t max);
// 0 nothing happened, 1 used, 2 used with its own effects (no menu sound).
int UseDevice(uint8_t device);
// The portal spawner by its own key: 1 when nothing happened.
int UsePortalSpawner(void);
