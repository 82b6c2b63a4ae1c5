// The record every dialogue script describes its conversation with, the
// portrait animations in it, the number speech table, and the one working
// copy of the running conversation.
#pragma once

#include <cstdint>

#include "core/color.h"
#include "graphics/frames/geometry.h"

struct Frame;
struct Font;
struct StringEntry;
struct AudioSample;
using MusicHandle = AudioSample*;

// Flag bits of a portrait animation.
enum : uint16_t {
    ANIM_RANDOM = 0x0001,
    ANIM_CIRCULAR = 0x0002,
    ANIM_YOYO = 0x0004,
    ANIM_WAIT_TALKING = 0x0008,
    ANIM_COLORXFORM = 0x0010,
    ANIM_ONE_SHOT = 0x0020,
    ANIM_KIND_MASK = ANIM_RANDOM | ANIM_CIRCULAR | ANIM_YOYO,
    ANIM_DISABLED = 0x0100,
    ANIM_TALK_PAUSED = 0x0200,
    ANIM_ENABLE_OTHERS = 0x0400,
    ANIM_FREEZE_OTHERS = 0x0800,
    ANIM_NO_GLOBAL_ENABLE = 0x1000,
    ANIM_NO_GLOBAL_DISABLE = 0x2000,
    ANIM_KEEP_OTHERS = 0x4000,
    ANIM_FULL_REDRAW = 0x8000,
};

// Talk flags, kept in the flags of the talking record of the running
// conversation; the transition record carries the play direction.
enum : uint16_t {
    TALK_ACTIVE = 0x0008,
    TALK_NONE = 0x0010,
    TALK_STOP = 0x0040,
    TALK_PAUSED = 0x0200,
    TRANSITION_FORWARD = 0x0020,
    TRANSITION_BACKWARD = 0x0040,
};

constexpr int MAX_AMBIENT_ANIMATIONS = 30;

struct PortraitAnimation {
    uint16_t firstFrame;
    uint8_t frameCount;
    uint16_t flags;
    uint16_t frameTimeBase;
    uint16_t frameTimeRandom;
    uint16_t restartTimeBase;
    uint16_t restartTimeRandom;
    uint32_t blockMask;
};

struct NumberRange {
    int32_t divider;  // 0 ends the list
    int32_t maxRemainder;
    uint16_t namePhrase;
};

struct NumberDivider {
    int32_t divider;
    int32_t subtrahend;
    const uint16_t* digitPhrases;  // null: the quotient is spoken recursively
    const NumberRange* ranges;     // null: none
    uint16_t namePhrase;
};

struct NumberSpeechTable {
    uint16_t dividerCount;
    const NumberDivider* dividers;
};

struct ConversationData {
    uint32_t id;
    void (*intro)(void);
    void (*post)(void);
    int (*uninit)(void);
    const char* portraitKey;
    const char* fontKey;
    Color textColor;
    Color textBackColor;
    Point textBaseline;
    uint16_t textWidth;
    uint32_t textAlign;
    uint32_t textValign;
    const char* colorTableKey;
    const char* musicKey;
    const char* altPortraitKey;
    const char* altColorTableKey;
    const char* altMusicKey;
    const char* phraseTableKey;
    uint16_t ambientCount;
    PortraitAnimation ambient[MAX_AMBIENT_ANIMATIONS];
    PortraitAnimation transition;
    PortraitAnimation talking;
    const NumberSpeechTable* numberSpeech;
    Frame* portraitFrame;
    Font* font;
    StringEntry* colorTable;
    MusicHandle* music;
    StringEntry* phraseTable;
};

// Vertical placement of the subtitle block.
enum : uint32_t { VALIGN_TOP = 0, VALIGN_MIDDLE = 1, VALIGN_BOTTOM = 2 };

// Comm resource flags: the script's init asks for the alternates.
enum : uint8_t {
    COMM_ALT_PORTRAIT = 0x01,
    COMM_ALT_COLORTABLE = 0x02,
    COMM_ALT_MUSIC = 0x04,
};
extern uint8_t g_commResourceFlags;

extern ConversationData CurrentConversation;

// Conversation ids.
enum ConversationId : int {
    CONV_QUENDEL = 0,
    CONV_VYLLIX = 1,
    CONV_STARBASE = 2,
    CONV_PLIM = 3,
    CONV_DRAVVI = 4,
    CONV_RINDAK = 5,
    CONV_KESSIK = 6,
    CONV_NUVARI = 7,
    CONV_BROGMASH = 8,
    CONV_HOLLEK = 9,
    CONV_GANZ = 10,
    CONV_CORVATH = 11,
    CONV_SORVANE = 12,
    CONV_HARNASK = 13,
    CONV_GOSTRANE = 14,
    CONV_WEZZET = 15,
    CONV_OMBERLUX_PROBE = 16,
    CONV_ZIBBIT = 17,
    CONV_XANDREL = 18,
    CONV_FENLIMBOP = 19,
    CONV_LYSSANE = 20,
    CONV_TEMURAK = 21,
    CONV_TALKING_PET = 22,
    CONV_OMBERLUX = 23,
    CONV_XANDREL_ALIAS = 24,
    CONV_CORVATH_REBEL = 25,
};

// The common subtitle placement of the scripts' init functions: the
// baseline at the window's centre and the width of the window less margins.
void SetCommonSubtitlePlacement(ConversationData* data);
