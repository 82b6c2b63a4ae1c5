#include "game/ui/panel_draw.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/startup/startup_globals.h"
#include "core/text/utf8.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

int PanelUnit(void) { return 1 << ResolutionFactor; }

ContextScope::ContextScope(GraphicsContext* context) : previous_(CurrentContext), ok_(true)
{
    if (context)
        SetGraphicsContext(context);
    ok_ = CurrentContext != nullptr;
}

ContextScope::~ContextScope()
{
    if (CurrentContext != previous_)
        SetGraphicsContext(previous_);
}

BatchScope::BatchScope() { BeginDrawBatch(); }
BatchScope::~BatchScope() { EndDrawBatch(); }

namespace {

bool CanDraw(void) { return CurrentContext && GetForegroundFrame(); }

}  // namespace

void FillRectIn(Color colour, int x, int y, int w, int h)
{
    if (!CanDraw() || w <= 0 || h <= 0)
        return;
    const Color old = SetForegroundColor(colour);
    DrawFilledRectXYWH(x, y, w, h);
    SetForegroundColor(old);
}

void FillRectIn(Color colour, const Rect& r) { FillRectIn(colour, r.corner.x, r.corner.y, r.extent.width, r.extent.height); }

void StampAt(Frame* frame, int x, int y)
{
    if (!CanDraw() || !frame)
        return;
    Stamp s{{int16_t(x), int16_t(y)}, frame};
    PutStamp(&s);
}

void StampTopLeft(Frame* frame, int x, int y)
{
    Rect b;
    if (frame && GetFrameBounds(frame, &b))
        StampAt(frame, x - b.corner.x, y - b.corner.y);
}

void StampFilledAt(Frame* frame, int x, int y, Color colour)
{
    if (!CanDraw() || !frame)
        return;
    const Color old = SetForegroundColor(colour);
    Stamp s{{int16_t(x), int16_t(y)}, frame};
    PutFilledStamp(&s);
    SetForegroundColor(old);
}

void TextAt(Font* font, Color colour, int x, int y, int align, const char* text)
{
    if (!CanDraw() || !font || !text)
        return;
    Font* oldFont = SelectFont(font);
    const Color old = SetForegroundColor(colour);
    TextRun run{{int16_t(x), int16_t(y)}, text, align, 0xFFFF};
    DrawTextRun(&run);
    SetForegroundColor(old);
    if (oldFont)
        SelectFont(oldFont);
}

int TextWidth(Font* font, const char* text)
{
    if (!font || !text)
        return 0;
    Font* oldFont = SelectFont(font);
    TextRun run{{0, 0}, text, ALIGN_LEFT, 0xFFFF};
    Rect r{};
    GetTextExtent(&run, &r, nullptr, 0);
    if (oldFont)
        SelectFont(oldFont);
    return r.extent.width;
}

void GradientTextAt(Font* font, Frame* gradient, Color fallback, int x, int y, int align, const char* text)
{
    if (!gradient || !CurrentContext) {
        TextAt(font, fallback, x, y, align, text);
        return;
    }
    Frame* old = SetFontEffectFrame(gradient);
    TextAt(font, fallback, x, y, align, text);
    SetFontEffectFrame(old);
}

char* CopyBlanksToTabs(char* out, size_t size, const char* text)
{
    if (!out || size == 0)
        return out;
    size_t i = 0;
    for (; text && text[i] && i + 1 < size; ++i)
        out[i] = text[i] == ' ' ? '\t' : text[i];
    // A cut text ends before a character whose bytes did not all fit.
    if (text && text[i]) {
        size_t start = i;
        while (start > 0 && (static_cast<unsigned char>(out[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0 && (static_cast<unsigned char>(out[start - 1]) & 0x80)) {
            --start;
            const unsigned char lead = static_cast<unsigned char>(out[start]);
            const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (i - start < need)
                i = start;
        }
    }
    out[i] = '\0';
    return out;
}

TextCursorSpan TextCursorAt(Font* font, const char* text, int cursorIndex)
{
    std::string before;
    const char* p = text ? text : "";
    for (int i = 0; i < cursorIndex && *p; ++i) {
        const char* next = p;
        Utf8_decodeNext(&next);
        if (next <= p)
            next = p + 1;
        before.append(p, size_t(next - p));
        p = next;
    }
    TextCursorSpan span{TextWidth(font, before.c_str()), PanelUnit(), ""};
    if (!*p)
        return span;
    const char* next = p;
    Utf8_decodeNext(&next);
    if (next <= p)
        next = p + 1;
    const size_t n = std::min(size_t(next - p), sizeof span.under - 1);
    std::memcpy(span.under, p, n);
    span.under[n] = '\0';
    const int width = TextWidth(font, (before + span.under).c_str()) - span.x;
    if (width > 0)
        span.width = width;
    return span;
}
