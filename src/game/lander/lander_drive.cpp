/*
 * Advances the lander by one frame of input and reports what happened. The factor, style and speed
 * settings must be filled in before LanderDrive_init, which reads them to derive the velocity from
 * the facing. A step turns, then thrusts, then fires, and passes the resulting move to
 * LanderDrive_move. The velocity is kept between steps, even while the lander stands still.
 */
#include "game/lander/lander_drive.h"

#include "game/state/velocity.h"
#include "game/world/lander_rules.h"

namespace {

void SetVelocityFromFacing(LanderDrive* d)
{
    int32_t vx, vy;
    LanderVelocityOf(d->facing, d->factor, d->improvedSpeed, d->pcStyle, &vx, &vy);
    Velocity_setComponents(&d->velocity, vx, vy);
}

}  // namespace

void LanderDrive_init(LanderDrive* d, int32_t x, int32_t y, int facing)
{
    d->x = x;
    d->y = y;
    d->facing = facing & 15;
    d->turnWait = 0;
    d->shotWait = 0;
    Velocity_clear(&d->velocity);
    SetVelocityFromFacing(d);
}

bool LanderDrive_move(LanderDrive* d, int16_t dx, int16_t dy)
{
    int32_t y = d->y + dy;
    bool stopped = false;
    if (y < 0 || y > d->height - 1) {
        y = y < 0 ? 0 : d->height - 1;
        dx = 0;
        Velocity_clear(&d->velocity);
        stopped = true;
    }
    // The remainder keeps the sign of the sum: with width 100, x 5 and dx -8 give -3, which the
    // next lines turn into 97.
    int32_t x = (d->x + dx) % d->width;
    if (x < 0)
        x += d->width;
    d->x = x;
    d->y = y;
    return stopped;
}

DriveStep LanderDrive_step(LanderDrive* d, const LanderInput& in)
{
    DriveStep s{};
    if (in.leave) {
        s.leave = true;
        return s;
    }
    if (in.left || in.right) {
        // The wait runs down only while a turn is held: with a turnWait of 2, a held key turns the
        // lander on every third frame.
        if (d->turnWait > 0) {
            --d->turnWait;
        } else {
            d->facing = (d->facing + (in.left ? -1 : 1)) & 15;
            SetVelocityFromFacing(d);
            d->turnWait = LanderStyleOf(d->pcStyle).turnWait;
        }
    }
    if (in.thrust) {
        // Without inertia the velocity is set again from the facing, so a
        // frame after an edge stop moves as usual.
        if (Velocity_isZero(&d->velocity))
            SetVelocityFromFacing(d);
        Velocity_advance(&d->velocity, &s.dx, &s.dy, 1);
    }
    // Unlike the turn wait, this one runs down whether or not its key is held.
    if (d->shotWait > 0) {
        --d->shotWait;
    } else if (in.fire) {
        s.shot.made = true;
        s.shot.facing = d->facing;
        LanderShotVelocityOf(d->facing, d->factor, &s.shot.vx, &s.shot.vy);
        // The stored velocity is not zero just because the lander is standing, so it is added to
        // the shot only under thrust.
        if (in.thrust) {
            int32_t vx, vy;
            Velocity_getComponentsLong(&d->velocity, &vx, &vy);
            s.shot.vx += vx;
            s.shot.vy += vy;
        }
        d->shotWait = LanderShotWait(d->pcStyle, d->improvedShot);
    }
    s.stopped = LanderDrive_move(d, s.dx, s.dy);
    return s;
}
