// Link queues on the battle engine's pattern: every frame the display list's
// elements are taken from the pool, linked, walked, and given back.
#include <benchmark/benchmark.h>

#include "game/state/link_queue.h"

namespace {

struct ElementRecord {
    QueueLink link;
    int state;
    char rest[108 - sizeof(QueueLink) - sizeof(int)];
};

void BM_DisplayListFrame(benchmark::State& st)
{
    const int count = static_cast<int>(st.range(0));
    LinkQueue q{};
    InitQueue(&q, 150, sizeof(ElementRecord));
    for (auto _ : st) {
        for (int i = 0; i < count; ++i) {
            QueueLink* l = AllocLink(&q);
            LinkAs<ElementRecord>(l)->state = i;
            if (i & 1)
                AppendLink(&q, l);
            else
                InsertLink(&q, l, q.head);
        }
        int sum = 0;
        for (QueueLink* l = q.head; l; l = l->succ)
            sum += LinkAs<ElementRecord>(l)->state;
        benchmark::DoNotOptimize(sum);
        while (QueueLink* l = q.head) {
            RemoveLink(&q, l);
            FreeLink(&q, l);
        }
    }
    st.SetItemsProcessed(st.iterations() * count);
    UninitQueue(&q);
}
BENCHMARK(BM_DisplayListFrame)->Arg(20)->Arg(150);

}  // namespace
