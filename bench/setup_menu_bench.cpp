// Building the setup menu's widgets from the entries of its text: every
// caption split into lines and kept in a fresh string bank, every widget
// wired. The menu does this each time it opens (goal: well under 50 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/text/string_bank.h"
#include "game/menus/setup_texts.h"
#include "game/menus/setup_widgets.h"

namespace {

void BM_BuildSetupMenuFromText(benchmark::State& st)
{
    const std::vector<std::string> texts = BuiltinSetupTexts();
    std::vector<const char*> entries;
    for (const std::string& t : texts)
        entries.push_back(t.c_str());
    for (auto _ : st) {
        StringBank* bank = StringBank_new();
        std::string error;
        const bool built =
            BuildSetupWidgets(entries.data(), static_cast<int>(entries.size()), bank, nullptr, &error);
        benchmark::DoNotOptimize(built);
        FreeSetupWidgets();
        StringBank_delete(bank);
    }
    st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(entries.size()));
}
BENCHMARK(BM_BuildSetupMenuFromText)->Unit(benchmark::kMicrosecond);

}  // namespace
