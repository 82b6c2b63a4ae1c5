/*
 * Builds a Drawable from a text description that names one image per line. _GetCelData splits the
 * current resource path into directory and name, and when the stream starts with the zip signature
 * it reads the description through an ArchiveView instead. A first pass counts the lines to bound
 * the second, which parses them and loads or copies the images. The vectors canvases and cels grow
 * together, so one index means the same frame in both. Frames are allocated, and transparency
 * applied, only once the reading has ended within the size limit.
 */
#include "graphics/files/anim_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/qio/qio.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_index.h"
#include "core/runtime/log.h"
#include "graphics/canvas/canvas.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"

namespace {

constexpr int kLineSize = 1024;
// Must stay one more than the width in the %259s of the sscanf below, to leave room for the
// terminating null.
constexpr int kNameSize = 260;
constexpr size_t kMaxFrames = 0x10000;  // a Drawable's index is 16-bit
constexpr uint8_t kZipSignature[4] = {0x50, 0x4B, 0x03, 0x04};
// The pixels one animation may hold, copies of a repeated image included:
// far above any animation of the game, far below what a few kilobytes of
// hostile description could otherwise ask for.
constexpr size_t kMaxAnimationBytes = size_t{128} << 20;

// The numbers of one description line, kept beside its canvas until the frames are built.
struct CelLine {
    int transparent;
    int colorMap;
    int hotX;
    int hotY;
};

// The zip archive mounted over its own directory while its member is read.
struct ArchiveView {
    qio_DirHandle* dir = nullptr;
    qio_MountHandle* mount = nullptr;
    qio_Stream* member = nullptr;

    // The member stream and the directory handle are closed before the mount that the member is
    // read through goes away. The null tests let a view that OpenArchive filled only in part be
    // cleaned up as well.
    ~ArchiveView()
    {
        if (member)
            ResFile_close(member);
        if (dir)
            qio_closeDir(dir);
        if (mount)
            qio_unmount(mount);
    }
};

// Opens the archive's member of its own name with the archive mounted on
// top of the directory that holds it. False when that fails.
bool OpenArchive(const std::string& directory, const std::string& fileName, ArchiveView* view)
{
    const std::string dirPath = directory.empty() ? "/" : "/" + directory;
    view->dir = qio_openDir(g_repository, dirPath.c_str(), 0);
    if (!view->dir)
        return false;
    static qio_AutoMount* noAutoMount[] = {nullptr};
    view->mount = qio_mountDir(g_repository, dirPath.c_str(), qio_FSTYPE_ZIP, view->dir, fileName.c_str(), "/",
                               noAutoMount, qio_MOUNT_RDONLY | qio_MOUNT_TOP, nullptr);
    if (!view->mount)
        return false;
    // With the archive mounted on top, the name that led to the archive file now finds the member
    // inside it.
    view->member = ResFile_open(view->dir, fileName.c_str(), "r");
    if (view->member && ResFile_isDirMarker(view->member)) {
        ResFile_close(view->member);
        // Cleared so that the destructor does not close the stream a second time.
        view->member = nullptr;
    }
    return view->member != nullptr;
}

// On a paletted canvas the value is passed on as the transparent index. On other canvases 0 makes
// black the transparent colour, -1 is passed on as an index, and any other value leaves the canvas
// as it is.
void ApplyTransparency(KMX_Canvas* canvas, int transparent)
{
    if (KMX_DrawCanvas_IsPaletted(canvas)) {
        KMX_DrawCanvas_SetTransparentIndex(canvas, transparent, 0);
    } else if (transparent == 0) {
        KMX_DrawCanvas_SetTransparentColor(canvas, Color{0, 0, 0, 255}, 0);
    } else if (transparent == -1) {
        KMX_DrawCanvas_SetTransparentIndex(canvas, -1, 0);
    }
}

}  // namespace

