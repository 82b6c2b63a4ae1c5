// The fonts that draw the conversations: for each phrase table, the font its
// talk script names for the alien's words (the table the scripts' records
// hold; the tests that walk the talks hold this one to them), and the fonts
// every talk draws its phrases in besides. The glyph check reads it.
#pragma once

#include <string_view>

namespace conversationfonts {

struct Conversation {
    std::string_view dialogue;  // the phrase table's resource key
    // The font of the alien's words; empty where the table's texts are never
    // drawn (the robot voice takes only the sound clips of its table and
    // speaks the words of the talk it stands in for).
    std::string_view speaker;
};

inline constexpr Conversation kConversations[] = {
    {"comm.brogmash.dialogue", "comm.brogmash.font"},
    {"comm.commander.dialogue", "comm.commander.font"},
    {"comm.corvath.dialogue", "comm.corvath.font"},
    {"comm.corvath.rebel.dialogue", "comm.corvath.font"},
    {"comm.dravvi.dialogue", "comm.dravvi.font"},
    {"comm.fenlimbop.dialogue", "comm.fenlimbop.font"},
    {"comm.ganz.dialogue", "comm.ganz.font"},
    {"comm.gostrane.dialogue", "comm.gostrane.font"},
    {"comm.harnask.dialogue", "comm.harnask.font"},
    {"comm.hollek.dialogue", "comm.hollek.font"},
    {"comm.hushward.dialogue", "comm.kessik.font"},
    {"comm.kessik.dialogue", "comm.kessik.font"},
    {"comm.lyssane.dialogue", "comm.lyssane.font"},
    {"comm.nuvari.dialogue", "comm.nuvari.font"},
    {"comm.omberlux.dialogue", "comm.omberlux.font"},
    {"comm.plim.dialogue", "comm.plim.font"},
    {"comm.probe.dialogue", "comm.probe.font"},
    {"comm.quendel.dialogue", "comm.quendel.font"},
    {"comm.rindak.dialogue", "comm.rindak.font"},
    {"comm.robot.dialogue", ""},
    {"comm.sorvane.dialogue", "comm.sorvane.font"},
    {"comm.starbase.dialogue", "comm.commander.font"},
    {"comm.talkingpet.dialogue", "comm.talkingpet.font"},
    {"comm.temurak.dialogue", "comm.temurak.font"},
    {"comm.vyllix.dialogue", "comm.vyllix.font"},
    {"comm.wezzet.dialogue", "comm.wezzet.font"},
    {"comm.xandrel.dialogue", "comm.xandrel.font"},
    {"comm.zibbit.dialogue", "comm.zibbit.font"},
};

// Every talk draws its phrases in these too: the player's answers and the
// words chosen in the player's font ("font.player" in the PC look, else
// "font.tiny.bold"), and the summary of what was said in "font.tiny".
inline constexpr std::string_view kEveryTalksFonts[] = {"font.player", "font.tiny.bold", "font.tiny"};

// With its option on, the PLIM talk draws some phrases in the computer font.
inline constexpr std::string_view kComputerFontTalk = "comm.plim.dialogue";
inline constexpr std::string_view kComputerFont = "comm.computer.font";

// The speaker's font of a phrase table, or null when the table is none of
// the conversations'.
constexpr const Conversation* Find(std::string_view dialogue)
{
    for (const Conversation& c : kConversations)
        if (c.dialogue == dialogue)
            return &c;
    return nullptr;
}

}  // namespace conversationfonts
