/*
 * Builds a font from a directory of glyph images, or from a zip archive mounted so that it reads
 * as one. LoadFontDirectory first loads the images as canvases and reads the optional kerning
 * file, then closes the files, sorts the images by code, lays out the pages and copies the
 * coverage bytes into them. The page step relies on the sorted order, and the metrics step needs
 * to know whether a kerning file was read. FontLoad owns the handles and canvases, so an early
 * return releases them too.
 */
#include "graphics/text/font_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/qio/qio.h"
#include "core/resources/resource_file.h"
#include "core/resources/resource_index.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "graphics/canvas/canvas.h"
#include "graphics/canvas/canvas_ops.h"
#include "graphics/text/font.h"

namespace {

constexpr const char* kKernFileName = "kerndat.fnt";
constexpr int kKernLineSize = 260;  // lines of at most 259 bytes
constexpr uint32_t kMaxKernLines = 65535;

struct GlyphImage {
    KMX_Canvas* canvas;
    uint32_t code;
};

// Everything the loader holds while it works; released whichever way it ends.
struct FontLoad {
    qio_MountHandle* archive = nullptr;
    qio_DirHandle* dir = nullptr;
    StringTable* names = nullptr;
    qio_Stream* kern = nullptr;
    std::vector<GlyphImage> images;

    ~FontLoad()
    {
        for (const GlyphImage& g : images)
            KMX_DrawCanvas_Delete(g.canvas);
        closeFiles();
    }
    // Closes the kerning stream and the directory before unmounting the archive they may come
    // from. Clearing the handles lets the destructor call this again after the loader already has.
    void closeFiles()
    {
        if (kern)
            ResFile_close(kern);
        kern = nullptr;
        if (dir)
            qio_closeDir(dir);
        dir = nullptr;
        if (names)
            StringTable_destroy(names);
        names = nullptr;
        if (archive)
            qio_unmount(archive);
        archive = nullptr;
    }
};

// Mounts the archive file P over its own path, so that P reads as a
// directory of the archive's members.
qio_MountHandle* MountArchiveOverItself(const std::string& path)
{
    // The path "fonts/big.zip" splits into "fonts" and "big.zip"; a bare file name gets "." as its
    // parent.
    size_t sep = path.rfind('/');
    if (sep == std::string::npos)
        sep = path.rfind('\\');
    const std::string parent = sep == std::string::npos ? "." : path.substr(0, sep);
    const std::string file = sep == std::string::npos ? path : path.substr(sep + 1);
    qio_DirHandle* parentDir = qio_openDirRelative(g_contentDir, parent.c_str(), 0);
    if (!parentDir)
        return nullptr;
    static qio_AutoMount* noAutoMount[] = {nullptr};
    const std::string root = qio_dirHandlePath(g_contentDir);
    // With content root "data" the path "fonts/big.zip" is mounted at "/data/fonts/big.zip"; with
    // an empty root at "/fonts/big.zip".
    const std::string mountPoint = "/" + (root.empty() ? "" : root + "/") + path;
    qio_MountHandle* mount = qio_mountDir(g_repository, mountPoint.c_str(), qio_FSTYPE_ZIP, parentDir, file.c_str(),
                                          "/", noAutoMount, qio_MOUNT_RDONLY | qio_MOUNT_TOP, nullptr);
    qio_closeDir(parentDir);
    return mount;
}

// The default baseline of a glyph of height h without a kerning file.
int8_t DefaultBaseline(int h, int r)
{
    // With r = 0, heights up to 8 give 1, height 9 gives 2 and larger ones give 3.
    if (h <= (8 << r))
        return int8_t(1 << r);
    if (h == (9 << r))
        return int8_t(2 << r);
    if (h > (9 << r))
        return int8_t(3 << r);
    // Reached when r is above 0 and the height lies strictly between the two limits, such as 17
    // with r = 1.
    return 0;
}

// Needs the images sorted by code, so that codes sharing a base are adjacent. A page spans its
// lowest to highest code, gaps included: codes 0x41, 0x43 and 0x900 give a page of 3 slots from
// 0x41 and a page of 1 slot from 0x900.
void BuildPages(Font* font, const std::vector<GlyphImage>& images)
{
    GlyphPage** tail = &font->pages;
    for (size_t i = 0; i < images.size();) {
        const uint32_t base = images[i].code & GLYPH_PAGE_MASK;
        size_t j = i;
        while (j + 1 < images.size() && (images[j + 1].code & GLYPH_PAGE_MASK) == base)
            ++j;
        auto* page = static_cast<GlyphPage*>(HCalloc(sizeof(GlyphPage)));
        page->pageBase = base;
        page->firstCode = images[i].code;
        page->glyphCount = images[j].code - images[i].code + 1;
        page->glyphs = static_cast<Glyph*>(HCalloc(sizeof(Glyph) * page->glyphCount));
        *tail = page;
        tail = &page->next;
        i = j + 1;
    }
}

// The offset is not checked, so the code must be one of those BuildPages was given.
Glyph* GlyphSlot(Font* font, uint32_t code)
{
    for (GlyphPage* page = font->pages; page; page = page->next)
        if (page->pageBase == (code & GLYPH_PAGE_MASK))
            return &page->glyphs[code - page->firstCode];
    return nullptr;
}

}  // namespace

