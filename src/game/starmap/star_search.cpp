/*
 * Runs the star map's name search inside a text entry. RunStarSearch sorts the star indexes by
 * name, hands two callbacks to DoTextEntry and tidies the map up afterwards. StarSearchChanged
 * restarts the search when the text differs, StarSearchFrame steps to the next match; both reach
 * the state through s_active, which has to be set while the entry runs. SearchStars splits the
 * text into an optional prefix and a cluster and lets FindStarNameMatch scan `sorted`. Matches are
 * positions in `sorted`, not star indexes.
 */
#include "game/starmap/star_search.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/options/option_globals.h"
#include "core/runtime/timing.h"
#include "core/text/utf8.h"
#include "game/starmap/starmap_autopilot.h"
#include "game/starmap/starmap_cursor.h"
#include "game/starmap/starmap_drawing.h"
#include "game/starmap/starmap_view.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/ui/input_loop.h"
#include "game/ui/sis_title_box.h"
#include "game/ui/text_entry.h"

namespace {

// The one search running (the text entry has no user data of its own).
StarNameSearch* s_active = nullptr;

// A missing string becomes "", so that strcmp and the UTF-8 readers get a valid pointer.
const char* Cluster(int star)
{
    const char* t = GameString(g_starArray[star].clusterName);
    return t ? t : "";
}

// Upper case for the search: the ASCII letters as the text library does,
// and the Latin-1 letters too, so that a typed "é" finds "Émeraude".
UniChar FoldCase(UniChar c)
{
    // Small letters lie 0x20 above their capitals here: é 0xE9 becomes É 0xC9. 0xF7 is the
    // division sign, which would turn into the multiplication sign 0xD7.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    // The capital of ÿ lies outside Latin-1, at U+0178.
    if (c == 0xFF)
        return 0x178;
    return ToUpperChar(c);
}

// Whether the first `chars` characters of `name` equal `part`, letters
// compared in upper case.
bool SameStart(const char* name, const char* part, int chars)
{
    // Decoding advances both pointers by whole characters, so letters of different byte lengths
    // stay in step. A name that ends early fails; with `chars` 0 the answer is true.
    for (int i = 0; i < chars; ++i) {
        const UniChar a = Utf8_decodeNext(&name);
        const UniChar b = Utf8_decodeNext(&part);
        if (a == 0 || FoldCase(a) != FoldCase(b))
            return false;
    }
    return true;
}

// First position after i whose cluster differs, or -1 at the end of the list. Relies on the sort
// having put the stars of a cluster side by side.
int NextCluster(const StarNameSearch* s, int i)
{
    const uint8_t c = g_starArray[s->sorted[i]].clusterName;
    for (int j = i + 1; j < NUM_HYPER_STARS; ++j)
        if (g_starArray[s->sorted[j]].clusterName != c)
            return j;
    return -1;
}

int Compare(const void* a, const void* b) { return CompareStarsByName(static_cast<const int*>(a), static_cast<const int*>(b)); }

int TitleFlags(const TextEntryState* entry, int flags) { return flags | (entry && entry->joystickActive ? 4 : 0); }

}  // namespace

// Within a cluster the prefix number decides, between clusters the bytes of their names. That
// keeps a cluster in one run, which NextCluster and the run-start test in FindStarNameMatch need.
int CompareStarsByName(const int* a, const int* b)
{
    const StarRecord& x = g_starArray[*a];
    const StarRecord& y = g_starArray[*b];
    if (x.clusterName == y.clusterName)
        return int(x.namePrefix) - int(y.namePrefix);
    return std::strcmp(Cluster(*a), Cluster(*b));
}

void SortStarsByName(StarNameSearch* s)
{
    for (int i = 0; i < NUM_HYPER_STARS; ++i)
        s->sorted[i] = i;
    // Only the indexes are permuted; g_starArray keeps its order.
    std::qsort(s->sorted, NUM_HYPER_STARS, sizeof(int), Compare);
}

// A test of form alone: digits, exactly one colon, at most two dots. ":" passes here although
// ReadCoordinateText refuses it, and RunStarSearch uses this looser answer when it decides whether
// to put the cursor back.
bool IsCoordinateText(const char* t)
{
    if (!t || !*t)
        return false;
    int colons = 0, dots = 0;
    for (const char* p = t; *p; ++p) {
        if (*p == ':')
            ++colons;
        else if (*p == '.')
            ++dots;
        else if (*p < '0' || *p > '9')
            return false;
    }
    return colons == 1 && dots <= 2;
}

