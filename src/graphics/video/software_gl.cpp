/*
 * Replaces a GL renderer by SDL's software one when the GL behind it runs on the CPU. A chain of
 * checks comes first, and each that fails hands the given renderer back untouched. The GL name
 * comes from the context current on the calling thread, so the renderer's own context must still
 * be current there.
 */
#include "graphics/video/software_gl.h"

#include <cstring>
#include <initializer_list>

#include "core/runtime/log.h"

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// GL_RENDERER of the context current on this thread, or null.
const char* CurrentGlRendererName(void)
{
    if (!SDL_GL_GetCurrentContext())
        return nullptr;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    return getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
}

int DriverIndex(const char* name)
{
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0)
            return i;
    }
    return -1;
}

}  // namespace

bool KMX_IsSoftwareGlName(const char* glRenderer)
{
    if (!glRenderer)
        return false;
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(glRenderer, word))
            return true;
    return false;
}

SDL_Renderer* KMX_AvoidSoftwareGl(SDL_Window* window, SDL_Renderer* renderer, const char* requestedName)
{
    if (!renderer || requestedName || SDL_GetHint(SDL_HINT_RENDER_DRIVER))
        return renderer;
    SDL_RendererInfo info;
    // Six characters are compared, so "opengles2" matches as well as "opengl".
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return renderer;
    const char* gl = CurrentGlRendererName();
    // A null name, from no current context or no glGetString, counts as not software and keeps the
    // renderer.
    if (!KMX_IsSoftwareGlName(gl))
        return renderer;
    const int software = DriverIndex("software");
    if (software < 0)
        return renderer;
    LogMessage(log_Info, "SDL2 renderer '%s' draws on the software rasterizer '%s'; SDL's software renderer does the same "
                         "work on one thread.", info.name, gl);
    // SDL allows one renderer per window, so the old one must go before its replacement is made.
    SDL_DestroyRenderer(renderer);
    // The window's pictures go straight to the X server, not through GL
    // again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Renderer* replacement = SDL_CreateRenderer(window, software, 0))
        return replacement;
    LogMessage(log_Warning, "Warning: SDL's software renderer failed (%s); using the default one.", SDL_GetError());
    // Null drops the "0" set above, so it does not bind the default renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
    // This can fail too, so the caller must check for null.
    return SDL_CreateRenderer(window, -1, 0);
}
