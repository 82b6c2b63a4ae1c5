// The phrase texts of the generated default content, for tests that check
// what the conversations say against what their scripts ask for.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/qio/qio.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"

namespace commtest {

// The phrase texts of a generated phrase table, in phrase order, read from
// the generated content in a repository of its own; whatever content the
// other tests have mounted is put back afterwards.
inline std::vector<std::string> GeneratedPhrases(const char* key)
{
    std::vector<std::string> texts;
    qio_Repository* const repository = g_repository;
    qio_DirHandle* const contentDir = g_contentDir;
    qio_MountHandle* const contentMount = g_contentMount;
    g_repository = nullptr;
    g_contentDir = nullptr;
    g_contentMount = nullptr;
    if (OpenContentRepository() == 0) {
        Res_uninit();
        Res_initTypes();
        const std::string content = std::string(VRN_BINARY_DIR) + "/content";
        MountContentDir(content.c_str(), nullptr, "");
        if (g_contentDir && LoadResourceIndexes(g_contentDir) > 0) {
            if (StringTable* t = LoadStringTableResource(key)) {
                StringEntry* first = StringTable_firstEntry(t);
                const int count = static_cast<int>(StrEntry_tableCount(first));
                for (int i = 0; i < count; ++i)
                    texts.emplace_back(StrEntry_text(StrEntry_atIndex(first, i)));
                StringTable_destroy(t);
            }
        }
        Res_uninit();
    }
    if (g_contentDir)
        qio_closeDir(g_contentDir);
    if (g_repository)
        qio_destroyRepository(g_repository);
    qio_uninit();
    g_repository = repository;
    g_contentDir = contentDir;
    g_contentMount = contentMount;
    return texts;
}

inline std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

}  // namespace commtest
