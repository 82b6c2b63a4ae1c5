/*
 * Turns phrase numbers of the current conversation into text, sound clip and timestamps and hands
 * them to the speech functions in g_commSpeech. NpcPhrase takes one of three ways: seeded mode
 * goes through RobotPhrase, which splits the text at star-map calls, text with markers is
 * interpolated as a whole, and other text goes out as it is. Numbers are built from clips by
 * SpeakNumber if the conversation has a table for them. Phrase numbers start at 1 and are valid
 * only for the table of CurrentConversation, which therefore has to be set first.
 */
#include "game/comm/npc_phrases.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/options/option_globals.h"
#include "core/resources/string_table_resources.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/text/string_table.h"
#include "game/battle/battle_loop.h"
#include "game/comm/conversation_data.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"
#include "media/sound/track_player.h"

char shared_phrase_buf[SHARED_PHRASE_BUF_SIZE];
// Filled from the front, and the first 0 ends the list. A positive number is a robot table entry
// counted from 1, and -1 stands for the next lettered part of the phrase's own clip. The Lua
// functions write it during interpolation and RobotPhrase reads and clears it.
int16_t g_robotTracks[ROBOT_TRACK_SLOTS];

namespace {

// Loaded by the first robot phrase and kept until FreeRobotPhrases.
StringTable* g_robotPhrases = nullptr;

void SpliceToPlayer(const char* clip, const char* text, const char* timestamps, void (*callback)(int))
{
    SpliceTrack(clip, text, timestamps, callback);
}

bool IsSeededMode(void) { return g_optSeedType >= 2; }

StringTable* PhraseTable(void) { return StrEntry_table(CurrentConversation.phraseTable); }

// Track 11 is entries[10]. A number outside the table gives null, which RobotPhrase leaves out of
// its list.
const char* RobotClip(int n)
{
    if (!g_robotPhrases)
        return nullptr;
    if (n < 1 || static_cast<uint32_t>(n) > g_robotPhrases->count)
        return nullptr;
    return StrEntry_soundClip(&g_robotPhrases->entries[n - 1]);
}

// Takes the text chunk by chunk from SpliceInterpolatedPhrase. A chunk that left numbers in
// g_robotTracks is spoken from several clips, any other from a lettered part of the phrase's clip.
// For "Go to <%getPoint(...)%> now" with clip "x.ogg", the first chunk uses "xa.ogg", the point
// uses robot clips, and the last chunk uses "xb.ogg".
void RobotPhrase(const char* clip, const char* text, const char* timestamps, void (*callback)(int))
{
    if (!g_robotPhrases)
        g_robotPhrases = LoadStringTableResource("comm.robot.dialogue");
    ClearRobotTracks();
    // Skips the first segment of the timestamps; without a semicolon the string is used whole. The
    // plain chunks below then move on one segment each.
    if (timestamps) {
        const char* semi = std::strchr(timestamps, ';');
        if (semi)
            timestamps = semi + 1;
    }
    std::fprintf(stderr, "Received string...\n<<\n%s\n>>\n", text);
    // One byte more than the longest chunk, for the terminator. The chunk is written through the
    // raw pointer, so its length has to be read by c_str and not by size.
    std::string chunk(MAX_INTERPOLATED + 1, '\0');
    const char* rest = text;
    int counter = 0;
    bool first = true;
    while (rest) {
        const char* next = SpliceInterpolatedPhrase(chunk.data(), rest);
        std::fprintf(stderr, "Chunk\n<<%s>>\n", chunk.c_str());
        int used = 0;
        while (used < ROBOT_TRACK_SLOTS && g_robotTracks[used] != 0)
            ++used;
        if (used > 0) {
            const char* tracks[ROBOT_TRACK_SLOTS + 1] = {};
            char* built[ROBOT_TRACK_SLOTS] = {};
            int n = 0;
            for (int i = 0; i < used; ++i) {
                // Each -1 takes the next letter from the counter that the plain chunks also use,
                // so the parts of a clip stay in spoken order.
                if (g_robotTracks[i] == -1) {
                    std::fprintf(stderr, "Allocating for track %d.\n", i);
                    built[i] = static_cast<char*>(HMalloc(128));
                    MakeSubclipName(built[i], 128, clip ? clip : "", counter++);
                    tracks[n] = built[i];
                } else {
                    tracks[n] = RobotClip(g_robotTracks[i]);
                }
                std::fprintf(stderr, "RoboTrack[%d] = <<%s>>.\n", i, tracks[n] ? tracks[n] : "");
                // The index moves on only for a clip that was found, so the list has no gaps and
                // its first null is the end.
                if (tracks[n])
                    ++n;
            }
            tracks[n] = nullptr;
            std::fprintf(stderr, "Splice Multitrack string <<%s>>.\n", chunk.c_str());
            g_commSpeech.spliceMultiTrack(tracks, chunk.c_str());
            // The built names end here, so spliceMultiTrack must not hold on to the pointers after
            // it returns.
            for (int i = 0; i < used; ++i) {
                if (built[i]) {
                    std::fprintf(stderr, "Freeing track %d.\n", i);
                    HFree(built[i]);
                }
            }
            // Without this the next chunk would be taken for a multi-clip one again.
            ClearRobotTracks();
        } else if (first && !next) {
            // The phrase was never split, so its full clip is used without a letter, and the
            // callback goes with it.
            std::fprintf(stderr, "Regular splicetrack.\n");
            g_commSpeech.spliceTrack(clip, chunk.c_str(), timestamps, callback);
            return;
        } else {
            std::fprintf(stderr, "Subclip splicetrack.\n");
            char name[128];
            MakeSubclipName(name, sizeof name, clip ? clip : "", counter);
            g_commSpeech.spliceTrack(clip ? name : nullptr, chunk.c_str(), timestamps, callback);
            if (timestamps) {
                const char* semi = std::strchr(timestamps, ';');
                timestamps = semi ? semi + 1 : nullptr;
            }
            ++counter;
        }
        first = false;
        rest = next;
    }
}

}  // namespace

