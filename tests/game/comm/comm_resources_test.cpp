// A talk's resources over the generated default content: the alternates its
// script asks for (music, portrait, colour table) are loaded and owned by
// the talk, a second talk loads them again, and the colour map a talk is
// brought in with follows the entry its script moved the colour table to.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/options/option_globals.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_input.h"
#include "media/sound/track_player.h"
#include "fakes/log_capture.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "game/comm/conversation_harness.h"
#include "game/comm/portrait_animation.h"
#include "game/state/game_globals.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/canvas/canvas.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/palette_transform.h"
#include "media/sound/sound_resources.h"
#include "media/sound/sound_test_support.h"

namespace comm_resources_test {

namespace {

struct State {
    const char* name;
    int value;
};

// The harness's talk over the real content mounted above its own directory,
// with the sound library up so that music decodes.
class CommResources : public commtest::ConversationTest {
protected:
    void SetUp() override
    {
        commtest::ConversationTest::SetUp();
        const std::string content = std::string(VRN_BINARY_DIR) + "/content";
        MountContentDir(content.c_str(), nullptr, "");
        ASSERT_NE(g_contentMount, nullptr);
        RegisterGfxResourceTypes();
        InstallAudioResTypes();
        ASSERT_GT(LoadResourceIndexes(g_contentDir), 0);
        // The sound library and the colour maps as the program has them; a
        // test of this process may have set them up for good already.
        madeSound_ = g_audioSources[0].streamMutex == nullptr;
        if (madeSound_)
            soundtest::StartSoundLibrary(44100, MIX_FORMAT_STEREO16, MIX_QUALITY_LINEAR, 0);
        // The scripts set and fade the colour maps of their tables.
        madeColorMaps_ = ColorMapsLock() == nullptr;
        if (madeColorMaps_)
            InitColorMaps();
        savedSis_ = GlobData.sis;
    }
    void TearDown() override
    {
        // A fade a script started reads its colour table: done before the
        // table goes, as the talk's end steps do.
        FinishFadesAndTransforms();
        if (loaded_)
            FreeCommResources();
        if (inited_ && CurrentConversation.uninit)
            CurrentConversation.uninit();
        if (sessionOpen_)
            CommSession_end();
        g_commTalkDone = false;
        g_commResourceFlags = 0;
        CurrentConversation = ConversationData{};
        GlobData.sis = savedSis_;
        if (madeColorMaps_)
            UninitColorMaps();
        if (madeSound_)
            soundtest::StopSoundLibrary();
        commtest::ConversationTest::TearDown();
        // The content's mount and the places remembered for a reload go
        // with the repository the fixture destroyed.
        CloseContentRepository();
    }
    void SetStates(const std::vector<State>& states)
    {
        for (const State& s : states)
            setGameState(s.name, s.value);
    }
    // The script's init and the talk's resources, as the session loads them.
    void Load(int id)
    {
        g_commResourceFlags = 0;
        ConversationData* data = GetConversationData(id);
        ASSERT_NE(data, nullptr);
        CurrentConversation = *data;
        inited_ = true;
        LoadCommResources();
        loaded_ = true;
    }
    void Free()
    {
        FinishFadesAndTransforms();
        FreeCommResources();
        loaded_ = false;
        if (CurrentConversation.uninit)
            CurrentConversation.uninit();
        inited_ = false;
    }
    // Load and then the script's intro, as far as its first speech.
    void LoadAndIntro(int id)
    {
        Load(id);
        CommSession_begin(&session_);
        sessionOpen_ = true;
        g_commTalkDone = true;
        if (CurrentConversation.intro)
            CurrentConversation.intro();
    }
    static uint32_t RefCount(const char* key)
    {
        ResourceDesc* d = Res_lookup(Res_currentIndex(), key);
        return d ? d->refcount : 0xFFFFFFFFu;
    }