bool ReadCoordinateText(const char* text, int* x, int* y)
{
    if (!IsCoordinateText(text))
        return false;
    const char* colon = std::strchr(text, ':');
    // A side with no number has none to read: no move.
    if (colon == text || colon[1] == '\0' || (colon == text + 1 && text[0] == '.'))
        return false;
    char left[SEARCH_TEXT_SIZE];
    std::snprintf(left, sizeof left, "%.*s", int(colon - text), text);
    // Typed numbers have one decimal, universe units are ten times as fine: "123.4:56" gives 1234
    // and 560. Further decimals are cut off, so 4.35 becomes 43.
    const double vx = std::strtod(left, nullptr) * 10;
    const double vy = std::strtod(colon + 1, nullptr) * 10;
    // Checked before the conversion, because a double beyond the range of int has no defined int
    // value. The outputs stay untouched on failure.
    if (!(vx >= 0 && vx < 10000 && vy >= 0 && vy < 10000))
        return false;
    *x = int(vx);
    *y = int(vy);
    return *x <= 9999 && *y <= 9999;
}

// Returns the first matching position in `sorted` from `from` on, or -1. A `from` one past the
// last star is allowed and finds nothing, which is how stepping runs off the end.
int FindStarNameMatch(StarNameSearch* s, int from, int wholeCluster)
{
    if (!s->clusterStart || from > NUM_HYPER_STARS - 1 || from < 0)
        return -1;
    for (int i = from; i < NUM_HYPER_STARS && i >= 0;) {
        const int star = s->sorted[i];
        const char* cluster = Cluster(star);
        if (int(Utf8_charCount(cluster)) < s->clusterChars || !SameStart(cluster, s->clusterStart, s->clusterChars)) {
            // The whole cluster fails together, so it is skipped in one go. At the last cluster
            // this gives -1, which ends the loop through its i >= 0 test.
            i = NextCluster(s, i);
            continue;
        }
        const StarRecord& st = g_starArray[star];
        // With a typed prefix, stars without one are passed over, and the typed part is compared
        // with the start of the full formatted name.
        if (s->prefixStart) {
            if (st.namePrefix != 0) {
                if (wholeCluster)
                    return i;
                char full[256];
                FormatStarName(&st, full, sizeof full);
                if (s->prefixChars == 0 || SameStart(full, s->prefixStart, s->prefixChars))
                    return i;
            }
            ++i;
            continue;
        }
        // Without a prefix a cluster counts once, at its first star. If it fills positions 40 to
        // 43, a search from 41 sees the same cluster at 40 and moves on to 44; wholeCluster lifts
        // this and returns 41.
        if (!wholeCluster && i > 0 && g_starArray[s->sorted[i - 1]].clusterName == st.clusterName) {
            i = NextCluster(s, i);
            continue;
        }
        return i;
    }
    return -1;
}

// Parses the text anew on a restart or when nothing has matched yet; otherwise it goes on from the
// current match. Returns the position now current, or -1 when the text matches no star.
int SearchStars(StarNameSearch* s, int restart)
{
    if (!restart && s->firstMatch >= 0) {
        // Search on from the current match.
    } else {
        s->firstMatch = s->currentMatch = s->lastMatch = -1;
        s->clusterOnly = s->prefixOnly = 0;
        // Split in a copy, since terminators are written over the separators. prefixStart and
        // clusterStart point into `work` and hold until the next parse.
        std::memcpy(s->work, s->text, sizeof s->work);
        s->work[sizeof s->work - 1] = '\0';
        s->prefixStart = s->clusterStart = nullptr;
        s->prefixChars = s->clusterChars = s->clusterOffset = 0;
        const char sep = g_optTextGradients == 2 ? ' ' : '\t';
        char* p = s->work;
        while (*p == sep)
            ++p;
        if (*p) {
            char* end1 = p;
            while (*end1 && *end1 != sep)
                ++end1;
            char* second = end1;
            while (*second == sep)
                ++second;
            // One word is a cluster, and separators after it are ignored. With two words the first
            // is the prefix and the rest the cluster: "Alpha", separator, "Centauri" gives 5
            // prefix and 8 cluster characters.
            if (*second == '\0') {
                *end1 = '\0';
                s->clusterStart = p;
            } else {
                *end1 = '\0';
                s->prefixStart = p;
                s->prefixChars = int(Utf8_charCount(p));
                s->clusterStart = second;
            }
            s->clusterChars = int(Utf8_charCount(s->clusterStart));
            s->clusterOffset = int(Utf8_charCountRange(s->work, s->clusterStart));
        }
    }
    // After a parse currentMatch is -1, so the scan starts at position 0.
    const int position = FindStarNameMatch(s, s->currentMatch + 1, s->clusterOnly);
    s->currentMatch = position;
    if (s->firstMatch < 0)
        s->firstMatch = position;
    if (position < 0) {
        // Past the last match the search wraps to the first. If that was the sole match, the next
        // steps change: clusterOnly makes them walk the cluster's single stars, while prefixOnly
        // affects just the title in ShowSearchMatch.
        s->currentMatch = s->firstMatch;
        if (s->firstMatch == s->lastMatch && s->firstMatch != -1) {
            if (s->prefixStart)
                s->prefixOnly = 1;
            else
                s->clusterOnly = 1;
        }
    } else {
        s->lastMatch = position;
    }
    return s->currentMatch;
}

