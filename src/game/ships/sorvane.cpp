// The Sorvane trader: a blast that grows through four sizes while the fire
// button is held and flies when it is released, and a confusion ray that
// makes an enemy ship turn helplessly.
#include "core/runtime/random.h"
#include "game/battle/computer_pilot.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/weapon.h"
#include "game/battle/battle_sounds.h"
#include "game/state/game_sound.h"
#include "game/ships/ship_modules.h"
#include "game/ships/species_common.h"
#include "graphics/frames/drawable.h"

using namespace species;

namespace {

// Sorvane_init fills the module's static template, and control then enters through its three
// callbacks. InitWeapon spawns a blast that BlastCharge keeps replacing with a fresh one at the
// ship's nose until the fire key is released and BlastFly takes over. Postprocess fires the
// confusion ray, whose hit on a ship leaves an effect element that ConfusionPreprocess keeps on
// the target. A blast's turnWait holds its level and swing direction, and its thrustWait the
// frames to the next level. Intelligence swaps the descriptor's initWeapon while it judges shots
// and puts it back before returning.
constexpr uint16_t kMaxThrust = 36, kThrustIncrement = 6, kWeaponRange = 1800;
// In a blast's turnWait the top bit means the images run backwards and the low seven bits hold the
// level, 0 to 3: 0x82 is level 2 running backwards.
constexpr uint8_t kDownBit = 0x80;
constexpr uint8_t kLevelMask = 0x7F;

// The energy costs recur as plain numbers, 20 in Postprocess and 25 (5 + 20) in Intelligence, so
// they have to change together.
ShipDescriptor g_template = {
    .shipClass = "trader", .shipFlags = 0x80, .cost = 18, .crew = 20, .maxCrew = 20, .energy = 42,
    .maxEnergy = 42, .raceStringsKey = "ship.sorvane.text", .iconsKey = "ship.sorvane.icons",
    .meleeIconsKey = "ship.sorvane.meleeicons", .fleetStrength = 65535, .homeX = 4999, .homeY = 4999,
    .maxThrust = kMaxThrust, .thrustIncrement = kThrustIncrement, .energyRegeneration = 1, .weaponEnergyCost = 5,
    .specialEnergyCost = 20, .energyWait = 4, .turnWait = 4, .thrustWait = 4, .weaponWait = 1, .specialWait = 20,
    .shipMass = 7, .shipGraphicsKeys = SPECIES_IMAGE_KEYS("sorvane", "trader"),
    .weaponGraphicsKeys = SPECIES_IMAGE_KEYS("sorvane", "pumpup"),
    .specialGraphicsKeys = SPECIES_IMAGE_KEYS("sorvane", "confuse"),
    .captainGraphicsKey = "ship.sorvane.graphics.captain", .dittyKey = "ship.sorvane.ditty",
    .soundsKey = "ship.sorvane.sounds", .weaponRange = kWeaponRange,
};

// Frames of charging per growth step. At 72 the three steps to level 3 take 216 frames; at 5 they
// take 15.
uint8_t LevelFrames(uint16_t side) { return GodModeSpares(side) ? 5 : 72; }

void Animate(Element* e)
{
    e->nextFrame = GetNextFrame(e->currentFrame);
    e->stateFlags |= EF_MOVED;
}

// Swings the image within its level's group of five frames.
void Swing(Element* blast)
{
    Frame* frame = blast->nextFrame ? blast->nextFrame : blast->currentFrame;
    const int index = GetFrameNumber(frame);
    // At either end of the group only the direction flips and the image stays one step longer. In
    // the group 5 to 9, index 9 sets the down bit, the next call shows 8, and index 5 clears the
    // bit again.
    if (!(blast->turnWait & kDownBit)) {
        if ((index + 1) % 5 == 0)
            blast->turnWait |= kDownBit;
        else
            blast->nextFrame = GetFrameAtOffset(frame, 1);
    } else {
        if (index % 5 == 0)
            blast->turnWait &= uint8_t(~kDownBit);
        else
            blast->nextFrame = GetFrameAtOffset(frame, -1);
    }
    blast->stateFlags |= EF_MOVED;
}

void BlastCharge(Element* blast);
void BlastCollision(Element* blast, Point* point, Element* other, Point* otherPoint);

void BlastFly(Element* blast)
{
    blast->thrustWait = uint8_t(blast->thrustWait - 1);
    if (blast->thrustWait & 1)
        Swing(blast);
}

int InitWeapon(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(24 << Factor());
    m.speed = int16_t(96 << Factor());
    m.hitPoints = 2;
    m.damage = 2;
    m.imageIndex = 0;
    m.lifeSpan = 2;
    Element* blast = SpawnMissile(&m);
    if (blast) {
        blast->postprocess = BlastCharge;
        blast->collision = BlastCollision;
        blast->thrustWait = LevelFrames(ship->side);
    }
    out[0] = blast;
    return 1;
}

// The pilot's stand-in for the blast once released.
int ReleasedBlastProbe(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    MissileSpec m = ShipMissile(ship);
    m.offset = int16_t(24 << Factor());
    m.speed = int16_t(180 << Factor());
    m.hitPoints = 2;
    m.damage = 2;
    m.imageIndex = 0;
    m.lifeSpan = 10;
    out[0] = SpawnMissile(&m);
    return 1;
}

// Follows the ship by replacement: each pass spawns a new blast from the ship's present position
// and facing, carries image, level and timer over to it, and appends it to the display list.
void BlastCharge(Element* p)
{
    // A new blast only has its velocity cleared, so that it stays at the nose; the replacing
    // starts on a later pass, which is why InitWeapon gives it two frames of life.
    if (p->stateFlags & EF_NEW) {
        Velocity_clear(&p->velocity);
        return;
    }
    StarShip* s = p->owner;
    Element* ship = s ? s->element : nullptr;
    // Whatever happens next, the old blast is spent.
    PrimitiveOf(p).kind = PRIM_NOT_DRAWN;
    p->stateFlags |= EF_NO_COLLIDE;
    // Without a living ship the charge simply ends, the old blast being hidden already. Past this
    // point s cannot be null, since ship was read through it.
    if (!ship || !ship->hitPoints)
        return;
    Element* out[MAX_WEAPON_ELEMENTS] = {};
    InitWeapon(ship, out);
    Element* n = out[0];
    DeltaShipEnergy(ship, 0);
    if (!n)
        return;
    const uint8_t level = uint8_t(p->turnWait & kLevelMask);
    n->currentFrame = n->nextFrame = p->currentFrame;
    n->turnWait = p->turnWait;
    // Each replacement takes one off the timer. At zero the level rises, up to 3, and the timer
    // restarts; at level 3 it keeps cycling because its odd values drive Swing.
    n->thrustWait = uint8_t(p->thrustWait - 1);
    bool changed = false;
    if (n->thrustWait == 0) {
        if (level < 3) {
            n->turnWait = uint8_t((n->turnWait & kDownBit) | (level + 1));
            // Five frames on is the same place in the next level's group: index 3 of level 0
            // becomes index 8 of level 1.
            n->currentFrame = n->nextFrame = GetFrameAtOffset(n->currentFrame, 5);
            QueueBattleSound(s->descriptor->sounds, 0, n);
            changed = true;
        }
        n->thrustWait = LevelFrames(ship->side);
    }
    n->owner = s;
    // Both double with each level: 2, 4, 8, 16.
    n->hitPoints = uint16_t(2 << level);
    n->mass = uint8_t(2 << level);
    if ((n->thrustWait & 1) || changed) {
        Swing(n);
        n->currentFrame = n->nextFrame;
    }
    const bool held = (s->statusFlags & SHIP_WEAPON) && (s->oldStatusFlags & SHIP_WEAPON);
    if (!held) {
        // The postprocess must go, or BlastCharge would clear the velocity set below and go on
        // replacing the blast. The flight direction is the ship's facing at release.
        n->lifeSpan = 10;
        n->preprocess = BlastFly;
        n->postprocess = nullptr;
        const int a = FacingToAngle(s->facing);
        Velocity_setComponents(&n->velocity, VectorX(a, 5760 << Factor()), VectorY(a, 5760 << Factor()));
        QueueBattleSound(s->descriptor->sounds, 1, n);
    } else {
        // A counter of 1 marks a blast still in hand, and Intelligence reads it that way.
        s->weaponCounter = 1;
    }
    Append(n);
}

void BlastCollision(Element* blast, Point* point, Element* other, Point*)
{
    // For the length of the call thrustWait carries half the image's width, so a bigger blast
    // passes a bigger value. The timer kept there is put back afterwards.
    const uint8_t kept = blast->thrustWait;
    Rect bounds{};
    if (blast->nextFrame)
        GetFrameBounds(blast->nextFrame, &bounds);
    blast->thrustWait = uint8_t(bounds.extent.width / 2);
    Element* b = ResolveWeaponHit(blast, point, other);
    blast->thrustWait = kept;
    // Frames 0 to 19 are the four levels' groups, so the impact images start at 20. They run for
    // level + 3 frames, 3 to 6, stepped by Animate.
    if (b && blast->currentImages && blast->currentImages[0]) {
        b->currentImages = blast->currentImages;
        b->currentFrame = GetFrameAt(blast->currentImages[0], 20);
        b->lifeSpan = uint16_t((blast->turnWait & kLevelMask) + 3);
        b->preprocess = Animate;
    }
}

void ConfusionPreprocess(Element* e);

void ConfusionCollision(Element* ray, Point*, Element* other, Point*)
{
    if (!(other->stateFlags & EF_SHIP))
        return;
    StarShip* s = ray->owner;
    Frame** special = s ? s->descriptor->specialFrames : ray->currentImages;
    Element* effect = nullptr;
    // A side's existing effect is reused, so a second hit renews it instead of stacking another.
    // The effect's own copies look alike, but they are appended while the effect goes in at the
    // front, so the scan meets the effect first.
    for (Element* e = FirstElement(); e; e = NextElement(e)) {
        if (e != ray && e->side == ray->side && e->currentImages == special && (e->stateFlags & EF_NO_COLLIDE) &&
            e->preprocess == ConfusionPreprocess) {
            effect = e;
            break;
        }
    }
    if (!effect) {
        effect = AllocElement();
        if (effect) {
            effect->currentLocation = effect->nextLocation = ray->currentLocation;
            effect->currentImages = effect->nextImages = special;
            effect->currentFrame = effect->nextFrame = special && special[0] ? GetFrameAt(special[0], 8) : nullptr;
            effect->stateFlags = 0x460;
            effect->side = ray->side;
            effect->preprocess = ConfusionPreprocess;
            PrimitiveOf(effect).kind = PRIM_NOT_DRAWN;
            effect->owner = s;
            InsertFront(effect);
        }
    }
    if (effect) {
        effect->target = other;
        if (!GodModeSpares(other->side))
            effect->lifeSpan = 400;
        // Gives 1 or 2, drawn once per hit. ConfusionPreprocess uses it as the forced turn key, so
        // the direction holds until another hit draws again.
        effect->turnWait = uint8_t(1 << (GlobalRandom() & 1));
    }
    ray->stateFlags |= 0xD0;
    ray->lifeSpan = 0;
    ray->hitPoints = 0;
}

// Serves three kinds of element: the ray in flight, which can collide and loops through frames 0
// to 7; the lasting effect, which follows and steers its target; and the effect's one-frame
// copies, which only follow.
void ConfusionPreprocess(Element* e)
{
    if (!(e->stateFlags & EF_NO_COLLIDE)) {
        e->nextFrame = GetFrameAt(e->currentFrame, uint16_t((GetFrameNumber(e->currentFrame) + 1) & 7));
        e->stateFlags |= EF_MOVED;
        return;
    }
    Element* t = e->target;
    if (!t) {
        e->lifeSpan = 0;
        e->stateFlags |= EF_DYING;
        return;
    }
    e->nextLocation = t->nextLocation;
    e->stateFlags |= EF_MOVED;
    // The copies are not assigned a turn bit, so they are meant to stop here; going on, each would
    // spawn a further copy.
    if (e->turnWait == 0)
        return;
    const int count = CountFrames(e->currentFrame);
    const int index = GetFrameNumber(e->currentFrame);
    // Loops over eight frames: in a set of 16, index 15 steps back 7 to index 8, where the effect
    // began.
    e->nextFrame = index + 1 >= count ? GetFrameAtOffset(e->currentFrame, -7) : GetNextFrame(e->currentFrame);
    if (t->owner) {
        // The target loses its own turning and special keys and gets the chosen turn; its other
        // keys stay with its pilot.
        t->owner->inputBits &= uint8_t(~(SHIP_LEFT | SHIP_RIGHT | SHIP_SPECIAL));
        t->owner->inputBits |= uint8_t(e->turnWait & (SHIP_LEFT | SHIP_RIGHT));
    }
    // The effect itself is not drawn, so this copy is its visible image for the frame. If none can
    // be allocated, the steering above has still been applied.
    Element* copy = AllocElement();
    if (!copy)
        return;
    copy->lifeSpan = 1;
    copy->stateFlags = 0x460;
    PrimitiveOf(copy).kind = PRIM_STAMP;
    copy->currentLocation = copy->nextLocation = e->nextLocation;
    copy->currentFrame = copy->nextFrame = e->nextFrame;
    copy->currentImages = copy->nextImages = e->nextImages;
    copy->owner = e->owner;
    copy->target = e->target;
    copy->side = e->side;
    copy->preprocess = ConfusionPreprocess;
    Append(copy);
}

// Shares InitWeapon's signature so that Intelligence can install it as the weapon and have the ray
// judged like an ordinary shot.
int SpawnConfusionRay(Element* ship, Element* out[MAX_WEAPON_ELEMENTS])
{
    StarShip* s = ship->owner;
    MissileSpec m{};
    m.origin = ship->nextLocation;
    m.flags = EF_NO_KIN_COLLIDE;
    m.side = ship->side;
    m.offset = int16_t(24 << Factor());
    m.speed = int16_t(120 << Factor());
    m.hitPoints = 200;
    m.damage = 0;
    m.facing = s->facing;
    m.imageIndex = 0;
    m.lifeSpan = 20;
    m.images = s->descriptor->specialFrames;
    m.preprocess = ConfusionPreprocess;
    m.blastOffset = int16_t(4 << Factor());
    Element* ray = SpawnMissile(&m);
    if (ray) {
        ray->collision = ConfusionCollision;
        ray->owner = s;
    }
    out[0] = ray;
    return 1;
}

void Postprocess(Element* ship)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    // The energy call stands last, so nothing is spent unless the key is down and the counter has
    // run out.
    if (!(s->statusFlags & SHIP_SPECIAL) || s->specialCounter != 0 || !DeltaShipEnergy(ship, -20))
        return;
    Element* out[MAX_WEAPON_ELEMENTS] = {};
    SpawnConfusionRay(ship, out);
    if (out[0]) {
        QueueBattleSound(d->sounds, 1, out[0]);
        Append(out[0]);
    }
    s->specialCounter = d->specialWait;
}