    bool madeSound_ = false;
    bool madeColorMaps_ = false;
    bool loaded_ = false;
    bool inited_ = false;
    bool sessionOpen_ = false;
    DurUruru savedSis_{};
};

struct AltCase {
    const char* name;
    int id;
    std::vector<State> states;
    bool extended;
    uint8_t flag;
    const char* key;  // the alternate's key in the default content
};

// Each alternate a script of the game asks for loads through its loader
// alone: it leaves the index (the talk owns it, no reference is left behind)
// and the flag stays set. A second talk loads it again.
TEST_F(CommResources, AlternatesLoadAndLeaveTheIndex)
{
    const std::vector<AltCase> cases = {
        {"the commander before the radioactives", CONV_STARBASE, {}, false, COMM_ALT_MUSIC,
         "comm.commander.lowpower.music"},
        {"the restored starbase", CONV_STARBASE, {{"STARBASE_AVAILABLE", 1}}, false, COMM_ALT_MUSIC,
         "comm.starbase.music"},
        {"the freed VYLLIX", CONV_VYLLIX, {{"VYLLIX_UNLEASHED", 1}}, false, COMM_ALT_MUSIC,
         "comm.vyllix.process.music"},
        {"the Corvath rebels", CONV_CORVATH_REBEL, {}, false, COMM_ALT_MUSIC, "comm.corvath.rebel.music"},
        {"the XANDREL in the extended game", CONV_XANDREL, {}, true, COMM_ALT_COLORTABLE,
         "comm.xandrel.alt.colortable"},
        {"the RINDAK in the extended game", CONV_RINDAK, {}, true, COMM_ALT_PORTRAIT, "comm.rindak.alt.graphics"},
    };
    for (const AltCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Res_hasKey(c.key));
        SetStates(c.states);
        GlobData.sis.extended = c.extended ? 1 : 0;
        for (int talk = 1; talk <= 2; ++talk) {
            SCOPED_TRACE(talk == 1 ? "first talk" : "second talk");
            LogCapture log;
            Load(c.id);
            EXPECT_NE(g_commResourceFlags & c.flag, 0) << "the alternate did not load";
            EXPECT_FALSE(Res_isLoaded(c.key)) << "the index still holds the alternate";
            EXPECT_EQ(RefCount(c.key), 0u);
            EXPECT_FALSE(log.contains("referenced")) << "a detach was refused";
            if (c.flag == COMM_ALT_MUSIC) {
                EXPECT_NE(CurrentConversation.music, nullptr);
            }
            if (c.flag == COMM_ALT_COLORTABLE) {
                ASSERT_NE(CurrentConversation.colorTable, nullptr);
                EXPECT_GT(StrEntry_tableCount(CurrentConversation.colorTable), 0);
            }
            if (c.flag == COMM_ALT_PORTRAIT) {
                ASSERT_NE(CurrentConversation.portraitFrame, nullptr);
                // Not the normal portrait, whose frames stay in the index unloaded.
                EXPECT_EQ(RefCount(CurrentConversation.portraitKey), 0u);
            }
            EXPECT_NE(CurrentConversation.phraseTable, nullptr);
            Free();
        }
        SetStates({{"STARBASE_AVAILABLE", 0}, {"VYLLIX_UNLEASHED", 0}});
        GlobData.sis.extended = 0;
    }
}

// An alternate missing from the content: the talk falls back to the
// record's own resource and clears the flag.
TEST_F(CommResources, AMissingAlternateFallsBack)
{
    Load(CONV_VYLLIX);
    FreeCommResources();
    loaded_ = false;
    CurrentConversation.altMusicKey = "comm.vyllix.no.such.music";
    CurrentConversation.altColorTableKey = "comm.vyllix.no.such.colortable";
    g_commResourceFlags = COMM_ALT_MUSIC | COMM_ALT_COLORTABLE;
    LoadCommResources();
    loaded_ = true;
    EXPECT_EQ(g_commResourceFlags & (COMM_ALT_MUSIC | COMM_ALT_COLORTABLE), 0);
    EXPECT_NE(CurrentConversation.music, nullptr);
    EXPECT_NE(CurrentConversation.colorTable, nullptr);
}

// A string table the index cannot give away (someone else holds it) is
// not handed out: the caller would free what the index still points to.
TEST_F(CommResources, AHeldStringTableIsNotHandedOut)
{
    const char* key = "comm.xandrel.alt.colortable";
    ASSERT_NE(Res_get(key), nullptr);
    LogCapture log;
    EXPECT_EQ(LoadStringTableResource(key), nullptr);
    EXPECT_TRUE(log.contains("in use"));
    EXPECT_EQ(RefCount(key), 1u);
    Res_release(key);
    EXPECT_EQ(RefCount(key), 0u);
    StringTable* table = LoadStringTableResource(key);
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(Res_isLoaded(key));
    StringTable_destroy(table);
    // Loaded afresh, not the freed one.
    StringTable* again = LoadStringTableResource(key);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(StrEntry_tableCount(StringTable_firstEntry(again)), 0);
    StringTable_destroy(again);
}

// The portraits of the talks whose scripts switch or fade their colours are
// drawn through the colour map their colour table sets, and every entry of
// the table is a map of its own: the VYLLIX prison tint, the PLIM's anger,
// the KESSIK council's colours and the commander's dim maps 1-3 (the
// flicker steps between them). That map is not one of the base palette's,
// so the talk leaves the rest of the game's pictures alone.
TEST_F(CommResources, TheSwitchingPortraitsTakeTheirTalksColourMap)
{
    const struct {
        const char* portrait;
        const char* table;
        int entries;
    } cases[] = {
        {"comm.vyllix.graphics", "comm.vyllix.colortable", 2},
        {"comm.plim.graphics", "comm.plim.colortable", 2},
        {"comm.hushward.graphics", "comm.hushward.colortable", 2},
        {"comm.commander.graphics", "comm.commander.colortable", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.portrait);
        StringTable* table = LoadStringTableResource(c.table);
        ASSERT_NE(table, nullptr);
        std::vector<ColorMapData> maps;
        for (int i = 0; i < c.entries; ++i) {
            StringEntry* e = StrEntry_atIndex(StringTable_firstEntry(table), i);
            ASSERT_NE(e, nullptr) << i;
            maps.push_back(GetColorMapData(reinterpret_cast<uint8_t*>(e->data), e->length));
        }
        const int map = GetColorMapFirstIndex(maps[0]);
        EXPECT_NE(map, 0) << "the base palette's first map";
        for (size_t i = 0; i < maps.size(); ++i) {
            EXPECT_EQ(GetColorMapFirstIndex(maps[i]), map) << i;
            for (size_t k = 0; k < i; ++k)
                EXPECT_FALSE(maps[i].size() == maps[k].size() &&
                             std::memcmp(maps[i].data(), maps[k].data(), maps[i].size()) == 0)
                    << "entries " << k << " and " << i << " are the same map";
        }
        Drawable* portrait = static_cast<Drawable*>(LoadGfxResource(c.portrait));
        ASSERT_NE(portrait, nullptr);
        EXPECT_GE(portrait->maxIndex, 3);
        for (int i = 0; i <= portrait->maxIndex; ++i) {
            KMX_DrawImage* image = portrait->frames[i].image;
            ASSERT_NE(image, nullptr) << i;
            EXPECT_EQ(image->colorMapIndex, map) << i;
            EXPECT_TRUE(KMX_DrawCanvas_IsPaletted(image->normal)) << i;
        }
        DeleteDrawable(portrait);
        StringTable_destroy(table);
    }
}

// The commander's blink (portrait frames 1-3) lays his lids over his eyes:
// every pixel of a blink frame is the portrait's own at that place or the
// colour of his face, so that no box of another colour shows where his eyes
// close.
TEST_F(CommResources, TheCommandersBlinkShowsOnlyTheColoursOfHisFace)
{
    Drawable* portrait = static_cast<Drawable*>(LoadGfxResource("comm.commander.graphics"));
    ASSERT_NE(portrait, nullptr);
    ASSERT_GE(portrait->maxIndex, 3);
    Frame* base = &portrait->frames[0];
    const int bw = base->extent.width, bh = base->extent.height;
    std::vector<uint8_t> whole(size_t(bw) * bh);
    GetFrameIndexRows(base, whole.data(), bw, bh, 1);
    // Between his eyes and his mouth.
    const uint8_t face = whole[size_t(56) * bw + 62];
    for (int f = 1; f <= 3; ++f) {
        SCOPED_TRACE(f);
        Frame* blink = &portrait->frames[f];
        const Point hot = GetFrameHotSpot(blink);
        const int w = blink->extent.width, h = blink->extent.height;
        std::vector<uint8_t> px(size_t(w) * h);
        GetFrameIndexRows(blink, px.data(), w, h, 1);
        int strange = 0, lid = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int bx = x - hot.x, by = y - hot.y;
                ASSERT_TRUE(bx >= 0 && bx < bw && by >= 0 && by < bh);
                const uint8_t p = px[size_t(y) * w + x];
                if (p == whole[size_t(by) * bw + bx])
                    continue;
                ++(p == face ? lid : strange);
            }
        EXPECT_GT(lid, 0) << "the lids cover nothing";
        EXPECT_EQ(strange, 0) << "pixels of neither the portrait nor the face";
    }
    DeleteDrawable(portrait);
}