CommSpeechOps DefaultCommSpeechOps(void) { return CommSpeechOps{SpliceToPlayer, SpliceMultiTrack, nullptr}; }
CommSpeechOps g_commSpeech = DefaultCommSpeechOps();

// Phrase n is entries[n - 1]. No table, 0, a negative number or one above the count gives null.
StringEntry* PhraseEntry(int phrase)
{
    StringTable* table = PhraseTable();
    if (!table || phrase < 1 || static_cast<uint32_t>(phrase) > table->count)
        return nullptr;
    return &table->entries[phrase - 1];
}

// Never gives null; an unknown phrase and a disabled one both read as an empty string.
const char* PhraseText(int phrase)
{
    const char* text = StrEntry_text(PhraseEntry(phrase));
    return text ? text : "";
}

// Phrase 0 means nothing to say and is skipped silently, while a number missing from the table is
// logged.
void NpcPhrase(int phrase, void (*callback)(int))
{
    if (phrase == 0)
        return;
    StringEntry* entry = PhraseEntry(phrase);
    if (!entry) {
        LogMessage(log_Warning, "Warning: NpcPhrase(): no phrase %d in this conversation", phrase);
        return;
    }
    const char* text = PhraseText(phrase);
    const char* clip = StrEntry_soundClip(entry);
    const char* stamps = StrEntry_timestamp(entry);
    // Has to come before the interpolation below, because RobotPhrase evaluates the markers
    // itself, piece by piece, to learn which tracks belong to which piece.
    if (IsSeededMode()) {
        RobotPhrase(clip, text, stamps, callback);
        return;
    }
    if (luaVrn_hasInterpolation(text)) {
        char* copy = luaVrn_stringInterpolate(text);
        g_commSpeech.spliceTrack(clip, copy ? copy : "", stamps, callback);
        std::free(copy);
        return;
    }
    g_commSpeech.spliceTrack(clip, text, stamps, callback);
}