void ShowSearchMatch(TextEntryState* entry)
{
    StarNameSearch* s = s_active;
    if (!s || s->currentMatch < 0)
        return;
    const StarRecord& star = g_starArray[s->sorted[s->currentMatch]];
    if (!s->clusterOnly && !s->prefixOnly) {
        char title[SEARCH_TEXT_SIZE * 2];
        const char* cut = Utf8_skipChars(s->text, size_t(s->clusterOffset));
        // The text before the cluster stays as typed and the cluster is completed: "al" on a
        // cluster named "Alpha" shows "Alpha".
        std::snprintf(title, sizeof title, "%.*s%s", int(cut - s->text), s->text, Cluster(int(&star - g_starArray)));
        DrawSisTitleText(title, entry ? entry->cursorIndex : -1, s->clusterOffset + s->clusterChars, TitleFlags(entry, 2));
    } else {
        char name[256];
        FormatStarName(&star, name, sizeof name);
        DrawSisTitleText(name, -1, -1, 1);
    }
    DrawHyperspaceCoordinates(PackUniversePoint(g_mapCursor.x, g_mapCursor.y));
}

int StarSearchChanged(TextEntryState* entry)
{
    StarNameSearch* s = s_active;
    if (!s)
        return 1;
    // A call with unchanged text must not restart the search, or the match reached with "next"
    // would be lost.
    if (std::strcmp(s->text, s->previousText) != 0) {
        std::memcpy(s->previousText, s->text, sizeof s->previousText);
        SearchStars(s, 1);
    }
    if (s->currentMatch < 0) {
        DrawSisTitleText(s->text, entry ? entry->cursorIndex : -1, -1, TitleFlags(entry, s->text[0] ? 2 : 1));
        return 1;
    }
    const StarRecord& star = g_starArray[s->sorted[s->currentMatch]];
    const Point to{star.x, star.y};
    // The cursor moves first: the coordinates and the fuel drawn next are read from g_mapCursor.
    MoveStarMapCursor(0, 0, &to);
    ShowSearchMatch(entry);
    ShowFuelToCursor();
    return 1;
}

int StarSearchFrame(TextEntryState* entry)
{
    StarNameSearch* s = s_active;
    if (s && RepeatedInputState.cells[MenuCell(KEY_MENU_NEXT)]) {
        // SearchStars wraps at the end, so a negative result means that the text matches nothing
        // at all.
        if (SearchStars(s, 0) >= 0) {
            const StarRecord& star = g_starArray[s->sorted[s->currentMatch]];
            const Point to{star.x, star.y};
            MoveStarMapCursor(0, 0, &to);
            ShowSearchMatch(entry);
            ShowFuelToCursor();
        } else {
            PlayMenuEffect(2);
        }
    }
    BlinkShipMarker(nullptr, 0);
    Thread_sleep(28);
    return 1;
}

void RunStarSearch(MenuLoopState* owner)
{
    const Point remembered = g_mapCursor;
    auto state = std::make_unique<StarNameSearch>();
    StarNameSearch* s = state.get();
    std::memset(s, 0, sizeof *s);
    s->owner = owner;
    // Position 0 is a real match, so "none" has to be -1 and not the zero of the memset.
    s->firstMatch = s->currentMatch = s->lastMatch = -1;
    DrawSisTitleText("", 0, 0, 1);
    SpaceAsTab = g_optTextGradients == 1 ? 1 : 0;
    SortStarsByName(s);
    // Set before DoTextEntry, whose callbacks look here, and cleared below before `state` is freed
    // on return.
    s_active = s;

    TextEntryState entry{};
    entry.text = s->text;
    entry.bufferSize = SEARCH_TEXT_SIZE;
    entry.charCount = 0;
    entry.changeCallback = StarSearchChanged;
    entry.frameCallback = StarSearchFrame;
    SetMenuSounds(15, 16);
    ResetMenuRepeatDelay();
    const bool accepted = DoTextEntry(&entry) != 0;

    int x = 0, y = 0;
    // Coordinates count even when the entry was cancelled; the test below then leaves the cursor
    // on them.
    if (ReadCoordinateText(s->text, &x, &y)) {
        const Point to{int16_t(x), int16_t(y)};
        MoveStarMapCursor(0, 0, &to);
    }
    DrawSisTitleText(s->text, -1, -1, 2);
    if (!accepted && !IsCoordinateText(s->text))
        MoveStarMapCursor(0, 0, &remembered);
    s_active = nullptr;
    SpaceAsTab = 0;

    ClearCursorFlashRect();
    // A title no star has: the next ShowStarUnderCursor draws its own.
    std::snprintf(g_mapTitleText, sizeof g_mapTitleText, "%c", '\x01');
    ShowStarUnderCursor();
    ShowFuelToCursor();
    SetMenuRepeatDelay(14, 105, 7, true);
    SetMenuSounds(0, 0);
}