struct MapCase {
    const char* name;
    int id;
    std::vector<State> states;
    std::set<int> entries;  // the colour-table entries the talk may come in with
};

// The colour map a talk comes in with is the entry its script moved the
// colour table to: the VYLLIX prison tint, the PLIM angry face below
// resolution factor 2, the KESSIK council's own colours, the commander's dim
// base. Without a move it is the table's first map.
TEST_F(CommResources, TheColourTableSwitchShows)
{
    const std::vector<MapCase> cases = {
        {"the VYLLIX prison", CONV_VYLLIX, {}, {1}},
        {"the freed VYLLIX", CONV_VYLLIX, {{"VYLLIX_UNLEASHED", 1}}, {0}},
        {"the PLIM for good enemies", CONV_PLIM, {{"MET_PLIM_BEFORE", 1}, {"PLIM_MANNER", 2}}, {1}},
        {"the KESSIK council at the party",
         CONV_KESSIK,
         {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"KESSIK_PARTY", 1}, {"KESSIK_MANNER", 3}},
         {1}},
        {"the commander on low power", CONV_STARBASE, {}, {1, 2, 3}},
        {"the commander with the radioactives given",
         CONV_STARBASE,
         {{"STARBASE_VISITED", 1}, {"RADIOACTIVES_PROVIDED", 1}},
         {0}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetStates(c.states);
        LoadAndIntro(c.id);
        StringEntry* first = CommFirstColorMap();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(c.entries.count(StrEntry_index(first)), 1u) << "entry " << StrEntry_index(first);
        // The maps differ, so that the switch is seen.
        StringEntry* zero = StringTable_firstEntry(StrEntry_table(first));
        if (first != zero) {
            EXPECT_TRUE(first->length != zero->length || std::memcmp(first->data, zero->data, zero->length) != 0);
        }
        CommSession_end();
        sessionOpen_ = false;
        Free();
        for (const State& s : c.states)
            setGameState(s.name, 0);
    }
}

