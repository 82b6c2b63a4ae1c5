// Writes a seed corpus for every fuzz target, so that a short run starts in
// the depths of each parser rather than at its first byte:
//   make_corpus <unpacked default content> <corpus directory>
// Content files are taken from the unpacked default content (smallest
// first, a bounded number per target); netplay packets, saved-game records,
// team files and LZH streams are made with the program's own writers, each
// in its target's input layout. Each target gets <corpus>/<target>/.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>
#include <zlib.h>

#include "core/qio/qio.h"
#include "core/resources/lzh.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/melee_config.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/packet_send.h"
#include "game/fleetbattle/netplay/packets.h"
#include "game/fleetbattle/team_files.h"
#include "game/saves/save_bytes.h"
#include "game/saves/save_image.h"
#include "game/state/game_globals.h"
#include "game/state/state_files.h"

namespace fs = std::filesystem;
using Bytes = std::string;

namespace {

fs::path g_out;

// Returns the whole file as raw bytes. A file that can't be opened gives an empty string and no
// error, which main relies on when a video lacks one of its side files.
Bytes ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes one input below the corpus root, replacing a file of that name. The name must hold no
// slash: just the target's directory is created.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const fs::path dir = g_out / target;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Content files whose names end in one of the suffixes, smallest first.
std::vector<fs::path> ContentFiles(const fs::path& root, const std::vector<std::string>& suffixes, size_t limit)
{
    // Pairs sort by size first and by path on a tie, so the choice does not depend on the order in
    // which the directory is walked.
    std::vector<std::pair<uintmax_t, fs::path>> found;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        const std::string name = e.path().filename().string();
        for (const std::string& s : suffixes)
            if (name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
                found.emplace_back(e.file_size(), e.path());
                // One match is enough; going on could list the file twice when two suffixes fit.
                break;
            }
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> out;
    for (size_t i = 0; i < found.size() && i < limit; ++i)
        out.push_back(found[i].second);
    return out;
}

// Flattens the path below the root into one file name, so fonts/a/kerndat.fnt becomes
// fonts_a_kerndat.fnt. Files with the same name in different directories thus stay apart.
std::string SeedName(const fs::path& root, const fs::path& p)
{
    std::string s = fs::relative(p, root).string();
    std::replace(s.begin(), s.end(), '/', '_');
    return s;
}

// The prefix carries selector bytes that a target reads before the file itself.
void FromContent(const fs::path& root, const std::string& target, const std::vector<std::string>& suffixes,
                 size_t limit, const Bytes& prefix = Bytes())
{
    for (const fs::path& p : ContentFiles(root, suffixes, limit))
        Seed(target, SeedName(root, p), prefix + ReadFile(p));
}

// A zip archive of stored members, as the zip handler reads them.
Bytes StoredZip(const std::vector<std::pair<std::string, Bytes>>& members)
{
    // out takes each local header with its data, while central collects the matching directory
    // records to follow the last member.
    Bytes out, central;
    // Low byte first, as zip stores numbers: 0x0403 becomes 03 04. Higher bits are dropped.
    auto le16 = [](Bytes* b, uint32_t v) { b->push_back(char(v & 0xFF)), b->push_back(char(v >> 8 & 0xFF)); };
    auto le32 = [&](Bytes* b, uint32_t v) { le16(b, v & 0xFFFF), le16(b, v >> 16); };
    for (const auto& [name, data] : members) {
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        // Taken before the header is written, because the directory record must point at the
        // header's first byte.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        le32(&out, 0x04034B50);
        // Method 0 means stored, which is why the same size is written twice below, as compressed
        // and as plain length.
        le16(&out, 20), le16(&out, 0), le16(&out, 0), le16(&out, 0), le16(&out, 0);
        le32(&out, crc), le32(&out, uint32_t(data.size())), le32(&out, uint32_t(data.size()));
        le16(&out, uint32_t(name.size())), le16(&out, 0);
        out += name + data;
        le32(&central, 0x02014B50);
        le16(&central, 20), le16(&central, 20), le16(&central, 0), le16(&central, 0), le16(&central, 0),
            le16(&central, 0);
        le32(&central, crc), le32(&central, uint32_t(data.size())), le32(&central, uint32_t(data.size()));
        le16(&central, uint32_t(name.size())), le16(&central, 0), le16(&central, 0), le16(&central, 0),
            le16(&central, 0);
        le32(&central, 0), le32(&central, offset);
        central += name;
    }
    // A single member with a 5-byte name and 31 bytes of data takes 30 + 5 + 31 bytes, so the
    // directory starts at 66; its record takes 46 + 5 bytes, and the 22-byte end record brings the
    // archive to 139.
    const uint32_t centralAt = static_cast<uint32_t>(out.size());
    out += central;
    le32(&out, 0x06054B50);
    le16(&out, 0), le16(&out, 0), le16(&out, uint32_t(members.size())), le16(&out, uint32_t(members.size()));
    le32(&out, uint32_t(central.size())), le32(&out, centralAt), le16(&out, 0);
    return out;
}

Bytes Lzh(const Bytes& plain)
{
    // Room for data that does not shrink: twice the plain size, plus 64 bytes so that short or
    // empty input has space too.
    std::vector<uint8_t> packed(plain.size() * 2 + 64);
    LzhStream* w = LzhStream_openMemory(packed.data(), packed.size(), LZH_WRITE);
    LzhStream_write(plain.data(), 1, plain.size(), w);
    const uint32_t n = LzhStream_close(w);
    return Bytes(reinterpret_cast<const char*>(packed.data()), n);
}

// The receiver target's layout: the peer's state byte, then each piece of
// the stream behind a byte giving its size less one (at most 97).
Bytes ReceiverInput(uint8_t stateByte, const Bytes& stream)
{
    // A 200-byte stream becomes pieces of 97, 97 and 6 bytes behind the size bytes 96, 96 and 5.
    // The target takes the size byte modulo 97 and adds one, so the limit here must match.
    Bytes out(1, char(stateByte));
    for (size_t at = 0; at < stream.size(); at += 97) {
        const size_t n = std::min<size_t>(97, stream.size() - at);
        out.push_back(char(n - 1));
        out += stream.substr(at, n);
    }
    return out;
}

// Every packet the sender makes, one stream each, from a peer of `player`.
std::vector<std::pair<std::string, Bytes>> AllPackets(uint32_t player)
{
    std::vector<std::pair<std::string, Bytes>> out;
    // Runs one queueing function on a fresh peer and joins the wire bytes of what it queued, in
    // queue order, before the queue is discarded. Lambdas passed here can't capture, as the
    // parameter is a plain function pointer.
    auto take = [&](const char* name, void (*queue)(NetplayPeer*)) {
        NetplayPeer* peer = static_cast<NetplayPeer*>(HCalloc(sizeof(NetplayPeer)));
        peer->player = player;
        peer->connected = 1;
        SendQueue_empty(&peer->queue);
        queue(peer);
        Bytes wire;
        for (SendQueueNode* n = peer->queue.first; n; n = n->next)
            wire.append(reinterpret_cast<const char*>(n->packet->wire), n->packet->length);
        SendQueue_discard(&peer->queue);
        HFree(peer);
        out.emplace_back(name, wire);
    };
    take("init", QueueInitPacket);
    take("ping", [](NetplayPeer* p) { QueuePingPacket(p, 7); });
    take("ack", [](NetplayPeer* p) { QueueAckPacket(p, 7); });
    take("ready", QueueReadyPacket);
    take("handshake0", QueueHandshake0Packet);
    take("handshake1", QueueHandshake1Packet);
    take("handshakecancel", QueueHandshakeCancelPacket);
    take("handshakecancelack", QueueHandshakeCancelAckPacket);
    take("fleet", [](NetplayPeer* p) {
        const uint8_t ships[] = {0, 3, 7, 12, DUELVANE_NO_SHIP, 24};
        QueueFleetPacket(p, 0, ships, sizeof ships);
    });
    take("fleetentry", [](NetplayPeer* p) { QueueFleetEntryPacket(p, 1, 2, 5); });
    take("teamname", [](NetplayPeer* p) { QueueTeamNamePacket(p, 0, "Seed Fleet", 10); });
    take("seedrandom", [](NetplayPeer* p) { QueueSeedRandomPacket(p, 12345); });
    take("inputdelay", [](NetplayPeer* p) { QueueInputDelayPacket(p, 2); });
    take("selectship", [](NetplayPeer* p) { QueueSelectShipPacket(p, 3); });
    take("battleinput", [](NetplayPeer* p) { QueueBattleInputPacket(p, 0x0D); });
    take("framecount", [](NetplayPeer* p) { TellPeerFrameCount(p, 100); });
    take("checksum", [](NetplayPeer* p) { QueueChecksumPacket(p, 4, 0xDEADBEEF); });
    take("abort", [](NetplayPeer* p) { QueueAbortPacket(p, 1); });
    take("reset", [](NetplayPeer* p) { QueueResetPacket(p, 1); });
    return out;
}

// Makes 400 seeds: two sides, ten state bytes, and for each of these the 19 packets singly plus
// one stream with them all in sequence.
void NetplaySeeds()
{
    for (uint32_t player = 0; player < 2; ++player) {
        const auto packets = AllPackets(player);
        Bytes all;
        for (const auto& [name, wire] : packets)
            all += wire;
        for (uint8_t state = 0; state < 10; ++state) {
            // Bit 0x40 is the one the receiver target reads as the peer's side; the reset bits
            // (0x30) and the listener bit (0x80) stay clear.
            const uint8_t stateByte = static_cast<uint8_t>(state | (player ? 0x40 : 0));
            Seed("netplay_receive_fuzz", "state" + std::to_string(state) + "_p" + std::to_string(player) + "_all",
                 ReceiverInput(stateByte, all));
            for (const auto& [name, wire] : packets)
                Seed("netplay_receive_fuzz",
                     "state" + std::to_string(state) + "_p" + std::to_string(player) + "_" + name,
                     ReceiverInput(stateByte, wire));
        }
    }
}

// The saved-state target reads the input as a flagship record, and as four
// bytes choosing a world followed by a STARINFO file.
void SavedStateSeeds()
{
    DurUruru sis{};
    sis.crewEnlisted = 31;
    sis.fuel = 1000;
    sis.numLanders = 2;
    sis.resUnits = 12000;
    std::snprintf(sis.shipName, sizeof sis.shipName, "%s", "Seed Ship");
    std::snprintf(sis.captainName, sizeof sis.captainName, "%s", "Seed");
    uint8_t record[DURURU_RECORD_SIZE];
    DurUruru_write(sis, record);
    Seed("saved_state_fuzz", "flagship_record", Bytes(reinterpret_cast<char*>(record), sizeof record));

    // Moon counts by planet, which the worlds below fit: planet 2 has two moons and uses index 1,
    // planet 4 has three and uses 2, planet 0 has none and uses -1.
    const uint8_t moons[8] = {0, 1, 2, 0, 3, 0, 1, 0};
    struct World {
        unsigned star, planet;
        int moon;
    };
    for (const World w : {World{0, 0, -1}, World{17, 2, 1}, World{501, 4, 2}}) {
        InitStarInfo();
        WorldScanData scan{};
        scan.retrievedMasks[0] = 0x00FF00FFu;
        scan.retrievedMasks[2] = 1;
        scan.nodes[1][3] = 7;
        const WorldScanPlace place{w.star, w.planet, w.moon, 8, moons};
        SaveWorldScanInfo(place, scan);
        StateFile* f = StateFile_open(STARINFO_FILE, "rb");
        if (!f)
            continue;
        Bytes file(StateFile_length(f), '\0');
        // The count is passed as 16 bits, hence the cap; a plain cast would wrap a longer length
        // round to a small one.
        StateFile_read(file.data(), 1, static_cast<uint16_t>(std::min<size_t>(file.size(), 0xFFFF)), f);
        StateFile_close(f);
        // The target's world bytes: star (two bytes), moon counts, planet and moon.
        Bytes input;
        // Star 501 is 0x01F5 and goes out as F5 01; the target joins the bytes and takes them
        // modulo 600, which leaves 501.
        input.push_back(char(w.star & 0xFF));
        input.push_back(char(w.star >> 8));
        input.push_back(char(0x39));  // moon counts 1, 2, 3, 0 repeating
        // The moon is stored plus one in the high half, so that -1 fits as 0. Planet 4 with moon 2
        // gives 0x34, from which the target recovers 4 and 3 - 1 = 2.
        input.push_back(char(w.planet | ((w.moon + 1) << 4)));
        Seed("saved_state_fuzz", "starinfo_" + std::to_string(w.star), input + file);
    }
    StateFile_delete(STARINFO_FILE);
}

// Saved games as the writer encodes them: a small game in hyperspace, one
// with every queue and the scan records, and one with the system's groups.
void SavedGameSeeds()
{
    // One image is built up and encoded three times, each with a new writer. Whatever an earlier
    // stage set stays in the image unless changed, so the order of the three parts matters.
    SaveImage image;
    image.summary.sis.resUnits = 500;
    image.summary.sis.gameSeed = 16807;
    std::snprintf(image.summary.sis.shipName, sizeof image.summary.sis.shipName, "%s", "Seed Ship");
    std::snprintf(image.summary.name, sizeof image.summary.name, "%s", "seed");
    image.summary.year = 2155;
    image.summary.month = 2;
    image.summary.day = 17;
    image.globals.activity = 3;
    image.globals.day = 17;
    image.globals.month = 2;
    image.globals.year = 2155;
    image.globals.fuelCost = 20;
    // The table ends at an entry with neither name nor bits. An entry with bits but no name is
    // skipped without ending the loop. One-bit fields get 1, the most they hold; wider ones get 2.
    for (const GameStateField* f = GameStateFields; f->name || f->bits; ++f)
        if (f->name)
            image.state.push_back(GameStateValue{f->name, f->bits == 1 ? 1u : 2u});
    image.hasStar = true;
    SaveWriter small;
    EncodeSaveImage(image, &small);
    Seed("saved_game_fuzz", "hyperspace.sav", Bytes(small.bytes.begin(), small.bytes.end()));

    // The values are matched by position, so a changed field order in SavedRace would shift them.
    for (uint16_t i = 0; i < 27; ++i)
        image.races.push_back(SavedRace{i, 2, 0, 0, 10, 10, 1, 4, 100, 200, 300, 0, 0, 0, 0, 255, 0, 0});
    image.escorts.push_back(SavedShip{4, 6, 4, 0, 10, 20, 5, 8});
    image.storedShips = image.escorts;
    image.events.push_back(SavedEvent{1, 3, 2156, 8});
    SavedEncounter e{};
    e.race = 6;
    e.shipCount = 2;
    e.ships[0].race = e.ships[1].race = 6;
    image.encounters.push_back(e);
    image.hasStarInfo = true;
    image.starInfo.assign(64, 1);
    image.globals.activity = 0x0403;
    image.npcShips = image.escorts;
    SaveWriter full;
    EncodeSaveImage(image, &full);
    Seed("saved_game_fuzz", "encounter.sav", Bytes(full.bytes.begin(), full.bytes.end()));

    image.globals.activity = 4;
    // The ship list is emptied because this game carries group records in its place, as the flag
    // below says. Races, escorts, events and encounters stay from the game before.
    image.npcShips.clear();
    image.npcShipsAreIpGroups = true;
    image.ipGroups.push_back(SavedIpGroup{{1, 0, 6, 1, 2, 1, 3, 0, 1, 10, 0, 20, 0}});
    SaveWriter system;
    EncodeSaveImage(image, &system);
    Seed("saved_game_fuzz", "system.sav", Bytes(system.bytes.begin(), system.bytes.end()));
}

// Team files and the fleet battle settings file, written by the game.
void TeamSeeds()
{
    char tmpl[] = "/tmp/corpus_teams_XXXXXX";
    if (!mkdtemp(tmpl))
        return;
    // The directory on disk is also the repository's root, so files the game writes through qio
    // can be read back by plain path.
    const std::string root = tmpl;
    qio_Repository* repo = qio_createRepository(0);
    qio_MountHandle* mount =
        qio_mountDir(repo, "/", qio_FSTYPE_STDIO, nullptr, nullptr, root.c_str(), nullptr, qio_MOUNT_TOP, nullptr);
    qio_DirHandle* dir = mount ? qio_openDir(repo, "/", 0) : nullptr;
    // A failed mount leaves dir null, and the function then goes straight to the cleanup without
    // making seeds.
    if (dir) {
        DuelvaneTeam* team = DuelvaneTeam_create();
        DuelvaneTeam_rename(team, "Seed Fleet");
        for (int slot = 0; slot < 6; ++slot)
            DuelvaneTeam_putShip(team, slot, static_cast<uint8_t>(slot * 4));
        char saved[256] = {};
        if (SaveTeamFile(dir, team, saved, sizeof saved))
            Seed("team_file_fuzz", "team.mle", ReadFile(root + "/" + saved));
        DuelvaneTeam_destroy(team);

        uint8_t controls[2];
        DuelvaneSetup setup{};
        ApplyDefaultMeleeSettings(controls, &setup);
        if (WriteMeleeConfig(dir, controls, &setup))
            Seed("team_file_fuzz", "melee.cfg", ReadFile(root + "/melee.cfg"));
        // Teardown runs in reverse: directory handle, mount, repository, and last the files on
        // disk.
        qio_closeDir(dir);
    }
    if (mount)
        qio_unmount(mount);
    qio_destroyRepository(repo);
    fs::remove_all(root);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <unpacked content> <corpus directory>\n", argv[0]);
        return 1;
    }
    const fs::path content = argv[1];
    g_out = argv[2];
    SetLogStream(std::fopen("/dev/null", "w"));
    qio_init();

