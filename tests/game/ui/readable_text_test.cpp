// Text a player must read stands out from what it is drawn on, and numbers
// keep clear of the labels and strips beside them, with the real generated
// pictures and fonts: the victory tally's grey lines on the tally's panel,
// the red alert's red lines on the encounter's backdrop, the flagship's crew
// number in the place of the crew label, and the cargo screen's free room
// above the panel's status strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/resources/string_table_resources.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/battle/battle_harness.h"
#include "game/orbit/cargo_screen.h"
#include "game/state/kernel_globals.h"
#include "game/ui/sis_status_text.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace readable_text_test {

namespace {

// The contrast of two colours as screen readers of text weigh it: the
// relative luminances of the two, each plus 0.05, the lighter over the
// darker (1 for equal colours, 21 for black on white).
double Luminance(int r, int g, int b)
{
    auto linear = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double Contrast(Color a, Color b)
{
    const double la = Luminance(a.r, a.g, a.b), lb = Luminance(b.r, b.g, b.b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Small text needs a contrast of 4.5 to be read with ease.
constexpr double kReadable = 4.5;

struct Box {
    int x, y, w, h;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
};

bool Inside(const Box& in, const Box& out)
{
    return in.x >= out.x && in.y >= out.y && in.right() <= out.right() && in.bottom() <= out.bottom();
}

bool Overlap(const Box& a, const Box& b)
{
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

std::string Str(const Box& b)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%d, %d, %d x %d)", b.x, b.y, b.w, b.h);
    return buf;
}

Box FromRect(const Rect& r) { return Box{r.corner.x, r.corner.y, r.extent.width, r.extent.height}; }

// The box the glyphs of `text` cover at 1x, drawn in `font` at the baseline
// point with the alignment.
Box TextBox(Font* font, const char* text, int x, int y, int32_t align)
{
    Font* const old = SelectFont(font);
    TextRun run{{int16_t(x), int16_t(y)}, text, align, 0xFFFF};
    Rect r{};
    GetTextExtent(&run, &r, nullptr, 0);
    const Box b = FromRect(r);
    SelectFont(old);
    return b;
}

// The box of the pixels the glyphs of `text` ink (the cells of a font are
// higher than their figures).
Box InkBox(Font* font, const char* text, int x, int y, int32_t align)
{
    const Box cells = TextBox(font, text, x, y, align);
    int left = 1 << 14, top = 1 << 14, right = -(1 << 14), bottom = -(1 << 14);
    int pen = cells.x;
    for (const char* c = text; *c; ++c) {
        const Glyph* g = FindGlyph(font, static_cast<unsigned char>(*c));
        if (!g)
            continue;
        for (int row = 0; row < g->height; ++row)
            for (int col = 0; col < g->width; ++col)
                if (g->pixels[row * g->pitch + col] != 0) {
                    const int px = pen - g->hotX + col, py = y - g->hotY + row;
                    left = std::min(left, px);
                    right = std::max(right, px + 1);
                    top = std::min(top, py);
                    bottom = std::max(bottom, py + 1);
                }
        pen += font->charSpacing + g->advance;
    }
    return right < left ? Box{x, y, 0, 0} : Box{left, top, right - left, bottom - top};
}

// The frame's box where a stamp at (x, y) puts it.
Box StampBox(Frame* f, int x, int y)
{
    const Point hot = GetFrameHotSpot(f);
    return Box{x - hot.x, y - hot.y, f->extent.width, f->extent.height};
}

class ReadableText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(battletest::OpenBattleContent());
        savedFactor_ = ResolutionFactor;
        ResolutionFactor = 0;
        table_ = LoadStringTableResource("text.kelvast");
        ASSERT_NE(table_, nullptr);
        first_ = StringTable_firstEntry(table_);
        for (const char* key : {"font.micro", "font.tiny", "font.tiny.bold", "font.kelvast"}) {
            Font* f = static_cast<Font*>(LoadGfxResource(key));
            ASSERT_NE(f, nullptr) << key;
            fonts_.push_back(f);
        }
    }
    void TearDown() override
    {
        for (Font* f : fonts_)
            DeleteFont(f);
        for (Drawable* d : pictures_)
            DeleteDrawable(d);
        if (table_)
            StringTable_destroy(table_);
        ResolutionFactor = savedFactor_;
    }
    Font* micro() const { return fonts_[0]; }
    Font* tiny() const { return fonts_[1]; }
    Font* tinyBold() const { return fonts_[2]; }
    Font* kelvast() const { return fonts_[3]; }
    const char* game(int n) const { return StrEntry_text(StrEntry_atIndex(first_, n)); }
    Frame* picture(const char* key, uint16_t frame)
    {
        Drawable* d = static_cast<Drawable*>(LoadGfxResource(key));
        if (!d)
            return nullptr;
        pictures_.push_back(d);
        return GetFrameAt(GetFirstFrame(d), frame);
    }

    // Every pixel of the picture under the text's box (which must lie on
    // the picture) against the text's colour: the least contrast found.
    static double LeastContrast(Frame* f, const Box& text, Color colour, std::string* where)
    {
        double least = 21;
        for (int y = text.y; y < text.bottom(); ++y)
            for (int x = text.x; x < text.right(); ++x) {
                const double c = Contrast(colour, ReadFramePixel(f, Point{int16_t(x), int16_t(y)}));
                if (c < least) {
                    least = c;
                    *where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        return least;
    }

    int savedFactor_ = 0;
    StringTable* table_ = nullptr;
    StringEntry* first_ = nullptr;
    std::vector<Font*> fonts_;
    std::vector<Drawable*> pictures_;
};

// The tally after a won battle writes on the frame of the pick-ship window
// (frame 1 of its picture): the destroyed species' name and "DESTROYED" in
// grey 0x42, and the two fading pairs of lines ("Salvage from the
// wreckage:", "Salvage added to the hold.") at their last grey, 0x52.
TEST_F(ReadableText, TheVictoryTallysGreyLinesStandOutFromItsPanel)
{
    Frame* panel = picture("graphics.pickship", 1);
    ASSERT_NE(panel, nullptr);
    const Box whole{0, 0, panel->extent.width, panel->extent.height};
    const Color nameGrey{0x42, 0x42, 0x42, 255}, fadedIn{0x52, 0x52, 0x52, 255};
    struct Line {
        const char* what;
        std::string text;
        Font* font;
        int baseline;
        Color colour;
    } const lines[] = {
        {"the species' name", "OMBERLUX", tinyBold(), 68, nameGrey},
        {"the species' name ('3do' look)", "OMBERLUX", tiny(), 68, nameGrey},
        {"a long species' name", "CORVATH REBELS", tinyBold(), 68, nameGrey},
        {"game string 513", game(513), tinyBold(), 74, nameGrey},
        {"game string 514", game(514), micro(), 45, fadedIn},
        {"game string 515", game(515), micro(), 56, fadedIn},
        {"game string 516", game(516), micro(), 45, fadedIn},
        {"game string 517", game(517), micro(), 56, fadedIn},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.what);
        const Box text = TextBox(l.font, l.text.c_str(), 100, l.baseline, ALIGN_CENTER);
        ASSERT_GT(text.w, 0) << l.text;
        ASSERT_TRUE(Inside(text, whole)) << l.text << " at " << Str(text);
        std::string where;
        EXPECT_GE(LeastContrast(panel, text, l.colour, &where), kReadable) << l.text << " at " << where;
    }
}

// The red alert writes its lines in red (0xA5, 0, 0) on the encounter's
// backdrop, centred on the space window, from baseline 10 at a spacing of
// 12: in hyperspace "ALIEN VESSELS" / "CLOSING IN", in a system "ALIEN
// VESSELS AT", the star's and the world's names. Whatever the window's
// width, the rows those lines cover are readable from edge to edge.
TEST_F(ReadableText, TheRedAlertsLinesStandOutFromTheBackdrop)
{
    Frame* backdrop = picture("graphics.segue", 0);
    ASSERT_NE(backdrop, nullptr);
    const Color red{0xA5, 0, 0, 255};
    const char* const texts[3][2] = {{game(510), game(512)}, {game(511), "Gamma Kelvasti"}, {"", "Earth"}};
    for (int n = 0; n < 3; ++n)
        for (const char* text : texts[n]) {
            if (!*text)
                continue;
            SCOPED_TRACE(text);
            const int baseline = 10 + 12 * n;
            const Box box = TextBox(micro(), text, backdrop->extent.width / 2, baseline, ALIGN_CENTER);
            ASSERT_GT(box.w, 0);
            const Box rows{0, box.y, backdrop->extent.width, box.h};
            ASSERT_GE(box.y, 0);
            std::string where;
            EXPECT_GE(LeastContrast(backdrop, rows, red, &where), kReadable) << "line " << n << " at " << where;
        }
}

// In battle the flagship shows its crew as a number where other ships show
// the crew label: the number's strip (cleared from x 3, 24 wide, from 59 to
// 64, the number centred at 12 on baseline 64 in the 'pc' look, the
// default; left-aligned at 10 in the strip from 8 otherwise) holds the
// whole label the panel stamped there before, so that no column of it is
// left beside the number, and the whole number, so that its first figure
// is not cut and a redraw leaves nothing of the last one.
TEST_F(ReadableText, TheFlagshipsCrewNumberTakesTheCrewLabelsPlaceWhole)
{
    Frame* label = picture("graphics.status", 4);
    ASSERT_NE(label, nullptr);
    const Box strip{3, 59, 24, 5};
    const Box labelBox = StampBox(label, 12, 62);
    EXPECT_TRUE(Inside(labelBox, strip)) << "the crew label at " << Str(labelBox) << ", the strip " << Str(strip);
    struct Look {
        const char* what;
        Box strip;
        int x;
        int32_t align;
    } const looks[] = {{"'pc'", strip, 12, ALIGN_CENTER}, {"'3do'", Box{8, 59, 24, 5}, 10, ALIGN_LEFT}};
    for (const Look& look : looks)
        for (const char* crew : {"1", "42", "100", "888"}) {
            const Box number = InkBox(kelvast(), crew, look.x, 64, look.align);
            EXPECT_TRUE(Inside(number, look.strip))
                << look.what << ": crew " << crew << " at " << Str(number) << ", the strip " << Str(look.strip);
            // Inside the panel's frame (two dark columns on the left).
            EXPECT_GE(number.x, 2) << look.what << ": crew " << crew;
        }
}

// The cargo screen's rows, its free room and the status strip under the
// panel (where the selected category's name shows) do not overlap, and the
// numbers and the caption of each stay in their boxes.
TEST_F(ReadableText, TheCargoScreensFreeRoomStaysClearOfTheStatusStrip)
{
    Rect r{};
    GetSisStatusRect(&r);
    const Box status = FromRect(r);
    std::vector<std::pair<std::string, Box>> boxes;
    for (unsigned row = 0; row <= 8; ++row)
        boxes.emplace_back("row " + std::to_string(row), FromRect(CargoRowRect(row)));
    const Box free = FromRect(CargoFreeSpaceRect());
    boxes.emplace_back("the free room", free);
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_FALSE(Overlap(boxes[i].second, status)) << boxes[i].first << " at " << Str(boxes[i].second);
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(Overlap(boxes[i].second, boxes[j].second)) << boxes[i].first << " and " << boxes[j].first;
    }
    for (Font* font : {tiny(), tinyBold()}) {
        const Box number = TextBox(font, "500", free.right() - 1, free.y + 6, ALIGN_RIGHT);
        EXPECT_TRUE(Inside(number, free)) << "the free room's number at " << Str(number);
        const Box caption = TextBox(font, game(179), 5, free.y + 6, ALIGN_LEFT);
        EXPECT_FALSE(Overlap(caption, status)) << "the caption at " << Str(caption);
        EXPECT_FALSE(Overlap(caption, FromRect(CargoRowRect(8)))) << "the caption at " << Str(caption);
        EXPECT_LE(caption.right(), free.x) << "the caption runs into the free room's box";
        const Box amount = TextBox(font, "9999", 58, FromRect(CargoRowRect(0)).y + 6, ALIGN_RIGHT);
        EXPECT_TRUE(Inside(amount, FromRect(CargoRowRect(0)))) << "an amount at " << Str(amount);
    }
}

}  // namespace

}  // namespace readable_text_test