// The first speech of a talk brings it in with the map its script moved
// the colour table to, and the talk's end leaves the base palette's maps
// (the menus' bevels are drawn through map 0) as they were.
TEST_F(CommResources, TheFirstSpeechShowsTheSwitchedMapAndTheTalkLeavesTheBaseMaps)
{
    StringTable* main = LoadStringTableResource("colortable.main");
    ASSERT_NE(main, nullptr);
    StringEntry* base = StringTable_firstEntry(main);
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(SetColorMap(GetColorMapData(reinterpret_cast<uint8_t*>(base->data), base->length)), 1);
    StringTable_destroy(main);
    std::vector<uint32_t> before;
    for (int map : {0, 1, 53})
        for (int k : {7, 8, 100, 200})
            before.push_back(ColorToWord(GetColorMapColor(map, k)));
    const std::vector<MapCase> cases = {
        {"the VYLLIX prison", CONV_VYLLIX, {}, {1}},
        {"the freed VYLLIX", CONV_VYLLIX, {{"VYLLIX_UNLEASHED", 1}}, {0}},
        {"the PLIM for good enemies", CONV_PLIM, {{"MET_PLIM_BEFORE", 1}, {"PLIM_MANNER", 2}}, {1}},
        {"the PLIM as friends", CONV_PLIM, {{"MET_PLIM_BEFORE", 1}}, {0}},
        {"the KESSIK council at the party",
         CONV_KESSIK,
         {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"KESSIK_PARTY", 1}, {"KESSIK_MANNER", 3}},
         {1}},
        {"the commander on low power", CONV_STARBASE, {}, {1, 2, 3}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetStates(c.states);
        Load(c.id);
        CommSession_begin(&session_);
        sessionOpen_ = true;
        g_commTalkDone = false;
        if (CurrentConversation.intro)
            CurrentConversation.intro();
        StringEntry* entry = CommFirstColorMap();
        ASSERT_NE(entry, nullptr);
        const int index = StrEntry_index(entry);
        EXPECT_EQ(c.entries.count(index), 1u) << "entry " << index;
        PlayNpcSpeech(0xFFFF);
        // The live map is the entry's, colour by colour.
        const ColorMapData data = GetColorMapData(reinterpret_cast<uint8_t*>(entry->data), entry->length);
        const int map = GetColorMapFirstIndex(data);
        for (int k : {7, 8, 100, 200}) {
            const uint8_t* rgb = data.data() + 2 + 3 * k;
            const Color live = GetColorMapColor(map, k);
            EXPECT_EQ(std::vector<int>({live.r, live.g, live.b}), std::vector<int>({rgb[0], rgb[1], rgb[2]}))
                << "colour " << k << " of map " << map;
        }
        CommSession_end();
        sessionOpen_ = false;
        Free();
        g_commTalkDone = false;
        for (const State& s : c.states)
            setGameState(s.name, 0);
        std::vector<uint32_t> after;
        for (int m : {0, 1, 53})
            for (int k : {7, 8, 100, 200})
                after.push_back(ColorToWord(GetColorMapColor(m, k)));
        EXPECT_EQ(after, before);
    }
}

