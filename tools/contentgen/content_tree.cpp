/*
 * Gathers the generated files and resource definitions in sorted maps, then writes them out as a
 * content directory. Adding a path or key again replaces its earlier value, so the order of the
 * calls matters only where two of them share one. WriteContent turns the definitions into an index
 * file and zips it with the package files, while loose files go to disk as they are. Everything
 * must therefore be added before it runs.
 */
#include "content_tree.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <system_error>

#include "zip_writer.h"

void ContentTree::addPackageFile(const std::string& path, const std::string& text)
{
    package[path] = std::vector<uint8_t>(text.begin(), text.end());
}

void ContentTree::addPackageFile(const std::string& path, std::vector<uint8_t> bytes)
{
    package[path] = std::move(bytes);
}

void ContentTree::addLooseFile(const std::string& path, const std::string& text)
{
    loose[path] = std::vector<uint8_t>(text.begin(), text.end());
}

void ContentTree::define(const std::string& key, const std::string& typeAndData) { definitions[key] = typeAndData; }

namespace {

// Writes the file only when its bytes differ, through a temporary name.
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        std::fprintf(stderr, "contentgen: cannot create %s: %s\n", path.parent_path().c_str(), ec.message().c_str());
        return false;
    }
    {
        // A file that doesn't exist yet fails to open and falls through to the write. The block
        // closes this stream before the rename below replaces the file.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes)
                return true;
        }
    }
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "contentgen: cannot write %s\n", tmp.c_str());
            return false;
        }
    }
    // The old file stays in place until this step, and a write error reported above returns before
    // reaching it.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::fprintf(stderr, "contentgen: cannot rename %s: %s\n", tmp.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

std::string IndexText(const ContentTree& tree)
{
    std::string text = "# Resource index of the default content.\n";
    // Nothing is escaped here, so a line break in a key or value would split its entry.
    for (const auto& [key, value] : tree.definitions)
        text += key + " = " + value + "\n";
    return text;
}

}  // namespace

// Stops at the first failed write, leaving the files written before it in place.
bool WriteContent(const ContentTree& tree, const std::filesystem::path& root)
{
    const std::string version = "0.8.5\n";
    if (!WriteFile(root / "version", std::vector<uint8_t>(version.begin(), version.end())))
        return false;
    for (const auto& [path, bytes] : tree.loose) {
        if (!WriteFile(root / path, bytes))
            return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(root / "addons", ec);

    // The package: every directory gets its own member before its files.
    std::map<std::string, std::vector<uint8_t>> files = tree.package;
    // The index goes into a copy of the package, which leaves the caller's tree unchanged.
    std::string index = IndexText(tree);
    files[kContentIndexName] = std::vector<uint8_t>(index.begin(), index.end());
    std::set<std::string> dirs;
    for (const auto& [path, bytes] : files) {
        (void)bytes;
        // Takes each prefix that ends in a slash: "comm/plim/plim.ct" gives "comm/" and
        // "comm/plim/". The set drops repeats and sorts a parent before its children.
        for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            dirs.insert(path.substr(0, slash + 1));
    }
    std::vector<ZipMember> members;
    for (const std::string& d : dirs)
        members.push_back(ZipMember{d, {}});
    for (const auto& [path, bytes] : files)
        members.push_back(ZipMember{path, bytes});
    std::vector<uint8_t> zip;
    if (!BuildZip(members, &zip)) {
        std::fprintf(stderr, "contentgen: cannot compress the content package\n");
        return false;
    }
    return WriteFile(root / "packages" / kContentPackageName, zip);
}
