// The value types of the resource index (UNKNOWNRES, STRING, INT32, BOOLEAN,
// COLOR) and typed access to configuration values by key.
#pragma once

#include <cstdint>

#include "core/color.h"

// Registers the five value types, in that order.
void Res_registerValueTypes(void);

// Colour text ("rgb(r, g, b)", "rgba(r, g, b, a)", "rgb15(r, g, b)") to the
// packed form r << 24 | g << 16 | b << 8 | a; 0 when no form matches.
uint32_t Res_parseColor(const char* text);
// Packed colour to definition text; parses back to the same value.
void Res_printColor(uint32_t packed, char* buf, unsigned size);
Color Res_unpackColor(uint32_t packed);
uint32_t Res_packColor(Color c);

bool Res_isString(const char* key);
bool Res_isInt(const char* key);
bool Res_isBool(const char* key);
bool Res_isColor(const char* key);

const char* Res_getString(const char* key);
int Res_getInt(const char* key);
bool Res_getBool(const char* key);
Color Res_getColor(const char* key);

void Res_putString(const char* key, const char* value);
void Res_putInt(const char* key, int value);
void Res_putBool(const char* key, bool value);
void Res_putColor(const char* key, Color value);
