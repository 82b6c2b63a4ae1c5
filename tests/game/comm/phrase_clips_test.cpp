// The default content's voice clips last as long as their subtitles take to
// read: the last page of a phrase stays on screen until its clip ends, so a
// clip that is shorter than the reading time takes the text away unread.
#include <gtest/gtest.h>

#include <string>

#include "core/content/content_dirs.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "game/battle/battle_harness.h"
#include "media/sound/sound_decoder.h"

namespace phrase_clips_test {

namespace {

// A reader's time for a phrase: 80 ms a character of each line (a page),
// at least a second a page, as the track player times pages it has no
// clip for.
int ReadingMs(const std::string& text)
{
    int total = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const int length = int((end == std::string::npos ? text.size() : end) - start);
        if (length > 0)
            total += std::max(1000, 80 * length);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return total;
}

int ClipMs(const char* clip)
{
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, clip, 4096, 0, 0);
    if (!d)
        return -1;
    const int ms = int(d->length * 1000.0f + 0.5f);
    SoundDecoder_Free(d);
    return ms;
}

TEST(PhraseClips, AThreeLineSubtitleStaysAsLongAsItTakesToRead)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    StringTable* table = LoadStringTableResource("comm.commander.dialogue");
    ASSERT_NE(table, nullptr);
    StringEntry* first = StringTable_firstEntry(table);
    // Phrase 10 fills three lines of the dialogue window's subtitles.
    StringEntry* e = StrEntry_atIndex(first, 9);
    const std::string text = StrEntry_text(e);
    ASSERT_GE(text.size(), 80u) << text;
    const int ms = ClipMs(StrEntry_soundClip(e));
    EXPECT_GE(ms, ReadingMs(text)) << text;
    EXPECT_GE(ms, 7000) << text;
    StringTable_destroy(table);
}

TEST(PhraseClips, EveryPhraseOfTheConversationsHasTimeToBeRead)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    for (const char* key : {"comm.commander.dialogue", "comm.starbase.dialogue", "comm.quendel.dialogue",
                            "comm.temurak.dialogue", "comm.gostrane.dialogue", "comm.omberlux.dialogue",
                            "comm.hushward.dialogue", "comm.corvath.rebel.dialogue"}) {
        SCOPED_TRACE(key);
        StringTable* table = LoadStringTableResource(key);
        ASSERT_NE(table, nullptr);
        StringEntry* first = StringTable_firstEntry(table);
        const int count = StrEntry_tableCount(first);
        for (int i = 0; i < count; ++i) {
            StringEntry* e = StrEntry_atIndex(first, i);
            const char* clip = StrEntry_soundClip(e);
            if (!clip || !*clip)
                continue;
            const std::string text = StrEntry_text(e);
            EXPECT_GE(ClipMs(clip), ReadingMs(text)) << "phrase " << i + 1 << ": " << text;
        }
        StringTable_destroy(table);
    }
}

}  // namespace

}  // namespace phrase_clips_test
