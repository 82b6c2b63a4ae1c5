/*
 * Runs the lander's surface frame by frame on one SurfaceWorld, which holds the lander, its crew,
 * the rules, the hooks and a single list of objects. SurfaceWorld_init must come first;
 * SurfaceWorld_input then decides whether the excursion goes on, drives the lander or its loss,
 * and ends in SurfaceWorld_frame. A frame rolls new hazards, drops finished objects, animates and
 * moves the rest, then checks contacts. Objects are only marked dying and leave the list at the
 * start of a later frame, so a contact never shifts the others by itself. What a contact means
 * outside the surface goes out through the hooks.
 */
#include "game/lander/surface_world.h"

#include <cstdlib>

#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "game/state/velocity.h"
#include "game/lander/lander_contacts.h"
#include "game/lander/surface_contact.h"

namespace {

// Frames a hurt creature stays stunned; AnimateCreature counts them down.
constexpr int STUN_COLOURS = 7;
constexpr int EXPLOSION_LIFE = 30;
constexpr int CREATURE_EXPLOSION_LIFE = 20;
// A shot is made just before a frame runs, so it moves and is tested for contacts in 12 frames and
// is dropped at the start of the 13th.
constexpr int SHOT_LIFE = 12;
// Stored in `kind` to tell a creature's explosion from the lander's, whose kind stays 0.
constexpr int EXPLODING_KIND = 24;

int32_t Wrap(int32_t v, int32_t size)
{
    // Without a size there is nothing to wrap around, and the remainder below would divide by
    // zero.
    if (size <= 0)
        return v;
    v %= size;
    // The remainder keeps the sign of `v`: with size 100, -3 stays -3 and becomes 97 here.
    return v < 0 ? v + size : v;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

void Sound(SurfaceWorld* w, int index, int priority = 2)
{
    if (w->hooks.sound)
        w->hooks.sound(w->hooks.ctx, index, priority);
}

void PlanetaryChange(SurfaceWorld* w)
{
    if (w->hooks.planetaryChange)
        w->hooks.planetaryChange(w->hooks.ctx);
}

// Runs a node's take slot; marks it taken and lets it go when the slot says
// so. A slot that runs surface frames of its own (the captive's repeated
// hits) takes no node meanwhile: the lander still stands on this one, and
// its frames move the objects, so the node is found again afterwards.
bool TakeNode(SurfaceWorld* w, SurfaceObject* o, int kind)
{
    if (w->takingNode)
        return false;
    // Copied out because frames run by the take slot can compact the list, after which `o` may
    // point at another object.
    const uint8_t role = o->role, node = o->node;
    const size_t at = size_t(o - w->objects.data());
    w->takingNode = true;
    // Without a take hook the node counts as taken.
    const int gone = w->hooks.take ? w->hooks.take(w->hooks.ctx, kind, node) : 1;
    w->takingNode = false;
    // A refused node stays on the surface and is met again in the next frame that touches it.
    if (!gone)
        return false;
    if (w->hooks.markTaken)
        w->hooks.markTaken(w->hooks.ctx, kind, node);
    PlanetaryChange(w);
    // The touched object itself, unless the slot's frames moved it.
    if (at < w->objects.size() && !w->objects[at].dying && w->objects[at].role == role &&
        w->objects[at].node == node) {
        w->objects[at].dying = true;
        return true;
    }
    for (SurfaceObject& x : w->objects) {
        if (!x.dying && x.role == role && x.node == node) {
            x.dying = true;
            break;
        }
    }
    // True even when no object was left to mark: the slot let the node go, and it has been marked
    // taken.
    return true;
}

SurfaceObject Blank(uint8_t role, const SurfaceRules& r)
{
    SurfaceObject o{};
    o.role = role;
    // At least one image, so that lifetimes such as `images - 1` cannot fall below zero.
    o.images = r.images[role] ? r.images[role] : 1;
    Velocity_clear(&o.velocity);
    return o;
}

// Whether `b` touches `a` (null: the lander) at (ax, ay): the opaque
// pixels of their pictures where the hooks give both, else boxes of the
// rules' half sizes.
bool Touching(const SurfaceWorld* w, const SurfaceObject* a, int32_t ax, int32_t ay, int aw, int ah,
              const SurfaceObject& b)
{
    // Takes the shorter way round the surface. With a width of 1000, an object at 10 and the
    // lander at 990 give -980, which becomes 20.
    int32_t sx = b.x - ax;
    if (w->rules.width > 0) {
        if (sx > w->rules.width / 2)
            sx -= w->rules.width;
        else if (sx < -w->rules.width / 2)
            sx += w->rules.width;
    }
    const int32_t sy = b.y - ay;
    if (w->hooks.picture) {
        const int touch =
            SurfacePicturesTouch(w->hooks.picture(w->hooks.ctx, a), w->hooks.picture(w->hooks.ctx, &b), sx, sy);
        // A negative answer means the pictures could not be compared, and the boxes below decide.
        if (touch >= 0)
            return touch != 0;
    }
    const int bw = w->rules.halfW[b.role];
    const int bh = w->rules.halfH[b.role];
    return std::abs(sx) <= aw + bw && std::abs(sy) <= ah + bh;
}

SurfaceObject* SpawnHazard(SurfaceWorld* w, int kind)
{
    const SurfaceRules& r = w->rules;
    // One draw serves both axes, the low half for x and the high half for y.
    const uint32_t rnd = GlobalRandom();
    const uint32_t lo = rnd & 0xFFFF, hi = rnd >> 16;
    const int32_t spanX = 3 * r.viewWidth / 4, spanY = 3 * r.viewHeight / 4;
    SurfaceObject o = Blank(kind == HAZARD_LAVA ? SURFACE_LAVA : SURFACE_QUAKE, r);
    // The spot lies within three quarters of the view, centred on the lander: for a view 400 wide,
    // 0 to 299 less 150, so -150 to 149.
    o.x = Wrap(w->lander.x + int32_t(spanX > 0 ? lo % uint32_t(spanX) : 0) - 3 * r.viewWidth / 8, r.width);
    o.y = Wrap(w->lander.y + int32_t(spanY > 0 ? hi % uint32_t(spanY) : 0) - 3 * r.viewHeight / 8, r.height);
    o.finite = true;
    // For quakes and lava `mass` carries the hazard kind, which LanderTouches hands on as the
    // cause of the crew loss.
    o.mass = uint8_t(kind);
    if (kind == HAZARD_LAVA) {
        // Lava keeps its facing, 0 to 15, in its hit points; AnimateHazard reads it to place the
        // next piece of the flow.
        o.hitPoints = uint8_t(GlobalRandom() & 15);
        o.delay = 0;
        // With no delay the image advances every frame, so the last image is reached just as the
        // life runs out.
        o.life = uint16_t(o.images - 1);
    } else {
        o.delay = 0x22;
        // The delay 0x22 advances the image every third frame. Ten images live 29 frames: the
        // ninth advance, to the last image, comes in frame 27, and that image stays for three
        // frames.
        o.life = uint16_t(o.images * 3 - 1);
    }
    o.initialLife = o.life;
    return SurfaceWorld_add(w, o);
}

void SpawnBolt(SurfaceWorld* w)
{
    const SurfaceRules& r = w->rules;
    SurfaceObject o = Blank(SURFACE_BOLT, r);
    o.finite = true;
    // A quarter of the bolts get mass 2, which makes AnimateLightning keep them on the lander and
    // lets them strike it.
    o.mass = GlobalRandom() % 100 < 25 ? 2 : 0;
    const uint32_t r2 = GlobalRandom();
    o.life = uint16_t((r2 >> 16) % 10 + 11);
    o.initialLife = o.life;
    const int32_t spanX = r.viewWidth - (12 << r.factor), spanY = r.viewHeight - (12 << r.factor);
    // Drawn in separate statements so that x and y take their numbers in a fixed order.
    const uint32_t rx = GlobalRandom(), ry = GlobalRandom();
    o.x = Wrap(w->lander.x - r.viewWidth / 2 + 6 + int32_t(spanX > 0 ? rx % uint32_t(spanX) : 0), r.width);
    o.y = Wrap(w->lander.y - r.viewHeight / 2 + 6 + int32_t(spanY > 0 ? ry % uint32_t(spanY) : 0), r.height);
    if (SurfaceWorld_add(w, o))
        Sound(w, LANDER_SOUND_LIGHTNING);
}

// Counts the animation delay down; true when the image advances.
bool StepDelay(SurfaceObject* o)
{
    // The low four bits count down and the high four hold the value to reload. 0x22 goes to 0x21,
    // 0x20 and back to 0x22 with true, one advance in three calls; 0x44 gives one in five, and 0
    // one in every call.
    if (o->delay & 0x0F) {
        --o->delay;
        return false;
    }
    o->delay = uint8_t((o->delay & 0xF0) | (o->delay >> 4));
    return true;
}

void AnimateCreature(SurfaceWorld* w, SurfaceObject* o)
{
    // The stun also runs for a creature without hit points. Only when it ends does the creature
    // stop and show image 0, and until then LanderTouches does not pick it up.
    if (o->stun > 0) {
        if (--o->stun == 0 && o->hitPoints == 0) {
            o->image = 0;
            Velocity_clear(&o->velocity);
            Sound(w, LANDER_SOUND_CREATURE_DEAD);
        }
    }
    if (o->hitPoints == 0)
        return;
    if (!StepDelay(o))
        return;
    o->image = uint8_t((o->image + 1) % (o->images ? o->images : 1));
    const CreatureTraits t = CreatureTraitsOf(o->kind, w->rules.difficulty);
    // A new course is chosen only on every fourth image. With the delay 0x44 and the four images
    // SurfaceNodeObject sets, that is once in 20 frames; between these the velocity stays as it
    // was.
    if (o->image % 4 != 0 || t.speedClass == 0)
        return;
    // The mind has its own copy of the position, which must be brought up to date before
    // SteerCreature works on it.
    o->mind.x = o->x;
    o->mind.y = o->y;
    const SurfaceRules& r = w->rules;
    CreatureSurroundings s{w->lander.x, w->lander.y, r.mapWidth, r.styleViewWidth > 0 ? r.styleViewWidth : r.viewWidth,
                           r.factor};
    // Both numbers are drawn before the call, since C++ leaves the order in which arguments are
    // evaluated open.
    const uint32_t aware = GlobalRandom(), wander = GlobalRandom();
    int32_t vx, vy;
    SteerCreature(&o->mind, t, s, aware, wander, &vx, &vy);
    Velocity_setComponents(&o->velocity, vx, vy);
}

void AnimateHazard(SurfaceWorld* w, SurfaceObject* o)
{
    if (!StepDelay(o))
        return;
    switch (o->role) {
    case SURFACE_EXPLOSION: {
        // The lander's explosion counts on the lander's explosion counter,
        // which ends a lost lander's excursion; a creature's explosion counts
        // its own steps (in its hit points) and leaves that counter alone.
        const uint32_t steps = o->kind == EXPLODING_KIND ? ++o->hitPoints : ++w->explosionCounter;
        // The image stops advancing from the tenth step on, or at the last image if that comes
        // sooner.
        if (steps < 10 && o->image + 1 < o->images)
            ++o->image;
        w->frameFlags |= FRAME_FLAG_ON_TOP;
        return;
    }
    case SURFACE_QUAKE:
        if (o->image + 1 < o->images)
            ++o->image;
        if (o->image == 13)
            Sound(w, LANDER_SOUND_QUAKE);
        return;
    case SURFACE_LAVA:
        if (o->image + 1 < o->images)
            ++o->image;
        // On image 5 the flow spreads with a chance of 90 in 100, as the values 0 to 89 pass.
        if (o->image == 5 && GlobalRandom() % 100 <= 89) {
            const int angle = FacingToAngle(o->hitPoints);
            SurfaceObject n = Blank(SURFACE_LAVA, w->rules);
            n.finite = true;
            n.mass = HAZARD_LAVA;
            n.x = Wrap(o->x + VectorX(angle, 4 << w->rules.factor), w->rules.width);
            // The flow wraps round the surface in x but is held at the edges in y.
            n.y = Clamp(o->y + VectorY(angle, 4 << w->rules.factor), 0, w->rules.height - 1);
            // The new piece turns by -1, 0 or +1 from this one's facing; the mask wraps it, so 0
            // less 1 gives 15.
            n.hitPoints = uint8_t((o->hitPoints - 1 + int(GlobalRandom() % 3)) & 15);
            n.life = uint16_t(n.images - 1);
            n.initialLife = n.life;
            // The new piece goes to the end of the list, so the loop in SurfaceWorld_frame still
            // reaches it in this frame, as it does a piece from SpawnHazard.
            SurfaceWorld_add(w, n);
        }
        return;
    default:
        return;
    }
}

void AnimateLightning(SurfaceWorld* w, SurfaceObject* o)
{
    if (!StepDelay(o))
        return;
    const int n = o->images;
    // With more than seven images a bolt flickers at random among those below `n - 7`, for 12
    // images 0 to 4. A set of seven or fewer steps through in order instead.
    if (o->image < n - 7) {
        if (o->mass == 2) {
            o->x = w->lander.x;
            o->y = w->lander.y;
            // One chance in ten per step. Only a flag is set here; SurfaceWorld_frame takes the
            // crew member after the contacts, so several bolts in one frame still make a single
            // hit.
            if (w->crew > 0 && !w->state.inTransit && GlobalRandom() % 100 <= 9)
                w->frameFlags |= FRAME_FLAG_LIGHTNING_HIT;
        }
        o->image = uint8_t(n - 7 > 0 ? GlobalRandom() % uint32_t(n - 7) : 0);
    } else if (o->image + 1 < n) {
        ++o->image;
    }
    w->frameFlags |= FRAME_FLAG_ON_TOP;
}

void AnimateLump(SurfaceWorld* w, SurfaceObject* o)
{
    // The frame lowers the life before this call and drops the lump at the start of the next one,
    // so the landing below runs once, in the lump's last frame.
    if (o->life > 0)
        return;
    const int node = o->node;
    if (w->hooks.clearTaken)
        w->hooks.clearTaken(w->hooks.ctx, SURFACE_MINERAL, node);
    // The hook gets the place in units four times as coarse as the surface's, so x 403 becomes
    // 100, while the new object below keeps the exact spot.
    if (w->hooks.settleNode)
        w->hooks.settleNode(w->hooks.ctx, node, o->element, o->amount, o->x / 4, o->y / 4);
    SurfaceObject n = SurfaceNodeObject(SURFACE_MINERAL, node, o->x, o->y, o->amount, o->element, 0);
    n.images = w->rules.images[SURFACE_MINERAL];
    SurfaceWorld_add(w, n);
    PlanetaryChange(w);
}

void Preprocess(SurfaceWorld* w, SurfaceObject* o)
{
    switch (o->role) {
    case SURFACE_LIFE: AnimateCreature(w, o); break;
    case SURFACE_QUAKE:
    case SURFACE_LAVA:
    case SURFACE_EXPLOSION: AnimateHazard(w, o); break;
    case SURFACE_BOLT: AnimateLightning(w, o); break;
    case SURFACE_LUMP: AnimateLump(w, o); break;
    default: break;
    }
}

void StartMessage(SurfaceWorld* w, int take, int string, bool mineral, int oldLoad, int newLoad)
{
    w->messageTake = take;
    w->messageString = string;
    w->state.messageFrames = PICKUP_MESSAGE_FRAMES;
    if (w->hooks.pickedUp)
        w->hooks.pickedUp(w->hooks.ctx, take, string, mineral, oldLoad, newLoad);
}

void LanderTouches(SurfaceWorld* w, SurfaceObject* o)
{
    // While a node's take slot runs frames of its own, the lander still
    // stands on that node and picks up nothing else: the pickups would load
    // again every frame without their take slots running.
    const bool transit = w->state.inTransit != 0 || w->takingNode;
    switch (o->role) {
    case SURFACE_QUAKE:
    case SURFACE_LAVA:
        // Rolled anew in each frame the contact lasts, so staying on a hazard can cost several
        // crew members.
        if (HazardTouchHurts(o->mass, GlobalRandom()))
            ChangeLanderCrew(w, -1, o->mass);
        return;
    case SURFACE_LIFE:
        if (o->hitPoints > 0) {
            if (CreatureTouchHurts(CreatureTraitsOf(o->kind, w->rules.difficulty), GlobalRandom())) {
                Sound(w, LANDER_SOUND_CREATURE_HIT);
                ChangeLanderCrew(w, -1, HAZARD_CREATURE);
            }
            // A creature with hit points left is never picked up; contact with it can only hurt.
            return;
        }
        if (transit || o->stun > 0)
            return;
        {
            // The load is read before the pickup changes it, because the message hook gets both
            // the old and the new one.
            const int old = w->state.holds.bioLoad;
            const PickupResult p = PickUpBio(&w->state.holds, o->amount, w->rules.partialPickup);
            Sound(w, p.sound);
            if (p.take > 0)
                StartMessage(w, p.take, 747 + o->kind, false, old, w->state.holds.bioLoad);
            if (p.usedUp)
                TakeNode(w, o, SURFACE_LIFE);
        }
        return;
    case SURFACE_ENERGY:
        if (transit)
            return;
        // Runs on each contact outside transit, before the take slot and whatever that slot then
        // answers.
        if (w->hooks.energyTouched)
            w->hooks.energyTouched(w->hooks.ctx);
        TakeNode(w, o, SURFACE_ENERGY);
        return;
    case SURFACE_MINERAL: {
        if (transit)
            return;
        // A deposit with no amount loads nothing and shows no message; only its take slot runs.
        if (o->amount == 0) {
            TakeNode(w, o, SURFACE_MINERAL);
            return;
        }
        const int old = w->state.holds.mineralLoad;
        const int category = w->hooks.category ? w->hooks.category(o->element) : 0;
        const PickupResult p =
            PickUpMineral(&w->state.holds, o->element, uint8_t(category), o->amount, w->rules.partialPickup);
        Sound(w, p.sound);
        if (p.take > 0)
            StartMessage(w, p.take, 192 + o->element, true, old, w->state.holds.mineralLoad);
        if (p.usedUp) {
            // The last of the deposit goes through the node's take slot, whereas a partial pickup
            // leaves the node untaken.
            TakeNode(w, o, SURFACE_MINERAL);
        } else if (p.take > 0) {
            // The object keeps what did not fit and shrinks to match, and the hook learns how much
            // has gone. If nothing was loaded, the deposit stays as it is.
            o->amount = uint8_t(p.remainder);
            o->size = uint8_t(MineralSizeStep(p.remainder));
            if (w->hooks.addTakenAmount)
                w->hooks.addTakenAmount(w->hooks.ctx, o->node, p.take);
            PlanetaryChange(w);
        }
        return;
    }
    default:
        return;
    }
}

void ShotTouches(SurfaceWorld* w, SurfaceObject* shot, SurfaceObject* o)
{
    // The shot is spent on whatever it met, even if that takes no harm.
    shot->dying = true;
    if (o->role == SURFACE_MINERAL) {
        // Shooting a deposit runs its take slot but loads no cargo.
        TakeNode(w, o, SURFACE_MINERAL);
        return;
    }
    if (o->role != SURFACE_LIFE)
        return;
    const CreatureTraits t = CreatureTraitsOf(o->kind, w->rules.difficulty);
    const ShotOnCreature s = ShootCreature(o->kind, o->hitPoints, t);
    if (!s.hurt)
        return;
    Sound(w, s.sound);
    o->hitPoints = uint8_t(s.hitPoints);
    o->stun = STUN_COLOURS;
    if (s.explodes) {
        // The explosion overwrites the creature in its own place in the list, so it needs no free
        // entry; the node must be saved before Blank clears it.
        const uint8_t node = o->node;
        *o = Blank(SURFACE_EXPLOSION, w->rules);
        o->node = node;
        o->x = shot->x;
        o->y = shot->y;
        o->finite = true;
        o->life = CREATURE_EXPLOSION_LIFE;
        o->initialLife = o->life;
        o->delay = 0x22;
        o->kind = EXPLODING_KIND;
        // From here on the hit points count the explosion's steps in AnimateHazard.
        o->hitPoints = 0;
        Sound(w, LANDER_SOUND_EXPLOSION, 3);
        // The node is marked directly, without its take slot: the creature leaves nothing to pick
        // up.
        if (w->hooks.markTaken)
            w->hooks.markTaken(w->hooks.ctx, SURFACE_LIFE, node);
        PlanetaryChange(w);
        return;
    }
    if (s.dies) {
        // The dead creature stays in the list as SURFACE_LIFE without hit points, and this amount
        // is what LanderTouches loads once the stun is over.
        o->amount = t.bioValue;
        return;
    }
    if (s.knockBack) {
        // Pushed along the shot's flight, round the surface in x and no further than the edges in
        // y.
        const int angle = FacingToAngle(shot->facing);
        o->x = Wrap(o->x + VectorX(angle, 32 << w->rules.factor), w->rules.width);
        o->y = Clamp(o->y + VectorY(angle, 32 << w->rules.factor), 0, w->rules.height - 1);
        o->mind.aware = true;
    }
}

bool Solid(const SurfaceObject& o)
{
    // Scattered lumps cannot be picked up or shot in flight; they have to settle into mineral
    // objects first.
    return !o.dying && o.role != SURFACE_SHOT && o.role != SURFACE_LUMP && o.role != SURFACE_EXPLOSION;
}

void CheckCollisions(SurfaceWorld* w)
{
    const int lh = w->rules.landerHalf;
    // Walks by index and reads the size each time, because a take slot may run frames that compact
    // or extend the list.
    for (size_t i = 0; i < w->objects.size(); ++i) {
        SurfaceObject* o = &w->objects[i];
        // Bolts hurt through the lightning flag, not through contact, though a shot can still be
        // spent on one.
        if (!Solid(*o) || o->role == SURFACE_BOLT)
            continue;
        // The crew is tested for each object, since an earlier contact in this pass may have cost
        // the last member.
        if (w->crew > 0 && Touching(w, nullptr, w->lander.x, w->lander.y, lh, lh, *o))
            LanderTouches(w, &w->objects[i]);
    }
    for (size_t i = 0; i < w->objects.size(); ++i) {
        if (w->objects[i].role != SURFACE_SHOT || w->objects[i].dying)
            continue;
        for (size_t j = 0; j < w->objects.size(); ++j) {
            SurfaceObject* o = &w->objects[j];
            if (!Solid(*o))
                continue;
            const SurfaceObject& s = w->objects[i];
            if (Touching(w, &s, s.x, s.y, w->rules.halfW[SURFACE_SHOT], w->rules.halfH[SURFACE_SHOT], *o)) {
                ShotTouches(w, &w->objects[i], o);
                // A shot acts on the first object in list order that it touches, not on the
                // nearest.
                break;
            }
        }
    }
}

void ScatterTheCargo(SurfaceWorld* w)
{
    const ScatterList& list = w->state.holds.scatter;
    if (!w->rules.scatterElements || list.count == 0)
        return;
    const int n = w->hooks.mineralNodeCount ? w->hooks.mineralNodeCount(w->hooks.ctx) : 0;
    // The scatter routine receives the number of mineral nodes and the random source; each lump it
    // returns brings the node number it will settle as.
    for (const ScatteredLump& l : ScatterCargo(list, n, GlobalRandom)) {
        SurfaceObject o = Blank(SURFACE_LUMP, w->rules);
        o.finite = true;
        o.life = l.life;
        o.initialLife = l.life;
        o.mass = 1;
        o.node = l.node;
        o.element = l.element;
        o.amount = l.amount;
        o.size = uint8_t(3 - l.size);
        o.x = w->lander.x;
        o.y = w->lander.y;
        Velocity_setVector(&o.velocity, int32_t(l.magnitude) << w->rules.factor, l.facing);
        // When the list is full, the lumps that do not fit are left out.
        SurfaceWorld_add(w, o);
    }
}

}  // namespace

// What the values mean depends on the kind: for minerals the amount and the element, for life the
// creature kind, with the hit points taken from its traits at `difficulty`, and for anything else
// the amount alone.
SurfaceObject SurfaceNodeObject(int kind, int node, int32_t x, int32_t y, int value0, int value1, int difficulty)
{
    SurfaceObject o{};
    o.role = uint8_t(kind);
    o.node = uint8_t(node);
    o.x = x;
    o.y = y;
    o.images = 1;
    Velocity_clear(&o.velocity);
    if (kind == SURFACE_MINERAL) {
        o.amount = uint8_t(value0);
        o.element = uint8_t(value1);
        o.size = uint8_t(MineralSizeStep(value0));
    } else if (kind == SURFACE_LIFE) {
        // The remainder keeps the kind below CREATURE_KINDS before it is used to look up traits.
        o.kind = uint8_t(value0 % CREATURE_KINDS);
        o.hitPoints = CreatureTraitsOf(o.kind, difficulty).hitPoints;
        o.delay = 0x44;
        o.images = 4;
        o.mind.direction = 0;
    } else {
        o.amount = uint8_t(value0);
    }
    return o;
}

void SurfaceWorld_init(SurfaceWorld* w, const SurfaceRules& rules, const SurfaceHooks& hooks,
                       const HazardChances& chances, int mineralCapacity, int32_t x, int32_t y, int facing)
{
    w->rules = rules;
    w->hooks = hooks;
    w->state = PlanetSideState{};
    // The excursion starts in transit: nothing is picked up, and SurfaceWorld_input answers 0 as
    // long as this is set and there is crew.
    w->state.inTransit = 1;
    w->state.chances = chances;
    w->state.holds.mineralCapacity = uint16_t(mineralCapacity < 0 ? 0 : mineralCapacity);
    w->state.holds.bioCapacity = uint16_t(LanderBioCapacity(rules.pcStyle));
    w->lander = LanderDrive{};
    w->lander.factor = rules.factor;
    w->lander.pcStyle = rules.pcStyle;
    w->lander.improvedSpeed = rules.improvedSpeed;
    w->lander.improvedShot = rules.improvedShot;
    w->lander.width = rules.width;
    w->lander.height = rules.height;
    LanderDrive_init(&w->lander, x, y, facing);
    // The lander starts empty; each member comes aboard through ChangeLanderCrew with a delta of
    // 1.
    w->crew = 0;
    w->hitFlash = 0;
    w->shownFlash = 0;
    w->shieldedHit = false;
    w->explosionCounter = 0;
    w->frameFlags = 0;
    w->started = false;
    w->frames = 0;
    w->objects.clear();
    // Reserving the full capacity, together with the limit in SurfaceWorld_add, keeps the list
    // from being reallocated. Code that holds a pointer to an object while another is added
    // depends on both.
    w->objects.reserve(SURFACE_OBJECT_CAPACITY);
    w->messageTake = 0;
    w->messageString = 0;
    w->takingNode = false;
}

SurfaceObject* SurfaceWorld_add(SurfaceWorld* w, const SurfaceObject& o)
{
    // Callers must expect null from a full list; some then leave out the sound as well.
    if (w->objects.size() >= size_t(SURFACE_OBJECT_CAPACITY))
        return nullptr;
    w->objects.push_back(o);
    return &w->objects.back();
}

// A delta of 1 brings one member aboard; every other value is treated as one hit of the given
// kind, whatever its size.
void ChangeLanderCrew(SurfaceWorld* w, int delta, int kind)
{
    if (delta == 1) {
        ++w->crew;
        // The hook gets the place that was filled: the twelfth member to board reports 11.
        if (w->hooks.crewChanged)
            w->hooks.crewChanged(w->hooks.ctx, 1, w->crew - 1);
        return;
    }
    if (w->crew <= 0)
        return;
    const LanderHitResult r = LanderHit(w->crew, kind, w->rules.shields, w->rules.godMode, GlobalRandom());
    // The flash is set before the shield test, so a hit that a shield stops still shows.
    w->hitFlash = r.hitFlash;
    w->shieldedHit = r.shielded;
    if (r.shielded)
        return;
    w->crew = r.crew;
    if (w->hooks.crewChanged)
        w->hooks.crewChanged(w->hooks.ctx, -1, w->crew);
    Sound(w, LANDER_SOUND_CREW_LOST);
}

int SurfaceWorld_input(SurfaceWorld* w, const LanderInput& in)
{
    // The first call only clears the waits and runs no frame.
    if (!w->started) {
        w->started = true;
        w->lander.turnWait = 0;
        w->lander.shotWait = 0;
        return 1;
    }
    if (w->crew > 0) {
        // With crew aboard, leaving or being in transit ends the excursion; once the crew is lost,
        // only LOSS_DONE does.
        if (in.leave || w->state.inTransit)
            return 0;
        const DriveStep step = LanderDrive_step(&w->lander, in);
        if (step.shot.made) {
            SurfaceObject o = Blank(SURFACE_SHOT, w->rules);
            o.finite = true;
            o.life = SHOT_LIFE;
            o.initialLife = SHOT_LIFE;
            o.mass = 1;
            o.facing = uint8_t(step.shot.facing);
            o.image = uint8_t(step.shot.facing);
            o.x = w->lander.x;
            o.y = w->lander.y;
            Velocity_setComponents(&o.velocity, step.shot.vx, step.shot.vy);
            // The sound is played only if the shot found a place in the list.
            if (SurfaceWorld_add(w, o))
                Sound(w, LANDER_SOUND_SHOT);
        }
    } else {
        switch (LanderLossStep(&w->explosionCounter, uint32_t(w->hitFlash))) {
        case LOSS_DONE: return 0;
        case LOSS_EXPLODE: {
            SurfaceObject o = Blank(SURFACE_EXPLOSION, w->rules);
            o.finite = true;
            o.life = EXPLOSION_LIFE;
            o.initialLife = EXPLOSION_LIFE;
            o.delay = 0x22;
            o.x = w->lander.x;
            o.y = w->lander.y;
            if (!SurfaceWorld_add(w, o)) {
                // Without an explosion the cargo is not scattered and the counter is not raised
                // here, but the frame below still runs.
                LogMessage(log_Warning, "DoPlanetSide(): could not allocate explosion element!");
                break;
            }
            Sound(w, LANDER_SOUND_EXPLOSION, 3);
            ScatterTheCargo(w);
            ++w->explosionCounter;
            break;
        }
        default: break;
        }
    }
    SurfaceWorld_frame(w, 0, 0, 0);
    return 1;
}

void SurfaceWorld_frame(SurfaceWorld* w, int16_t dx, int16_t dy, int32_t drop)
{
    ++w->frames;
    if (dx || dy)
        LanderDrive_move(&w->lander, dx, dy);

    w->frameFlags &= uint8_t(~FRAME_FLAG_LIGHTNING_HIT);
    const FrameHazards h = RollFrameHazards(GlobalRandom(), w->state.chances);
    // The sound depends on a free place in the list, so a hazard that could not be added stays
    // silent.
    if (h.lava && SpawnHazard(w, HAZARD_LAVA))
        Sound(w, LANDER_SOUND_LAVA);
    if (h.earthquake)
        SpawnHazard(w, HAZARD_EARTHQUAKE);
    if (h.lightning)
        SpawnBolt(w);

    const SurfaceRules& r = w->rules;
    // Compacts the list in place and keeps its order; `kept` never passes the element being read.
    // Because this comes before the countdown, an object whose life reached 0 in the last frame
    // still took part in that frame's contacts.
    size_t kept = 0;
    for (const SurfaceObject& o : w->objects)
        if (!o.dying && !(o.finite && o.life == 0))
            w->objects[kept++] = o;
    w->objects.resize(kept);
    // Objects made while the list is processed are processed in turn.
    for (size_t i = 0; i < w->objects.size(); ++i) {
        SurfaceObject* o = &w->objects[i];
        if (o->dying)
            continue;
        if (o->finite && o->life > 0)
            --o->life;
        w->frameFlags &= uint8_t(~FRAME_FLAG_ON_TOP);
        Preprocess(w, o);
        // Looked up again because Preprocess may have appended to the list.
        o = &w->objects[i];
        int32_t mx, my;
        Velocity_advanceLong(&o->velocity, &mx, &my, 1);
        o->x = Wrap(o->x + mx, r.width);
        o->y += my;
        // Shots and explosions may pass the upper and lower edges. The others are held there, and
        // a lump also stops moving.
        if (o->role != SURFACE_SHOT && o->role != SURFACE_EXPLOSION && (o->y < 0 || o->y > r.height - 1)) {
            o->y = Clamp(o->y, 0, r.height - 1);
            if (o->role == SURFACE_LUMP)
                Velocity_clear(&o->velocity);
        }
    }

    // The lander shows its hit flash this frame, counting it down.
    w->shownFlash = w->hitFlash;
    // Contacts come after this, so a flash they set shows from the next frame on.
    if (w->hitFlash > 0)
        --w->hitFlash;
    // In the air the lander touches nothing, and shots are not tested either.
    if (drop == 0 && w->crew > 0 && !w->objects.empty())
        CheckCollisions(w);
    if (w->state.messageFrames > 0)
        --w->state.messageFrames;
    if (w->frameFlags & FRAME_FLAG_LIGHTNING_HIT)
        ChangeLanderCrew(w, -1, HAZARD_LIGHTNING);
}

void SurfaceWorld_viewPoint(const SurfaceWorld* w, const SurfaceObject& o, int32_t viewWidth, int32_t* x, int32_t* y)
{
    // The result is relative to the lander, which is the origin.
    int32_t dx = o.x - w->lander.x;
    const int32_t W = w->rules.width;
    if (W > 0) {
        // Reach is three quarters of the view. With a surface 1000 wide and a view of 400 it is
        // 300, so an offset of 980, being over 700, becomes -20.
        const int32_t reach = viewWidth * 3 / 4;
        if (dx > W - reach)
            dx -= W;
        else if (dx < reach - W)
            dx += W;
        // Brings what is left to the shorter way round: in the same example 600 passes the first
        // test unchanged and becomes -400 here.
        if (dx > W / 2)
            dx -= W;
        else if (dx < -W / 2)
            dx += W;
    }
    *x = dx;
    *y = o.y - w->lander.y;
}

namespace {

void Mix(uint64_t* h, int64_t v)
{
    // FNV-1a over the eight bytes, lowest first, so the result does not depend on the machine's
    // byte order.
    for (int i = 0; i < 8; ++i) {
        *h ^= uint8_t(v >> (8 * i));
        *h *= 1099511628211ull;
    }
}

}  // namespace

// Fingerprint of the state, for telling two surfaces apart. Velocities, delays, creature minds and
// the pickup message are left out, so equal values do not prove equal worlds. The order of the Mix
// calls and of the objects is part of the value.
uint64_t SurfaceWorld_hash(const SurfaceWorld* w)
{
    uint64_t h = 14695981039346656037ull;
    Mix(&h, w->lander.x);
    Mix(&h, w->lander.y);
    Mix(&h, w->lander.facing);
    Mix(&h, w->crew);
    Mix(&h, w->hitFlash);
    Mix(&h, w->explosionCounter);
    Mix(&h, w->state.inTransit);
    Mix(&h, w->state.holds.mineralLoad);
    Mix(&h, w->state.holds.bioLoad);
    Mix(&h, w->state.holds.scatter.count);
    for (uint16_t c : w->state.holds.categoryLoads)
        Mix(&h, c);
    Mix(&h, int64_t(w->objects.size()));
    for (const SurfaceObject& o : w->objects) {
        Mix(&h, o.role | (o.dying << 8) | (o.finite << 9));
        Mix(&h, o.life);
        Mix(&h, o.x);
        Mix(&h, o.y);
        // The fields are packed into separate bytes so that none overlaps another; `kind` is
        // widened first to keep its top bit clear of the sign of an int.
        Mix(&h, o.node | (o.element << 8) | (o.amount << 16) | (int64_t(o.kind) << 24));
        Mix(&h, o.hitPoints | (o.image << 8) | (o.stun << 16));
    }
    return h;
}