Drawable* _GetCelData(qio_Stream* stream, uint32_t length)
{
    const char* path = g_currentResourcePath;
    // Gives the %s of the log calls a real string even when no resource path is set.
    const char* shownPath = path ? path : "";
    if (!stream || ResFile_isDirMarker(stream)) {
        LogMessage(log_Warning, "Couldn't get cel data for '%s'", shownPath);
        return nullptr;
    }
    const long start = ResFile_tell(stream);

    // Directory part, separator included.
    std::string directory, fileName;
    if (path) {
        const std::string p = path;
        size_t sep = p.rfind('/');
        if (sep == std::string::npos)
            sep = p.rfind('\\');
        // For "ships/a.ani" the directory is "ships/" and the name "a.ani"; the separator stays on
        // so that image names can be appended directly. A backslash counts only in a path without
        // a forward slash.
        directory = sep == std::string::npos ? "" : p.substr(0, sep + 1);
        fileName = sep == std::string::npos ? p : p.substr(sep + 1);
    }

    uint8_t magic[4] = {};
    // An archive is opened again by its name, so without a path the stream is read as plain text.
    // The bytes read here are given back by the seek before the lines are counted.
    const bool zipped = ResFile_read(magic, 1, 4, stream) == 4 && std::memcmp(magic, kZipSignature, 4) == 0 && path;
    // Must live until the function ends, because in and imageDir may point into it.
    ArchiveView archive;
    qio_Stream* in = stream;
    long inStart = start;
    qio_DirHandle* imageDir = g_contentDir;
    std::string imagePrefix = directory;
    if (zipped) {
        // Drops the trailing separator: "ships/" becomes "ships", to which OpenArchive adds the
        // leading slash.
        const std::string bare = directory.empty() ? "" : directory.substr(0, directory.size() - 1);
        if (!OpenArchive(bare, fileName, &archive)) {
            LogMessage(log_Warning, "Couldn't get cel data for '%s'", shownPath);
            return nullptr;
        }
        in = archive.member;
        inStart = 0;
        // The member is the description: its own size bounds the reading,
        // not the size of the (compressed) archive.
        length = static_cast<uint32_t>(ResFile_length(in));
        imageDir = archive.dir;
        imagePrefix.clear();
    }

    // Count the lines.
    ResFile_seek(in, inStart, SEEK_SET);
    size_t lineCount = 0;
    char line[kLineSize];
    // A line too long for the buffer arrives in pieces, of which only the one with the newline
    // counts. The end-of-file test adds a last line that has no newline, so "a\nb" counts as 2.
    while (qio_fgets(line, sizeof line, in)) {
        const size_t n = std::strlen(line);
        if (n && line[n - 1] == '\n')
            ++lineCount;
        else if (qio_feof(in))
            ++lineCount;
    }
    if (lineCount > kMaxFrames)
        lineCount = kMaxFrames;

    std::vector<KMX_Canvas*> canvases;
    std::vector<CelLine> cels;
    canvases.reserve(lineCount);
    cels.reserve(lineCount);

    // Each image file is decoded once: a line naming a file seen before gets
    // a copy of that file's pixels (from the canvas of its first frame, which
    // is still untouched here). A file that failed is not tried again.
    constexpr size_t kFailed = SIZE_MAX;
    std::map<std::string, size_t> firstUse;
    size_t decodedBytes = 0;
    bool tooLarge = false;
    ResFile_seek(in, inStart, SEEK_SET);
    while (canvases.size() < lineCount && qio_fgets(line, sizeof line, in)) {
        char name[kNameSize];
        CelLine cel;
        // A line without all five fields ends the reading; the frames loaded before it are kept.
        if (std::sscanf(line, "%259s %d %d %d %d", name, &cel.transparent, &cel.colorMap, &cel.hotX, &cel.hotY) != 5)
            break;
        const std::string imagePath = imagePrefix + name;
        auto seen = firstUse.find(imagePath);
        KMX_Canvas* canvas = nullptr;
        if (seen == firstUse.end()) {
            SDL_ClearError();
            canvas = KMX_DrawCanvas_LoadFromFile(imageDir, imagePath.c_str());
            if (!canvas) {
                LogMessage(log_Warning, "_GetCelData: Unable to load image!");
                const char* reason = KMX_DrawCanvas_GetError();
                if (reason && *reason)
                    LogMessage(log_Warning, "Gfx Driver reports: %s", reason);
            }
            // Must come before the push_back below: canvases.size() is still the index that this
            // canvas is about to get.
            firstUse.emplace(imagePath, canvas ? canvases.size() : kFailed);
        } else if (seen->second != kFailed) {
            canvas = KMX_DrawCanvas_Copy(canvases[seen->second]);
        }
        // A failed image adds no frame, so later ones move down: if the second of three images
        // fails, the third becomes frame 1.
        if (canvas) {
            // Counts whole rows by pitch: a pitch of 1024 and a height of 768 add 786432 bytes.
            // The test follows the load, so the total can pass the limit by one image before the
            // loop stops.
            decodedBytes += static_cast<size_t>(canvas->pitch) * static_cast<size_t>(canvas->h);
            canvases.push_back(canvas);
            cels.push_back(cel);
            if (decodedBytes > kMaxAnimationBytes) {
                tooLarge = true;
                break;
            }
        }
        // Stops once length bytes from the start are used up; a line that began before that point
        // is still read whole.
        const long pos = ResFile_tell(in);
        if (pos < 0 || static_cast<unsigned long>(pos - inStart) >= length)
            break;
    }

    if (tooLarge) {
        LogMessage(log_Warning, "_GetCelData: the images of '%s' take more than %u MB; refused", shownPath,
                   static_cast<unsigned>(kMaxAnimationBytes >> 20));
        // No image has taken over the canvases yet, so they are deleted here. The emptied vector
        // then leads into the common failure return below.
        for (KMX_Canvas* c : canvases)
            KMX_DrawCanvas_Delete(c);
        canvases.clear();
    }
    if (canvases.empty()) {
        LogMessage(log_Warning, "Couldn't get cel data for '%s'", shownPath);
        return nullptr;
    }
    const int count = static_cast<int>(canvases.size());
    Drawable* drawable = AllocDrawable(count);
    drawable->flags = DRAWABLE_FLAG_2;
    // The cap of 65536 frames gives 65535, the largest value that fits in 16 bits.
    drawable->maxIndex = static_cast<uint16_t>(count - 1);
    for (int i = count - 1; i >= 0; --i) {
        Frame* f = &drawable->frames[i];
        f->type = FRAME_FILE_IMAGE;
        f->index = static_cast<uint16_t>(i);
        // Left until all copies are made, since lines that share an image file may each ask for a
        // different transparency.
        ApplyTransparency(canvases[size_t(i)], cels[size_t(i)].transparent);
        KMX_DrawImage* image = KMX_DrawImage_New(canvases[size_t(i)]);
        image->colorMapIndex = cels[size_t(i)].colorMap;
        f->image = image;
        f->hotSpot = Point{static_cast<int16_t>(cels[size_t(i)].hotX), static_cast<int16_t>(cels[size_t(i)].hotY)};
        f->extent = image->extent;
    }
    return drawable;
}
