// contentgen: writes the default content directory that the game runs on.
#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: contentgen <content directory>\n");
        return 2;
    }
    std::filesystem::path root = argv[1];
    std::filesystem::create_directories(root / "packages");
    std::ofstream(root / "version") << "0.8.5\n";
    return 0;
}
