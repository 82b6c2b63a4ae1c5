// The Plim turret, boarder launches, boarding slots and the boarders' end
// when their ship dies, driven through the callbacks.
#include "game/battle/computer_pilot.h"
#include "game/state/velocity.h"
#include "game/ships/plim.h"
#include "game/ships/ship_fixture.h"
#include "game/ships/ship_modules.h"

namespace plim_test {

namespace {

// Two Plims, with the first one's turret already made. Tests launch through TurretStep, collect
// the results with Boarders and let them hit the enemy with Board; no display-list pass runs, so
// elements change only through the callbacks called here.
class PlimTest : public shiptest::ShipFixture {
protected:
    void SetUp() override
    {
        ShipFixture::SetUp();
        plim_ = AddShip(0, Plim_init, Point{4000, 4000});
        enemy_ = AddShip(1, Plim_init, Point{6000, 4000});
        // AddShip leaves EF_NEW unset, but the turret is made in a ship's first preprocess. The
        // bit is set for that one call and then cleared, so that the ship no longer counts as new.
        plim_->element->stateFlags |= EF_NEW;
        plim_->descriptor->preprocess(plim_->element);  // makes the turret
        plim_->element->stateFlags &= uint16_t(~EF_NEW);
        turret_ = NextElement(plim_->element);
        ASSERT_NE(turret_, nullptr);
        ASSERT_NE(turret_->postprocess, nullptr);
    }
    // One turret step with the launch buttons held; the new turret takes
    // the old one's place.
    void TurretStep(uint16_t status)
    {
        // The old turret's postprocess links its successor directly behind it, known by having the
        // same callback. The old one is unlinked before it is freed, so pointers to an earlier
        // turret are dead after each step; use turret_.
        plim_->statusFlags = status;
        turret_->lifeSpan = 0;
        turret_->postprocess(turret_);
        Element* next = NextElement(turret_);
        ASSERT_NE(next, nullptr);
        ASSERT_EQ(next->postprocess, turret_->postprocess);
        RemoveElement(turret_);
        FreeElement(turret_);
        turret_ = next;
    }
    std::vector<Element*> Boarders()
    {
        // Matches the address of this ship's own frame array, and each ship has its own descriptor
        // copy, so the enemy's elements are left out. The result is in display-list order.
        std::vector<Element*> out;
        for (Element* e = FirstElement(); e; e = NextElement(e))
            if (e->currentImages == plim_->descriptor->specialFrames && e->collision)
                out.push_back(e);
        return out;
    }
    void Board(Element* b)
    {
        Point p{0, 0}, q{0, 0};
        b->collision(b, &p, enemy_->element, &q);
    }
    StarShip* plim_ = nullptr;
    StarShip* enemy_ = nullptr;
    Element* turret_ = nullptr;
};

TEST_F(PlimTest, EightLiveBoardersBlockFurtherLaunches)
{
    for (int i = 0; i < 9; ++i) {
        // Clears the wait between launches, so that only the limit of eight can stop the ninth
        // try. Each launch takes one crew member and plays one sound; the refused one does
        // neither.
        plim_->specialCounter = 0;
        TurretStep(uint16_t(SHIP_WEAPON | SHIP_SPECIAL));
    }
    EXPECT_EQ(Boarders().size(), 8u);
    EXPECT_EQ(plim_->element->hitPoints, 16 - 8);
    EXPECT_EQ(Plim_countBoarders(plim_->element, false), 8);
    EXPECT_EQ(CountSounds(1), 8);
}

TEST_F(PlimTest, TurretTurnsWithSpecialAndATurnBitAndMovesTheFiringArc)
{
    TurretStep(uint16_t(SHIP_SPECIAL | SHIP_RIGHT));
    // In a turret, thrustWait holds the facing and turnWait the steps left before it may turn
    // again. The image number follows the facing.
    EXPECT_EQ(turret_->thrustWait, 1);
    EXPECT_EQ(turret_->turnWait, 3);
    EXPECT_EQ(GetFrameNumber(turret_->currentFrame), 1);
    // The mask 0x0780 picks out the four firing-arc bits, 0x80 to 0x400.
    EXPECT_EQ(plim_->descriptor->shipFlags & 0x0780, 0x80);
    for (int i = 0; i < 3; ++i)
        TurretStep(uint16_t(SHIP_SPECIAL | SHIP_RIGHT));  // waiting
    EXPECT_EQ(turret_->thrustWait, 1);
    TurretStep(uint16_t(SHIP_SPECIAL | SHIP_RIGHT));
    TurretStep(0);
    EXPECT_EQ(turret_->thrustWait, 2);
    // The arc changes at facings 2, 6, 10 and 14: from 2 on it fires right.
    EXPECT_EQ(plim_->descriptor->shipFlags & 0x0780, 0x100);
    // The wait of three also runs down with no buttons held, so four empty steps make the next
    // press turn at once. The presses below lead through facings 3, 4, 5 and 6.
    for (int i = 0; i < 4; ++i)
        TurretStep(0);
    TurretStep(uint16_t(SHIP_SPECIAL | SHIP_RIGHT));
    for (int i = 0; i < 4; ++i)
        TurretStep(0);
    TurretStep(uint16_t(SHIP_SPECIAL | SHIP_RIGHT));
    EXPECT_EQ(turret_->thrustWait, 4);
    EXPECT_EQ(plim_->descriptor->shipFlags & 0x0780, 0x100);
    for (int i = 0; i < 4; ++i)
        TurretStep(0);
    TurretStep(uint16_t(SHIP_SPECIAL | SHIP_RIGHT));
    for (int i = 0; i < 4; ++i)
        TurretStep(0);
    TurretStep(uint16_t(SHIP_SPECIAL | SHIP_RIGHT));
    EXPECT_EQ(turret_->thrustWait, 6);
    EXPECT_EQ(plim_->descriptor->shipFlags & 0x0780, 0x200);
}

TEST_F(PlimTest, BoardingTakesTheLowestFreeSlot)
{
    for (int i = 0; i < 4; ++i) {
        plim_->specialCounter = 0;
        TurretStep(uint16_t(SHIP_WEAPON | SHIP_SPECIAL));
    }
    std::vector<Element*> b = Boarders();
    ASSERT_EQ(b.size(), 4u);
    Board(b[0]);
    Board(b[1]);
    // Once aboard, a boarder keeps its slot number in turnWait, no longer a turning delay.
    EXPECT_EQ(b[0]->turnWait, 0);
    EXPECT_EQ(b[1]->turnWait, 1);
    EXPECT_EQ(enemy_->element->hitPoints, 16 - 2);
    EXPECT_EQ(CountSounds(2), 2);
    Board(b[2]);
    EXPECT_EQ(b[2]->turnWait, 2);
    EXPECT_EQ(GetFrameNumber(b[2]->currentFrame), 24);
    // Aboard, it stops being loose crew and takes no more collisions, so it cannot board twice.
    EXPECT_FALSE(b[2]->stateFlags & EF_CREW);
    EXPECT_TRUE(b[2]->stateFlags & EF_NO_COLLIDE);
    // The first boarder leaves; its slot is the next one taken.
    b[0]->lifeSpan = 0;
    // The dying boarder is still linked in the display list, so the search for a slot has to pass
    // over it. Slots 1 and 2 stay taken, and the fourth boarder gets 0, not 3.
    b[0]->stateFlags |= EF_DYING;
    Board(b[3]);
    EXPECT_EQ(b[3]->turnWait, 0);
}

TEST_F(PlimTest, BoardersEndWhenTheirShipDiesAboardOrInSpace)
{
    for (int i = 0; i < 2; ++i) {
        plim_->specialCounter = 0;
        TurretStep(uint16_t(SHIP_WEAPON | SHIP_SPECIAL));
    }
    std::vector<Element*> b = Boarders();
    ASSERT_EQ(b.size(), 2u);
    // One boarder is now aboard and the other still in space, so the loop below covers both
    // states.
    Board(b[0]);
    plim_->element->hitPoints = 0;
    for (Element* e : b) {
        e->preprocess(e);
        EXPECT_EQ(e->lifeSpan, 0);
        EXPECT_TRUE(e->stateFlags & EF_DYING);
    }
}

TEST_F(PlimTest, BoarderCollisionIgnoresWeapons)
{
    plim_->specialCounter = 0;
    TurretStep(uint16_t(SHIP_WEAPON | SHIP_SPECIAL));
    Element* b = Boarders().at(0);
    Element* shot = AllocElement();
    shot->stateFlags = EF_TIMED;
    shot->side = 1;
    shot->mass = 4;
    AppendLink(&DisplayList, &shot->link);
    // Kept because boarding would overwrite turnWait with a slot number; an unchanged value shows
    // that the shot was not taken for a ship.
    const uint8_t turnWait = b->turnWait;
    Point p{0, 0}, q{0, 0};
    b->collision(b, &p, shot, &q);
    EXPECT_EQ(b->hitPoints, 3);
    EXPECT_EQ(b->turnWait, turnWait);
    EXPECT_EQ(b->preprocess, Boarders().at(0)->preprocess);
}

TEST_F(PlimTest, GodModesSpareTheHumanPlimsCrew)
{
    // The launch goes ahead as usual, but the crew stays at 16 instead of falling to 15. TearDown
    // restores these globals.
    g_optGodModes = 3;
    g_playerControl[0] = 1;
    g_playerControl[1] = 2;
    plim_->specialCounter = 0;
    TurretStep(uint16_t(SHIP_WEAPON | SHIP_SPECIAL));
    EXPECT_EQ(Boarders().size(), 1u);
    EXPECT_EQ(plim_->element->hitPoints, 16);
}

TEST_F(PlimTest, ReturningBoarderRejoinsTheCrew)
{
    plim_->specialCounter = 0;
    TurretStep(uint16_t(SHIP_WEAPON | SHIP_SPECIAL));
    Element* b = Boarders().at(0);
    EXPECT_EQ(plim_->element->hitPoints, 15);
    Point p{0, 0}, q{0, 0};
    // Board always uses the enemy, so the collision with the boarder's own ship is called
    // directly.
    b->collision(b, &p, plim_->element, &q);
    EXPECT_EQ(plim_->element->hitPoints, 16);
    EXPECT_EQ(b->lifeSpan, 0);
}

TEST_F(PlimTest, BoarderThrustPutsTheShipsFieldsBack)
{
    plim_->specialCounter = 0;
    TurretStep(uint16_t(SHIP_WEAPON | SHIP_SPECIAL));
    Element* b = Boarders().at(0);
    plim_->facing = 3;
    // Gives 0x1220, with the low five bits clear. The boarder's thrust borrows the ship's facing,
    // status and thrust values, so odd settings here show up a field that was not put back.
    plim_->statusFlags = 0x1234 & ~0x1F;
    const uint16_t status = plim_->statusFlags;
    b->turnWait = 0;
    b->thrustWait = 3;  // beyond maximum: it thrusts even when it turns
    for (int i = 0; i < 6; ++i) {
        // Does by hand what the engine does between frames: the boarder is no longer new, and its
        // next location becomes the current one.
        b->stateFlags &= uint16_t(~EF_NEW);
        b->preprocess(b);
        b->currentLocation = b->nextLocation;
    }
    EXPECT_EQ(plim_->facing, 3);
    EXPECT_EQ(plim_->statusFlags, status);
    EXPECT_EQ(plim_->descriptor->maxThrust, 35);
    EXPECT_EQ(plim_->descriptor->thrustIncrement, 5);
}

}  // namespace

}  // namespace plim_test
