/*
 * Turns two surfaces and a rectangle into the ScaleJob that the scaler loops run on. Checks come
 * first, then the lookup tables, then the growth of the rectangle, and last the clipping, so the
 * bounds cover the grown area. Pitches become pixel counts on the way.
 */
#include "graphics/scalers/scale_job.h"

#include <algorithm>

#include "graphics/scalers/scaler.h"

bool Scale_BeginJob(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect, int margin, ScaleJob* job)
{
    if (!src || !dst || !rect || !src->pixels || !dst->pixels || !dst->format || dst->format->BytesPerPixel != 4 ||
        !src->format || src->format->BytesPerPixel != 4)
        return false;
    Scale_BuildYuvTables();  // normally built at video start-up; cheap once built
    if (margin > 0) {
        SDL_Rect limit{0, 0, src->w, src->h};
        Scale_ExpandRect(rect, margin, &limit);
    }
    job->src = static_cast<const uint32_t*>(src->pixels);
    job->srcPitch = src->pitch / 4;
    job->dst = static_cast<uint32_t*>(dst->pixels);
    job->dstPitch = dst->pitch / 4;
    job->w = src->w;
    job->h = src->h;
    job->shifts = ScaleShifts{dst->format->Rshift, dst->format->Gshift, dst->format->Bshift};
    // Clip to what both surfaces hold (64-bit sums: the rectangle is the
    // caller's and may be anything).
    int64_t wLimit = std::min<int64_t>(src->w, dst->w / 2);
    // The division rounds down, so a destination 101 pixels high takes 50 source rows and its last
    // row stays unwritten.
    int64_t hLimit = std::min<int64_t>(src->h, dst->h / 2);
    int64_t x0 = std::max<int64_t>(rect->x, 0), y0 = std::max<int64_t>(rect->y, 0);
    int64_t x1 = std::min<int64_t>(static_cast<int64_t>(rect->x) + rect->w, wLimit);
    int64_t y1 = std::min<int64_t>(static_cast<int64_t>(rect->y) + rect->h, hLimit);
    // The caller's rectangle keeps its grown size here, even when false is returned; only the
    // job's bounds are clipped.
    if (rect->w <= 0 || rect->h <= 0 || x0 >= x1 || y0 >= y1)
        return false;
    job->x0 = static_cast<int>(x0);
    job->y0 = static_cast<int>(y0);
    job->x1 = static_cast<int>(x1);
    job->y1 = static_cast<int>(y1);
    return true;
}
