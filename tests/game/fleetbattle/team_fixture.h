// A teams directory in a temporary native directory, and a master ship
// list of `count` species with known costs (position i costs 10 + i).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/qio/qio.h"
#include "core/qio/qio_fixtures.h"
#include "game/battle/ship_descriptor.h"
#include "game/state/link_queue.h"

namespace fleettest {

inline void FillMasterShipList(unsigned count)
{
    FreeMasterShipList();
    InitQueue(&g_masterShipList, 25, sizeof(MasterShip));
    for (unsigned i = 0; i < count; ++i) {
        auto* m = reinterpret_cast<MasterShip*>(AllocLink(&g_masterShipList));
        m->speciesId = i + 1;
        m->cost = uint16_t(10 + i);
        InsertLink(&g_masterShipList, &m->link, nullptr);
    }
}

class TeamDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qio_init();
        repo = qio_createRepository(0);
        ASSERT_NE(qio_mountDir(repo, "/", qio_FSTYPE_STDIO, nullptr, nullptr, tmp.path().c_str(), nullptr,
                               qio_MOUNT_TOP, nullptr),
                  nullptr);
        dir = qio_openDir(repo, "/", 0);
        ASSERT_NE(dir, nullptr);
        FillMasterShipList(25);
    }
    void TearDown() override
    {
        FreeMasterShipList();
        qio_closeDir(dir);
        qio_destroyRepository(repo);
        qio_uninit();
    }
    void Write(const std::string& name, const std::string& bytes) { qiotest::WriteNative(tmp / name, bytes); }
    std::string Read(const std::string& name) { return qiotest::ReadNative(tmp / name); }
    bool Exists(const std::string& name) { return std::filesystem::exists(tmp / name); }

    qiotest::TempDir tmp;
    qio_Repository* repo = nullptr;
    qio_DirHandle* dir = nullptr;
};

// A team in file layout: ships, then the name padded with zeros to 55 bytes.
inline std::string TeamBytes(std::initializer_list<int> ships, const std::string& name)
{
    std::string s(14, char(0xFF));
    int i = 0;
    for (int ship : ships)
        s[size_t(i++)] = char(ship);
    std::string field = name;
    field.resize(55, '\0');
    return s + field;
}

}  // namespace fleettest