// Whatever maps a talk's colour table writes, the talk's end puts them back
// as the talk found them: here every entry of the PLIM's table is made to
// write map 0, the map the menus are drawn through. A fade the script
// started may still be running when the talk's resources go.
TEST_F(CommResources, TheMapsATalksTableWritesAreBackAfterTheTalk)
{
    StringTable* main = LoadStringTableResource("colortable.main");
    ASSERT_NE(main, nullptr);
    StringEntry* base = StringTable_firstEntry(main);
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(SetColorMap(GetColorMapData(reinterpret_cast<uint8_t*>(base->data), base->length)), 1);
    StringTable_destroy(main);
    const auto mapZero = [] {
        std::vector<uint32_t> colours;
        for (int k = 0; k < 256; ++k)
            colours.push_back(ColorToWord(GetColorMapColor(0, k)));
        return colours;
    };
    const std::vector<uint32_t> before = mapZero();
    // The PLIM as good enemies: their angry colours fade in and may still be
    // fading when the talk ends.
    const std::vector<MapCase> cases = {
        {"the PLIM for good enemies, their fade running", CONV_PLIM, {{"MET_PLIM_BEFORE", 1}, {"PLIM_MANNER", 2}},
         {1}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetStates(c.states);
        Load(c.id);
        StringEntry* first = CommFirstColorMap();
        ASSERT_NE(first, nullptr);
        for (int n = 0; n < StrEntry_tableCount(first); ++n) {
            StringEntry* e = StrEntry_atIndex(first, n);
            ASSERT_GE(e->length, 2u + 768u);
            auto* bytes = reinterpret_cast<uint8_t*>(e->data);
            bytes[1] = uint8_t(bytes[1] - bytes[0]);
            bytes[0] = 0;
        }
        CommSession_begin(&session_);
        sessionOpen_ = true;
        g_commTalkDone = false;
        if (CurrentConversation.intro)
            CurrentConversation.intro();
        PlayNpcSpeech(0xFFFF);
        EXPECT_NE(mapZero(), before) << "the talk did not write map 0";
        CommSession_end();
        sessionOpen_ = false;
        // The resources go as the session lets them go, a fade or not.
        FreeCommResources();
        loaded_ = false;
        if (CurrentConversation.uninit)
            CurrentConversation.uninit();
        inited_ = false;
        g_commTalkDone = false;
        EXPECT_LT(PaletteTransformHighestSlot(), 0) << "a fade outlived the talk's table";
        for (const State& s : c.states)
            setGameState(s.name, 0);
        EXPECT_EQ(mapZero(), before);
    }
}

// In the extended game at resolution factor 2 the dim base shows one of
// the portrait's frames 40-54 with the mouth still; the radioactives bring
// back frame 0 and the mouth.
TEST_F(CommResources, TheDimBaseAtHighResolution)
{
    ResolutionFactor = 2;
    GlobData.sis.extended = 1;
    GlobData.sis.elementAmounts[6] = 10;
    LoadAndIntro(CONV_STARBASE);
    Frame* base = CurrentConversation.portraitFrame;
    ASSERT_NE(base, nullptr);
    EXPECT_GE(base->index, 40);
    EXPECT_LE(base->index, 54);
    EXPECT_NE(CurrentConversation.talking.flags & TALK_NONE, 0);
    // The first visit's menu; 58 leads to the radioactives menu with them aboard.
    Choose(58);
    Choose(54);
    ASSERT_NE(CurrentConversation.portraitFrame, nullptr);
    EXPECT_EQ(CurrentConversation.portraitFrame->index, 0);
    EXPECT_EQ(CurrentConversation.talking.flags & TALK_NONE, 0);
    EXPECT_EQ(StrEntry_index(CommFirstColorMap()), 0);
    CommSession_end();
    sessionOpen_ = false;
}

}  // namespace

