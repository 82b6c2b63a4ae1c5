// Biadapt: an edge-adaptive doubler that compares colours only for exact
// equality. Flat areas stay sharp, single steps are softened, and where two
// one-pixel diagonals cross inside a block the rarer colour keeps its line.
#include "graphics/scalers/scale_job.h"
#include "graphics/scalers/scale_pixel_ops.h"
#include "graphics/scalers/scaler.h"

// Where P = DR and R = D: the ring around P, R, D, DR votes. The colour that
// more ring pixels continue loses the block's bottom-right corner.
static uint32_t Vote(const ScaleJob& j, int x, int y, uint32_t p, uint32_t r)
{
    int pCount = 1, rCount = 1;
    auto count = [&](int cx, int cy) {
        uint32_t v = j.Row(cy)[cx];
        if (v == p)
            ++pCount;
        else if (v == r)
            ++rCount;
    };
    if (x > 0) {
        count(x - 1, y);
        count(x - 1, y + 1);
    }
    if (y > 0) {
        count(x, y - 1);
        count(x + 1, y - 1);
    }
    if (x + 2 < j.w) {
        count(x + 2, y);
        count(x + 2, y + 1);
    }
    if (y + 2 < j.h) {
        count(x, y + 2);
        count(x + 1, y + 2);
    }
    if (pCount > rCount)
        return r;
    if (pCount < rCount)
        return p;
    return Scale_Avg2(p, r);
}

void Scale_Biadapt(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect)
{
    ScaleJob j;
    if (!Scale_BeginJob(src, dst, rect, 2, &j))
        return;
    for (int y = j.y0; y < j.y1; ++y) {
        const uint32_t* row = j.Row(y);
        const bool lastRow = y + 1 >= j.h;
        const uint32_t* below = lastRow ? row : j.Row(y + 1);
        for (int x = j.x0; x < j.x1; ++x) {
            const uint32_t p = row[x];
            const bool lastCol = x + 1 >= j.w;
            if (lastRow) {
                uint32_t tr = (lastCol || row[x + 1] == p) ? p : Scale_Avg2(p, row[x + 1]);
                Scale_PutBlock(j, x, y, p, tr, p, p);
                continue;
            }
            const uint32_t d = below[x];
            const uint32_t bl = d == p ? p : Scale_Avg2(p, d);
            if (lastCol) {
                Scale_PutBlock(j, x, y, p, p, bl, bl);
                continue;
            }
            const uint32_t r = row[x + 1], dr = below[x + 1];
            if (r == p) {
                uint32_t br = (d == p || dr == p) ? p : Scale_Avg4(r, p, dr, d);
                Scale_PutBlock(j, x, y, p, p, bl, br);
                continue;
            }
            uint32_t br;
            if (dr != p)
                br = d == r ? r : Scale_Avg4(r, p, dr, d);
            else if (d != r)
                br = p;
            else
                br = Vote(j, x, y, p, r);
            Scale_PutBlock(j, x, y, p, Scale_Avg2(p, r), bl, br);
        }
    }
}