// Calls ShipIntelligenceCommon once for the blast and, when a ray is possible, again for the ray,
// reading each verdict from the key bits. The real weaponCounter and initWeapon are put back at
// the end.
void Intelligence(Element* ship, EvaluationRecord* records, int count)
{
    StarShip* s = ship->owner;
    ShipDescriptor* d = s->descriptor;
    EvaluationRecord& enemy = records[ENEMY_SHIP_INDEX];
    d->initWeapon = ReleasedBlastProbe;
    const uint8_t c = s->weaponCounter;
    if (c == 1)
        s->weaponCounter = 0;
    if (enemy.object) {
        const ShipDescriptor* ed = enemy.object->owner ? enemy.object->owner->descriptor : nullptr;
        if (d->energy < 25 && !(s->oldStatusFlags & SHIP_WEAPON))
            enemy.moveIntent = ENTICE;
        else if (ed && !(ed->shipFlags & SHIPF_IMMEDIATE_WEAPON))
            enemy.moveIntent = PURSUE;
    }
    ShipIntelligenceCommon(ship, records, count);
    uint8_t i = s->inputBits;
    bool judgeRay = false;
    if (s->weaponCounter == 0) {
        if (c != 0) {
            // With a blast in hand the verdict is inverted: a wish to fire becomes a released key,
            // and no wish becomes a key still held.
            i ^= SHIP_WEAPON;
            i &= uint8_t(~SHIP_SPECIAL);
            judgeRay = s->specialCounter == 0;
        } else if (s->specialCounter != 0) {
            i |= SHIP_WEAPON;
            i &= uint8_t(~SHIP_SPECIAL);
        } else if (d->energy < 25) {
            i &= uint8_t(~SHIP_SPECIAL);
            judgeRay = true;
        } else {
            // At 25 or more, starting a blast for 5 still leaves the 20 a ray needs.
            i |= SHIP_WEAPON;
            i &= uint8_t(~SHIP_SPECIAL);
            judgeRay = true;
        }
    } else {
        i &= uint8_t(~SHIP_SPECIAL);
        judgeRay = s->specialCounter == 0;
    }
    if (judgeRay && d->energy >= 20) {
        d->initWeapon = SpawnConfusionRay;
        ++ship->turnWait;
        ++ship->thrustWait;
        const uint8_t before = s->inputBits;
        // Starting from no bits shows this judgement alone. Its movement choices are dropped, and
        // only a wish to fire survives, as SHIP_SPECIAL.
        s->inputBits = 0;
        ShipIntelligenceCommon(ship, records, 1);
        const uint8_t judged = s->inputBits;
        s->inputBits = before;
        --ship->turnWait;
        --ship->thrustWait;
        if (judged & (SHIP_WEAPON | SHIP_SPECIAL))
            i |= SHIP_SPECIAL;
    }
    s->inputBits = i;
    s->weaponCounter = c;
    d->initWeapon = InitWeapon;
}

}  // namespace

ShipDescriptor* Sorvane_init(void)
{
    // Scales from the constants and not from the template's fields, so a repeated load gives the
    // same result: at factor 2 the thrust is 144 each time.
    ScaleTemplate(&g_template, kMaxThrust, kThrustIncrement, kWeaponRange);
    g_template.intelligence = Intelligence;
    g_template.postprocess = Postprocess;
    g_template.initWeapon = InitWeapon;
    return &g_template;
}