// Markers are not evaluated here and seeded mode makes no difference; an unknown phrase is skipped
// without a warning.
void NpcPhraseNoTimestamps(int phrase)
{
    StringEntry* entry = PhraseEntry(phrase);
    if (!entry)
        return;
    g_commSpeech.spliceTrack(StrEntry_soundClip(entry), PhraseText(phrase), nullptr, nullptr);
}

// The format has to take exactly one int. Without a number table the number is shown as text with
// no clip.
void NpcNumber(int number, const char* format)
{
    if (!format)
        format = "%d";
    if (CurrentConversation.numberSpeech) {
        SpeakNumber(number, format, nullptr);
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    g_commSpeech.spliceTrack(nullptr, text, nullptr, nullptr);
}

namespace {

// Phrases without a clip and clips past the limit are dropped. The count can reach
// MAX_NUMBER_CLIPS, and SpeakNumber then writes its null at that index, so the array needs one
// place more.
void AddNumberClip(NumberClips* list, int phrase)
{
    if (list->count >= MAX_NUMBER_CLIPS)
        return;
    const char* clip = StrEntry_soundClip(PhraseEntry(phrase));
    if (clip)
        list->clips[list->count++] = clip;
}

}  // namespace

// Goes through the dividers in table order, speaking each quotient and its name and carrying on
// with the remainder. With dividers 100, 10 and 1, the number 345 gives the digits 3, 4 and 5,
// each followed by its name if there is one. A null list marks the outermost call, which alone
// sends the clips off; nested calls append to the caller's list. The result is the number of clips
// added.
int SpeakNumber(int number, const char* format, NumberClips* clips)
{
    const NumberSpeechTable* table = CurrentConversation.numberSpeech;
    if (!table || table->dividerCount == 0)
        return 0;
    NumberClips local{};
    const bool outermost = clips == nullptr;
    char text[32] = "";
    if (outermost) {
        std::snprintf(text, sizeof text, format ? format : "%d", number);
        clips = &local;
    }
    const int before = clips->count;
    bool added = false;
    for (uint16_t d = 0; d < table->dividerCount; ++d) {
        const NumberDivider& div = table->dividers[d];
        if (div.divider <= 0)
            continue;
        const int q = number / div.divider;
        if (q == 0)
            continue;
        // The subtrahend lets an entry cover a range of its own. With divider 1 and subtrahend 10,
        // 13 gives digit phrase 3, while 25 gives 15 and is left to a later entry, and 7 falls
        // below 0 and is skipped too.
        const int i = q - div.subtrahend;
        if (i < 0)
            continue;
        if (div.digitPhrases) {
            if (i >= 10)
                continue;  // digit tables hold ten phrases
            const uint16_t p = div.digitPhrases[i];
            if (p == 0)
                continue;
            AddNumberClip(clips, p);
        } else {
            // Quotients without digit phrases are spoken as numbers themselves: 12000 with divider
            // 1000 speaks 12 and then the name. An entry with divider 1 and subtrahend 0 needs
            // digit phrases, or the same number would come back here without end.
            SpeakNumber(i, format, clips);
        }
        uint16_t name = 0;
        // The first range that fits gives the name, so narrow ranges have to come first. With
        // divider 10 and maxRemainder 1, 21 fits because its remainder is 1, and 25 goes on to the
        // next range. A divider of 0 ends the list.
        if (div.ranges) {
            for (const NumberRange* r = div.ranges; r->divider != 0; ++r) {
                if (r->maxRemainder >= number % r->divider) {
                    name = r->namePhrase;
                    break;
                }
            }
        } else {
            name = div.namePhrase;
        }
        if (name)
            AddNumberClip(clips, name);
        added = true;
        // Reduced only after the name is chosen, because the ranges test the number as it was.
        number %= div.divider;
    }
    if (outermost) {
        // Zero has a quotient of 0 for every divider and so adds nothing above; it is spoken here
        // from the last divider's digit phrases.
        if (!added) {
            const NumberDivider& last = table->dividers[table->dividerCount - 1];
            if (last.digitPhrases && number >= 0 && number < 10)
                AddNumberClip(clips, last.digitPhrases[number]);
        }
        clips->clips[clips->count] = nullptr;
        g_commSpeech.spliceMultiTrack(clips->clips, text);
    }
    return clips->count - before;
}

// The arguments are pairs of an int phrase and a const char* text. The list ends at phrase 0xFFFF
// or after a pair whose text is null, so one of the two has to be present. Phrase 0 adds only the
// text.
bool ComposeResponse(char* buffer, size_t size, ...)
{
    if (!buffer || size == 0)
        return false;
    size_t length = 0;
    bool cut = false;
    buffer[0] = '\0';
    auto append = [&](const char* piece) {
        if (!piece || cut)
            return;
        const size_t n = std::strlen(piece);
        // Equal length counts as too long, which keeps a byte for the terminator. With size 8,
        // "Hello" and then "World" give "HelloWo", and later pieces are ignored.
        if (length + n >= size) {
            std::memcpy(buffer + length, piece, size - 1 - length);
            length = size - 1;
            cut = true;
            return;
        }
        std::memcpy(buffer + length, piece, n);
        length += n;
    };
    va_list args;
    va_start(args, size);
    for (;;) {
        const int phrase = va_arg(args, int);
        if (phrase == 0xFFFF)
            break;
        const char* text = va_arg(args, const char*);
        if (phrase != 0)
            append(PhraseText(phrase));
        append(text);
        if (!text)
            break;
    }
    va_end(args);
    buffer[length] = '\0';
    if (cut)
        LogMessage(log_Error, "Error: composed response longer than its %u-byte buffer; the rest is cut",
                   static_cast<unsigned>(size));
    return !cut;
}

// The outcome is spread over several states that GetConversationSegue reads back. Victory is a
// hostile segue with g_instantVictory set, and defeat clears the battle but marks the crew as lost
// and asks for a restart. Other values change nothing.
void SetConversationSegue(int kind)
{
    switch (kind) {
    case SEGUE_PEACE: setGameState("BATTLE_SEGUE", 0); break;
    case SEGUE_HOSTILE: setGameState("BATTLE_SEGUE", 1); break;
    case SEGUE_VICTORY:
        g_instantVictory = 1;
        setGameState("BATTLE_SEGUE", 1);
        break;
    case SEGUE_DEFEAT:
        setGameState("BATTLE_SEGUE", 0);
        SetActivityFlags(CHECK_RESTART);
        GlobData.sis.crewEnlisted = CREW_GAME_LOST;
        break;
    default: break;
    }
}

int GetConversationSegue(void)
{
    if (getGameState("BATTLE_SEGUE"))
        return g_instantVictory ? SEGUE_VICTORY : SEGUE_HOSTILE;
    // Both marks of a defeat are needed; with only one of them the answer is peace.
    if (GlobData.sis.crewEnlisted == CREW_GAME_LOST && ActivityFlagsSet(CHECK_RESTART))
        return SEGUE_DEFEAT;
    return SEGUE_PEACE;
}

int PhraseIdByName(const char* name)
{
    StringTable* table = PhraseTable();
    StringEntry* e = StringTable_findByName(table, name);
    if (!e)
        return -1;
    // Takes the table's count off the entry's index and adds one: index 203 in a table of 200
    // gives phrase 4.
    return static_cast<int>(e->index - table->count) + 1;
}

const char* PhraseNameById(int phrase) { return StrEntry_name(PhraseEntry(phrase)); }

// Blanks the text inside the loaded table, so the phrase stays empty for everyone who reads that
// table. IsPhraseEnabled recognises it by this empty text.
void DisablePhrase(int phrase)
{
    StringEntry* e = PhraseEntry(phrase);
    if (e && e->data)
        e->data[0] = '\0';
}

bool IsPhraseEnabled(int phrase) { return PhraseText(phrase)[0] != '\0'; }

void ClearRobotTracks(void) { std::memset(g_robotTracks, 0, sizeof g_robotTracks); }

// Takes the first free slot, so tracks keep the order of the calls. When the slots are full,
// further tracks are dropped.
void AddRobotTrack(int16_t slot)
{
    for (int16_t& t : g_robotTracks) {
        if (t == 0) {
            t = slot;
            return;
        }
    }
}

// Expects text at a "<%" and returns the place after the matching "%>", counting nested markers:
// "<%a<%b%>c%>d" gives "d". A marker that is never closed runs to the end of the string.
const char* SkipInterpolation(const char* text)
{
    if (*text != '<')
        return text;
    int depth = 1;
    const char* p = text + 2;
    while (*p) {
        if (p[0] == '<' && p[1] == '%') {
            ++depth;
            p += 2;
        } else if (p[0] == '%' && p[1] == '>') {
            p += 2;
            if (--depth == 0)
                return p;
        } else {
            ++p;
        }
    }
    return p;
}

// A plain search for the names, without running the script. removeIfSeeded is left out because it
// queues no tracks, so its result can stay in the surrounding chunk.
bool CallsSeededFunction(const char* start, const char* end)
{
    static const char* const names[] = {"getPoint", "getStarName", "getConstellation", "getColor", "swapIfSeeded"};
    const std::string piece(start, static_cast<size_t>(end - start));
    for (const char* n : names)
        if (piece.find(n) != std::string::npos)
            return true;
    return false;
}

// Writes one chunk to out, which has to hold MAX_INTERPOLATED + 1 bytes, and returns where the
// next one starts, or null at the end. Markers without a star-map call are evaluated and joined to
// the text around them.
const char* SpliceInterpolatedPhrase(char* out, const char* text)
{
    size_t length = 0;
    bool seededDone = false;
    out[0] = '\0';
    auto append = [&](const char* piece, size_t n) {
        // A piece is added whole or not at all, so on overflow out keeps what fitted before and is
        // still terminated.
        if (length + n > MAX_INTERPOLATED)
            return false;
        std::memcpy(out + length, piece, n);
        length += n;
        out[length] = '\0';
        return true;
    };
    const char* p = text;
    for (;;) {
        const char* open = std::strstr(p, "<%");
        if (!open) {
            if (seededDone)
                return *p ? p : nullptr;
            if (!append(p, std::strlen(p))) {
                std::fprintf(stderr, "String too long to interpolate.\n");
            }
            return nullptr;
        }
        if (seededDone)
            return open;
        if (!append(p, static_cast<size_t>(open - p))) {
            std::fprintf(stderr, "String too long to interpolate.\n");
            return nullptr;
        }
        const char* end = SkipInterpolation(open);
        const bool seeded = CallsSeededFunction(open, end);
        // Stops before evaluating the call if out already holds text. Evaluating it would queue
        // tracks, and they would then be taken for this whole chunk.
        if (seeded && length > 0)
            return open;
        const std::string piece(open, static_cast<size_t>(end - open));
        char* value = luaVrn_stringInterpolate(piece.c_str());
        // Ends the phrase here, but the text gathered so far stays in out and is still spoken.
        if (!value) {
            std::fprintf(stderr, "Interpolation failure (null return).\n");
            return nullptr;
        }
        const bool fits = append(value, std::strlen(value));
        std::free(value);
        if (!fits) {
            std::fprintf(stderr, "String too long to interpolate.\n");
            return nullptr;
        }
        if (seeded)
            seededDone = true;
        p = end;
    }
}

// Puts a letter before the extension: "x.ogg" with n 1 gives "xb.ogg". A clip without ".ogg" is
// copied unchanged.
void MakeSubclipName(char* out, size_t size, const char* clip, int n)
{
    const char* dot = std::strstr(clip, ".ogg");
    if (!dot) {
        std::snprintf(out, size, "%s", clip);
        return;
    }
    std::snprintf(out, size, "%.*s%c.ogg", static_cast<int>(dot - clip), clip, 'a' + n);
}

void FreeRobotPhrases(void)
{
    if (g_robotPhrases)
        StringTable_destroy(g_robotPhrases);
    // Reset to null so that the next robot phrase loads the table again.
    g_robotPhrases = nullptr;
}
