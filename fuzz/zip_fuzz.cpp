// Mounts the input as a zip archive and reads every member, with a few
// seeks, through the virtual file system.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/qio/qio.h"

namespace {

std::string g_dir;

// A non-empty g_dir marks the work as done, so calling this for each input is cheap.
void Setup()
{
    if (!g_dir.empty())
        return;
    qio_init();
    char tmpl[] = "/tmp/zip_fuzz_XXXXXX";
    if (!mkdtemp(tmpl))
        std::abort();
    g_dir = tmpl;
    std::atexit([] {
        // rmdir removes only an empty directory, so the archive has to go first.
        std::remove((g_dir + "/in.zip").c_str());
        ::rmdir(g_dir.c_str());
    });
}

void ReadMember(qio_DirHandle* dir, const std::string& path)
{
    qio_Handle* h = qio_open(dir, path.c_str(), O_RDONLY, 0);
    if (!h)
        return;
    struct stat st;
    qio_fstat(h, &st);
    std::vector<char> buf(7000);
    int reads = 0;
    // At most 2000 reads of 7000 bytes, 14,000,000 bytes in all, so a member that unpacks to a
    // huge size cannot stall the run.
    while (qio_read(h, buf.data(), buf.size()) > 0 && ++reads < 2000) {
    }
    // These jumps go back to near the start, then to near the end, then back again. On a member
    // shorter than 10 bytes the middle one aims before the start; the results are ignored because
    // only the handling of the request matters.
    qio_lseek(h, 3, SEEK_SET);
    qio_read(h, buf.data(), 100);
    qio_lseek(h, -10, SEEK_END);
    qio_read(h, buf.data(), 100);
    qio_lseek(h, 1, SEEK_SET);
    qio_read(h, buf.data(), 10);
    qio_close(h);
}

// Lists depths 0 to 8 and stops below that, which bounds the recursion. The root has an empty
// path, so its children get no leading slash: "a", then "a/b". A name that cannot be examined is
// still tried as a file.
void Walk(qio_DirHandle* dir, const std::string& path, int depth)
{
    if (depth > 8)
        return;
    qio_DirList* list = qio_getDirList(dir, path.c_str(), "", qio_MATCH_PREFIX);
    if (!list)
        return;
    for (int i = 0; i < list->numNames; ++i) {
        std::string child = path.empty() ? list->names[i] : path + "/" + list->names[i];
        struct stat st;
        if (qio_stat(dir, child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            Walk(dir, child, depth + 1);
        else
            ReadMember(dir, child);
    }
    qio_freeDirList(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    std::string file = g_dir + "/in.zip";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    qio_Repository* repo = qio_createRepository(0);
    // The archive is mounted in two steps: the host directory appears as "src", and in.zip is then
    // opened through it and mounted as "zip".
    qio_MountHandle* src = qio_mountDir(repo, "src", qio_FSTYPE_STDIO, nullptr, nullptr, g_dir.c_str(), nullptr,
            qio_MOUNT_RDONLY, nullptr);
    if (src) {
        qio_DirHandle* srcDir = qio_openDir(repo, "src", 0);
        qio_MountHandle* zip = qio_mountDir(repo, "zip", qio_FSTYPE_ZIP, srcDir, "in.zip", "/", nullptr,
                qio_MOUNT_RDONLY | qio_MOUNT_TOP, nullptr);
        qio_closeDir(srcDir);
        if (zip) {
            qio_DirHandle* root = qio_openDir(repo, "zip", 0);
            if (root) {
                Walk(root, "", 0);
                qio_closeDir(root);
            }
        }
    }
    // Each input gets its own repository, so no mount of the previous archive is left when in.zip
    // is rewritten.
    qio_destroyRepository(repo);
    return 0;
}
