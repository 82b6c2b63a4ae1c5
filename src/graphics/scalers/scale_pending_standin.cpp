// Stand-in for the scalers not built yet: they double like nearest.
#include "graphics/scalers/scaler.h"

void Scale_Biadv_C(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect) { Scale_Nearest_C(src, dst, rect); }
#if defined(__SSE2__)
void Scale_Biadv_SSE(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect) { Scale_Nearest_C(src, dst, rect); }
#endif
