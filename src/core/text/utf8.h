// UTF-8 decoding and encoding, counting and searching in UTF-8 text,
// character classes, case mapping, a bounded copy and the text offset markers.
#pragma once

#include <cstddef>
#include <cstdint>

using UniChar = uint32_t;

// Decodes the character at *cursor and advances the cursor. Gives 0 at the
// end of the text (moving past the NUL) and for an invalid sequence.
UniChar Utf8_decodeNext(const char** cursor);
// The same for the range [*cursor, end): a cursor at the end, a lead byte
// that cannot start a sequence or a character reaching past the end moves
// the cursor to the end and gives 0.
UniChar Utf8_decodeNextBounded(const char** cursor, const char* end);

size_t Utf8_charCount(const char* text);
size_t Utf8_charCountRange(const char* start, const char* end);
size_t Utf8_countChar(const char* text, UniChar ch);
int Utf8_indexOf(const char* text, UniChar ch);
int Utf8_lastIndexOf(const char* text, UniChar ch);
const char* Utf8_skipChars(const char* text, size_t n);
// Finds the end of the first line (LF, CR, or LF followed by CR). Gives the
// text, or null when an invalid sequence is met.
const char* Utf8_nextLine(const char* text, const char** lineEnd, const char** nextLine);

size_t Utf8_toCodePoints(UniChar* array, size_t capacity, const char* text);
size_t Utf8_toCodePointsRange(UniChar* array, size_t capacity, const char* start, const char* end);

// Writes the UTF-8 form of ch; gives its byte count, or minus the bytes it
// needs when it does not fit (nothing written), or 0 for a value above
// 0x7FFFFFFF (with a warning).
int Utf8_encodeChar(char* buffer, size_t size, UniChar ch);
size_t Utf8_fromCodePointsN(char* buffer, size_t size, const UniChar* array, size_t n);
size_t Utf8_fromCodePointsCounted(char* buffer, size_t size, const UniChar* array, size_t n);
size_t Utf8_fromCodePoints(char* buffer, size_t size, const UniChar* array);

bool IsGraphicChar(UniChar ch);
bool IsTextChar(UniChar ch);
UniChar ToUpperChar(UniChar ch);
UniChar ToLowerChar(UniChar ch);

// Copies at most size bytes and always ends the destination with a NUL in
// its last byte; a size of 0 writes nothing and gives null.
char* CopyStringBounded(char* dest, size_t size, const char* src);
int CompareStrings(const char* a, const char* b);

// A text beginning "|N|" (exactly two bars in all) moves x by N shifted left
// by ResolutionFactor and gives the text after the second bar; ":N:" does
// the same for y. Otherwise the text comes back unchanged.
const char* ApplyTextXOffset(const char* text, int16_t* x);
const char* ApplyTextYOffset(const char* text, int16_t* y);
