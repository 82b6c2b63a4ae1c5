// Preloaded into the program by idle_cost_walk: counts the frames the
// program presents (its calls of SDL_RenderPresent, which the video code
// makes only for a frame that changed) into the file named by
// VRN_PRESENT_COUNT_FILE, so the walk can give each screen's frame rate
// beside its wake-ups. A write without a wait: it adds no wake-up.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

struct SDL_Renderer;

namespace {

std::atomic<uint64_t> g_presents{0};
int g_fd = -2;

void Record(uint64_t count)
{
    if (g_fd == -2) {
        const char* path = std::getenv("VRN_PRESENT_COUNT_FILE");
        g_fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    }
    if (g_fd >= 0)
        (void)!pwrite(g_fd, &count, sizeof count, 0);
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
    using Present = void (*)(SDL_Renderer*);
    static Present next = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    if (next)
        next(renderer);
    Record(g_presents.fetch_add(1) + 1);
}