bool ReadKerningFile(qio_Stream* stream, Font* font)
{
    // Characters the file does not list keep this value, and KernsPair never kerns after them.
    std::memset(font->kernClasses, KERN_NO_CLASSES, sizeof font->kernClasses);
    // Counts the lines in a first pass, then returns to where the stream stood, which need not be
    // the start of the file.
    const long start = ResFile_tell(stream);
    char line[kKernLineSize];
    uint32_t lines = 0;
    while (lines < kMaxKernLines && qio_fgets(line, sizeof line, stream))
        ++lines;
    ResFile_seek(stream, start, SEEK_SET);

    if (lines == 0 || !qio_fgets(line, sizeof line, stream))
        return false;
    char name[260];
    unsigned char leading, spacing, kern;
    signed char baseline;
    // Parses into locals, so a first line without all five fields leaves the font's name and
    // spacing unchanged.
    if (std::sscanf(line, "%259s %hhu %hhu %hhu %hhd", name, &leading, &spacing, &kern, &baseline) != 5)
        return false;
    std::memcpy(font->name, name, sizeof name);
    font->leading = leading;
    font->charSpacing = spacing;
    font->kernAmount = kern;
    font->baseline = baseline;
    font->hasKernFile = 1;
    // Starts at 1 because the count includes the first line. Lines that do not parse are skipped
    // without ending the read.
    for (uint32_t n = 1; n < lines && qio_fgets(line, sizeof line, stream); ++n) {
        unsigned long code;
        unsigned left, right;
        if (std::sscanf(line, "%lx %u %u", &code, &left, &right) != 3)
            continue;
        // The class table ends at index 0xFFFE.
        if (code > 0xFFFE)
            continue;
        left = std::min(left, 3u);
        right = std::min(right, 3u);
        // Packs two 2-bit classes into a byte, hence the limit of 3 above: the line "41 1 2"
        // stores 6 for code 0x41.
        font->kernClasses[code] = uint8_t((left << 2) | right);
    }
    return true;
}

// Gives null when the path, archive, name list or directory is not available. Once the directory
// is open a font is returned even if no image loads.
Font* LoadFontDirectory(qio_Stream* stream, uint32_t)
{
    const char* path = g_currentResourcePath;
    if (!path)
        return nullptr;
    FontLoad load;
    if (!ResFile_isDirMarker(stream)) {
        load.archive = MountArchiveOverItself(path);
        if (!load.archive)
            return nullptr;
    }
    load.names = ListDirFiles(g_contentDir, path, ".", qio_MATCH_SUBSTRING);
    if (!load.names)
        return nullptr;
    load.dir = qio_openDirRelative(g_contentDir, path, 0);
    if (!load.dir)
        return nullptr;

    const uint32_t count = StringTable_slotCount(load.names);
    StringEntry* first = StringTable_firstEntry(load.names);
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = StrEntry_text(StrEntry_atIndex(first, int(i)));
        if (!name || std::strcmp(name, kKernFileName) == 0)
            continue;
        unsigned long code;
        // The leading hexadecimal number is the character code, so "41.png" is code 65.
        if (std::sscanf(name, "%lx.", &code) < 1 || code > 0xFFFF)
            continue;
        KMX_Canvas* canvas = KMX_DrawCanvas_LoadFromFile(load.dir, name);
        if (!canvas)
            continue;
        if (canvas->w == 0 || canvas->h == 0) {
            // Not yet in load.images, so the destructor would not release it.
            KMX_DrawCanvas_Delete(canvas);
            continue;
        }
        load.images.push_back(GlyphImage{canvas, uint32_t(code)});
    }

    auto* font = static_cast<Font*>(HCalloc(sizeof(Font)));
    load.kern = ResFile_open(load.dir, kKernFileName, "rb");
    if (load.kern && !ResFile_isDirMarker(load.kern))
        ReadKerningFile(load.kern, font);
    // The images are in memory by now, so the archive need not stay mounted during the conversion.
    load.closeFiles();

    // The stable sort keeps images with the same code, such as "41.png" and "0041.png", in listing
    // order; the first usable one fills the slot and later ones are logged and skipped.
    std::stable_sort(load.images.begin(), load.images.end(),
                     [](const GlyphImage& a, const GlyphImage& b) { return a.code < b.code; });
    BuildPages(font, load.images);

    const int r = ResolutionFactor;
    for (GlyphImage& image : load.images) {
        Glyph* g = GlyphSlot(font, image.code);
        if (g->pixels) {
            LogMessage(log_Debug, "Duplicate image for character %d for font %s.", int(image.code), path);
            continue;
        }
        const int w = image.canvas->w, h = image.canvas->h;
        // The glyph fields are 16-bit. A larger image leaves its slot without pixels, which
        // FindGlyph reports as no glyph.
        if (w > 0x7FFF || h > 0x7FFF)
            continue;
        g->width = int16_t(w);
        g->height = int16_t(h);
        g->pixels = static_cast<uint8_t*>(HMalloc(size_t(w) * size_t(h)));
        KMX_DrawCanvas_GetFontCharData(image.canvas, g->pixels, unsigned(w));
        g->advance = g->width;
        g->displayHeight = g->height;
        g->hotX = 0;
        g->pitch = w;
        // Without a kerning file the baseline follows each glyph's own height, so the font's field
        // ends up with the value for the last glyph converted.
        if (!font->hasKernFile)
            font->baseline = DefaultBaseline(h, r);
        // Measured from the top of the image: height 16 with baseline 3 gives 13, leaving 3 rows
        // below the pen line.
        g->hotY = int16_t(g->height - font->baseline);
        font->maxHeight = std::max(font->maxHeight, g->displayHeight);
        font->maxWidth = std::max(font->maxWidth, g->advance);
    }
    // These defaults need the final maxHeight, so they come after the loop: with r = 0 and a
    // height of 16, leading is 17 and spacing 1.
    if (!font->hasKernFile) {
        font->leading = uint8_t((1 << r) + font->maxHeight);
        font->charSpacing = uint8_t(1 << r);
    }
    return font;
}
