// The discovery report: a text typed out character by character, with a
// click, into a grid of character cells laid over the surface map, pausing
// after punctuation, one page of 11 rows at a time. The layout is worked
// out first, page by page, by free functions; the typist then only draws
// and waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct StringEntry;

constexpr int REPORT_ROWS = 11;

// How a page is laid out: the cells of a row, whether the first and last
// lines are centred (the 3DO lander style), the continuation line and the
// cell it starts at.
struct ReportLayout {
    int cellsPerRow;
    bool centreLines;
    std::string continuation;
    int continuationCell;
};

// One character placed in a cell: its bytes in the text and the delay
// (normal and fast) that follows it.
struct ReportCell {
    uint8_t row, col;
    uint32_t offset;  // of the character's first byte in the text
    uint8_t bytes;
    bool continuation;  // a character of the continuation line (offset into it)
    uint16_t delay, fastDelay;
};

struct ReportPage {
    std::vector<ReportCell> cells;
    size_t next;  // where the next page starts; the text's length when none
};

// Cells per row and the continuation line's start by the lander style and
// window look.
ReportLayout MakeReportLayout(bool lander3do, int windowType, const char* continuationText);
// The delay in ticks after character ch that follows prev.
uint16_t ReportCharDelay(uint32_t prev, uint32_t ch, bool fast);
// Lays out the page of text[0 .. length) that starts at byte `start`.
ReportPage LayoutReportPage(const char* text, size_t length, size_t start, const ReportLayout& layout);

// The text a page types: its "<% ... %>" expressions replaced by their
// values, worked out in the game's sandboxed script state. The caller frees
// the result (free); null on failure.
char* ResolveReportText(const char* text);
// Shows the current page of the visit's report (its reportText entry); the
// click is the first sound of the menu sound bank.
void ShowDiscoveryReport(StringEntry* clickSound);
// Types `length` bytes of `text` into the current context.
void TypeReportText(StringEntry* clickSound, const char* text, size_t length);
// Clears the area and draws the empty cells, rows starting at x.
void DrawReportGrid(int x);