namespace {

// Reading the subtitles page by page (speech off, no smooth scrolling): at
// text speed 0 a new page holds the speech until the reader turns it (right
// or cancel); at another speed the hold ends with the page's reading time.
TEST_F(CommResources, AtTextSpeedZeroAPageWaitsForTheReader)
{
    // A voice clip of the content, read as two pages.
    StringTable* phrases = LoadStringTableResource("comm.starbase.dialogue");
    ASSERT_NE(phrases, nullptr);
    const char* clip = StrEntry_soundClip(&phrases->entries[0]);
    if (!clip)
        StringTable_destroy(phrases);
    ASSERT_NE(clip, nullptr);
    const int32_t savedSpeech = g_optSpeech, savedSmooth = g_optSmoothScroll;
    const uint8_t savedFlags = GlobData.SoundFlags;
    g_optSpeech = 0;
    g_optSmoothScroll = 0;
    CommSession_begin(&session_);
    sessionOpen_ = true;
    for (const uint8_t speed : {uint8_t(0), uint8_t(4)}) {
        SCOPED_TRACE(int(speed));
        GlobData.SoundFlags = speed;
        fakes::ManualClock clock;
        fakes::ScriptedInput input;
        const uint32_t turnAt = clock.nowMs() + 30000;
        input.add({{turnAt, MenuCell(KEY_MENU_RIGHT), true}, {turnAt + 50, MenuCell(KEY_MENU_RIGHT), false}});
        SpliceTrack(clip, "The first page.\nThe second page.", "1500,1500", nullptr);
        BeginTrackPlayback();
        TalkSegueState t{};
        t.waitTrack = 0xFFFF;
        TalkSegueInput(&t);  // the first page
        const char* first = GetCurrentSubtitle();
        ASSERT_NE(first, nullptr);
        JumpTrackToNextPage();
        ASSERT_NE(GetCurrentSubtitle(), first) << "the second page";
        const uint32_t start = clock.nowMs();
        TalkSegueInput(&t);
        const uint32_t held = clock.nowMs() - start;
        if (speed == 0) {
            EXPECT_GE(held, turnAt - start) << "held until the reader turned the page";
        } else {
            EXPECT_LT(held, turnAt - start) << "not until the key";
        }
        DiscardTrack();
    }
    g_optSpeech = savedSpeech;
    g_optSmoothScroll = savedSmooth;
    GlobData.SoundFlags = savedFlags;
    StringTable_destroy(phrases);
}

}  // namespace

}  // namespace comm_resources_test
