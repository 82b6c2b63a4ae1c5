/*
 * Gives callers a real native path for a file of the virtual file system. A file that already
 * lives on a stdio mount is used in place; any other is copied into a new sub-directory of the
 * caller's temporary directory, and the copy's native path is handed out. The access object
 * records what was created, so releasing it removes the copy and its directory but leaves a file
 * used in place alone.
 */
#include "core/qio/stdio_access.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/runtime/memory.h"
#include "core/qio/repository.h"

static char* CopyString(const char* s)
{
    size_t len = std::strlen(s);
    char* out = static_cast<char*>(HMalloc(len + 1));
    std::memcpy(out, s, len + 1);
    return out;
}

// O_EXCL makes the open fail on an existing target, which is then neither overwritten nor
// unlinked. A copy that breaks off halfway is unlinked, and errno is set after the cleanup because
// those calls may change it.
int qio_copyFile(qio_DirHandle* srcDir, const char* srcPath, qio_DirHandle* dstDir, const char* dstPath)
{
    qio_Handle* in = qio_open(srcDir, srcPath, O_RDONLY | O_BINARY, 0);
    if (!in)
        return -1;
    struct stat st;
    if (qio_fstat(in, &st) == -1) {
        qio_close(in);
        return -1;
    }
    qio_Handle* out = qio_open(dstDir, dstPath, O_WRONLY | O_CREAT | O_EXCL | O_BINARY, st.st_mode & 0777);
    if (!out) {
        qio_close(in);
        return -1;
    }
    int failure = qio_copyContents(in, out);
    qio_close(in);
    qio_close(out);
    if (failure) {
        qio_unlink(dstDir, dstPath);
        errno = failure;
        return -1;
    }
    errno = 0;
    return 0;
}

qio_StdioAccess* qio_getStdioAccess(qio_DirHandle* dir, const char* path, int flags, qio_DirHandle* tempDir)
{
    qio_MountInfo* mount;
    char* nativePath;
    if (qio_getPhysicalLocation(dir, path, flags, &mount, &nativePath) == -1)
        return nullptr;
    auto* access = static_cast<qio_StdioAccess*>(HCalloc(sizeof(qio_StdioAccess)));
    // In this case subDir stays null from HCalloc, which tells qio_releaseStdioAccess that there
    // is no copy to delete.
    if (mount->fsID == qio_FSTYPE_STDIO) {
        access->stdioPath = nativePath;
        return access;
    }
    HFree(nativePath);

    char name[32];
    long now = static_cast<long>(std::time(nullptr));
    int i;
    // Names are the time in hex, counted up on a clash: 0x65000000 gives "65000000", then
    // "65000001". After 16 taken names the call gives up with ENOSPC; a different mkdir error ends
    // it at once.
    for (i = 0; i < 16; ++i) {
        std::snprintf(name, sizeof name, "%08lx", static_cast<unsigned long>(now + i));
        if (qio_mkdir(tempDir, name, 0700) == 0)
            break;
        if (errno != EEXIST) {
            HFree(access);
            return nullptr;
        }
    }
    if (i == 16) {
        HFree(access);
        errno = ENOSPC;
        return nullptr;
    }
    qio_DirHandle* subDir = qio_openDirRelative(tempDir, name, 0);
    if (!subDir) {
        qio_rmdir(tempDir, name);
        HFree(access);
        errno = EIO;
        return nullptr;
    }
    // A failure from here on removes the copy and the sub-directory again,
    // so that nothing is left behind in the temporary directory.
    const char* base = qio_lastPathComponent(path);
    auto fail = [&](int err, bool copied) -> qio_StdioAccess* {
        if (copied)
            qio_unlink(subDir, base);
        qio_closeDir(subDir);
        qio_rmdir(tempDir, name);
        HFree(access);
        errno = err;
        return nullptr;
    };
    // qio_copyFile removes its own partial output, so there is no copy to unlink here.
    if (qio_copyFile(dir, path, subDir, base) == -1)
        return fail(errno, false);
    qio_MountInfo* copyMount;
    char* copyPath;
    if (qio_getPhysicalLocation(subDir, base, flags, &copyMount, &copyPath) == -1) {
        int savedErrno = errno;
        std::fprintf(stderr, "Error: qio_getStdioAccess: Could not get location of temporary dir: %s.\n",
                std::strerror(savedErrno));
        return fail(savedErrno, true);
    }
    if (copyMount->fsID != qio_FSTYPE_STDIO) {
        std::fputs("Error: qio_getStdioAccess: Temporary file location isn't on a stdio filesystem.\n", stderr);
        HFree(copyPath);
        return fail(EINVAL, true);
    }
    // The access object holds its own reference, since release needs tempDir to remove the
    // sub-directory.
    qio_refDir(tempDir);
    access->tempDir = tempDir;
    access->tempDirName = CopyString(name);
    access->subDir = subDir;
    access->fileName = CopyString(base);
    access->stdioPath = copyPath;
    return access;
}

const char* qio_StdioAccess_getPath(const qio_StdioAccess* access) { return access->stdioPath; }

void qio_releaseStdioAccess(qio_StdioAccess* access)
{
    // The file has to go first, as rmdir only removes an empty directory. It is unlinked through
    // subDir while that handle is still open.
    if (access->subDir) {
        qio_unlink(access->subDir, access->fileName);
        qio_closeDir(access->subDir);
        qio_rmdir(access->tempDir, access->tempDirName);
    }
    HFree(access->tempDirName);
    HFree(access->fileName);
    if (access->tempDir)
        qio_closeDir(access->tempDir);
    HFree(access->stdioPath);
    HFree(access);
}
