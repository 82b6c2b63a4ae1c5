// The program entry.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Acts on "-v" at any position; other arguments are passed over silently.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0) {
            std::printf("%d.%d.%d %s\n", 0, 8, 5, "Brimhold");
            return 0;
        }
    }
    return 0;
}