    SavedGameSeeds();
    FromContent(content, "anim_file_fuzz", {".ani"}, 40);
    Seed("anim_file_fuzz", "two_images", "a.png 0 -1 0 0\nb.png -1 2 3 4\n");
    Seed("anim_file_fuzz", "zipped", StoredZip({{"x.ani", "a.png 0 -1 1 1\nb.png -1 -1 2 2\n"}}));
    FromContent(content, "kerning_fuzz", {"kerndat.fnt"}, 20);
    FromContent(content, "key_file_fuzz", {".key"}, 10);
    FromContent(content, "png_fuzz", {".png"}, 60);
    FromContent(content, "property_file_fuzz", {".rmp", ".key"}, 10);
    // The leading byte is the decoder choice that the sound target takes modulo 3: 0 for WAV, 1
    // for AIFF, 2 for Ogg.
    FromContent(content, "sound_file_fuzz", {".wav"}, 15, Bytes(1, '\0'));
    FromContent(content, "sound_file_fuzz", {".aif", ".aiff"}, 15, Bytes(1, '\1'));
    FromContent(content, "sound_file_fuzz", {".ogg"}, 15, Bytes(1, '\2'));
    FromContent(content, "tracker_module_fuzz", {".mod"}, 10);
    FromContent(content, "setup_menu_fuzz", {"setupmenu.txt"}, 1);
    Seed("setup_menu_fuzz", "too_short", "#(a)\nSetup\n#(b)\nMain\n");
    for (const fs::path& p : ContentFiles(content, {".txt"}, 30)) {
        // A phrase file, and the phrase file with a timestamp line after the cut.
        Seed("string_table_fuzz", SeedName(content, p), ReadFile(p));
        // The 0x01 byte is a separate character literal because a hex escape takes in following
        // hex digits, and would swallow the 100 if both stood in one string.
        Seed("string_table_fuzz", SeedName(content, p) + "_stamped", ReadFile(p) + '\x01' + "100,200,300\n");
    }
    for (const fs::path& p : ContentFiles(content, {".txt", ".lua", ".rmp"}, 12)) {
        // The target packs at most 65535 bytes in its round trip, so longer text would add nothing
        // there.
        const Bytes plain = ReadFile(p).substr(0, 65535);
        Seed("lzh_fuzz", SeedName(content, p), plain);
        Seed("lzh_fuzz", SeedName(content, p) + ".lzh", Lzh(plain));
    }
    for (const fs::path& duk : ContentFiles(content, {".duk"}, 4)) {
        // Header (48 bytes), code table (4096), frame count, offsets, container.
        fs::path base = duk;
        // replace_extension changes base itself, which is why it is a copy: duk still names the
        // container for the last part and for the seed name.
        const Bytes hdr = ReadFile(base.replace_extension(".hdr")).substr(0, 48);
        const Bytes tbl = ReadFile(base.replace_extension(".tbl")).substr(0, 4096);
        const Bytes frm = ReadFile(base.replace_extension(".frm"));
        // Four bytes per frame, and the count must fit one byte. A 1030-byte file holds 257 whole
        // entries, so 255 are kept, or 1020 bytes.
        const size_t frames = std::min<size_t>(frm.size() / 4, 255);
        // Short or absent parts are padded with zeros to keep fixed offsets: table at 48, frame
        // count at 4144. The substr caps above keep both subtractions from going below zero.
        Bytes input = hdr + Bytes(48 - hdr.size(), '\0') + tbl + Bytes(4096 - tbl.size(), '\0');
        input.push_back(char(frames));
        input += frm.substr(0, frames * 4) + ReadFile(duk);
        Seed("video_fuzz", SeedName(content, duk), input);
    }
    std::vector<std::pair<std::string, Bytes>> members;
    for (const fs::path& p : ContentFiles(content, {".txt", ".ani", ".lua"}, 6))
        members.emplace_back(fs::relative(p, content).string(), ReadFile(p));
    Seed("zip_fuzz", "stored.zip", StoredZip(members));
    FromContent(content, "zip_fuzz", {".zip"}, 4);

    NetplaySeeds();
    SavedStateSeeds();
    TeamSeeds();
    return 0;
}
