// Native paths for files of the virtual file system: a file inside an
// archive is copied into a fresh native temporary directory first.
#pragma once

struct qio_DirHandle;

struct qio_StdioAccess {
    qio_DirHandle* tempDir;
    char* tempDirName;
    qio_DirHandle* subDir;
    char* fileName;
    char* stdioPath;
};

qio_StdioAccess* qio_getStdioAccess(qio_DirHandle* dir, const char* path, int flags, qio_DirHandle* tempDir);
const char* qio_StdioAccess_getPath(const qio_StdioAccess* access);
void qio_releaseStdioAccess(qio_StdioAccess* access);

// Copies a file between two dir handles; the target must not exist.
int qio_copyFile(qio_DirHandle* srcDir, const char* srcPath, qio_DirHandle* dstDir, const char* dstPath);
