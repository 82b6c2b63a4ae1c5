// Pooled link queues: allocation order, free-list order and the edge cases
// of linking and unlinking, as one table of scripted cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/log_capture.h"
#include "game/state/link_queue.h"

namespace link_queue_test {

namespace {

// Checks a queue whose records come from a fixed pool and are linked in place. AllocLink takes a
// record from the free list, AppendLink or InsertLink puts it in the queue, RemoveLink takes it
// out and FreeLink gives it back, so a record has to be removed before it is freed. Most cases are
// short scripts run on a pool of three, after which the queue is walked from the head and compared
// with the expected order. The link is the first member of the record, which lets a link pointer
// and a record pointer be cast to each other.
struct Rec {
    QueueLink link;
    int tag;
};

// Records are named by pool position: 0, 1, 2, ...
struct QueueCase {
    const char* name;
    std::vector<std::string> script;  // "a0" alloc expecting record 0, "A0" append 0,
                                      // "I1<0" insert 1 before 0, "I1<-" insert before null,
                                      // "R0" remove 0, "F0" free 0, "Z" reinit, "a-" alloc gives null
    std::vector<int> expectOrder;     // head to tail after the script
};

class LinkQueueTable : public ::testing::TestWithParam<QueueCase> {};

// The pool is raw bytes, so record i starts i * linkSize bytes in.
Rec* At(LinkQueue& q, int i) { return reinterpret_cast<Rec*>(q.pool + i * q.linkSize); }

TEST_P(LinkQueueTable, RunsTheScript)
{
    const QueueCase& c = GetParam();
    LinkQueue q{};
    ASSERT_EQ(InitQueue(&q, 3, sizeof(Rec)), 1);
    for (const std::string& step : c.script) {
        // The record is the single digit after the letter. "I1<0" gives 1, while "a-" and "Z" name
        // no record and give -1.
        int i = step.size() > 1 && step[1] != '-' ? step[1] - '0' : -1;
        switch (step[0]) {
        case 'a': {
            QueueLink* got = AllocLink(&q);
            if (i < 0)
                EXPECT_EQ(got, nullptr) << step;
            else
                EXPECT_EQ(got, &At(q, i)->link) << step;
            break;
        }
        case 'A': AppendLink(&q, &At(q, i)->link); break;
        case 'I': {
            // The fourth character names the record to insert before; a dash there stands for
            // null.
            QueueLink* before = step[3] == '-' ? nullptr : &At(q, step[3] - '0')->link;
            InsertLink(&q, &At(q, i)->link, before);
            break;
        }
        case 'R': RemoveLink(&q, &At(q, i)->link); break;
        case 'F': FreeLink(&q, &At(q, i)->link); break;
        case 'Z': ReinitQueue(&q); break;
        }
    }
    // Turns each link's address back into its pool position, the reverse of At, so the order can
    // be compared as plain numbers.
    std::vector<int> order;
    for (QueueLink* l = q.head; l; l = l->succ)
        order.push_back(static_cast<int>((reinterpret_cast<uint8_t*>(l) - q.pool) / q.linkSize));
    EXPECT_EQ(order, c.expectOrder);
    EXPECT_EQ(CountLinks(&q), order.size());
    // Ends and their outer pointers agree.
    EXPECT_EQ(q.head == nullptr, q.tail == nullptr);
    if (q.head) {
        EXPECT_EQ(q.head->pred, nullptr);
        EXPECT_EQ(q.tail->succ, nullptr);
        // The tail must also be the record reached by counting from the head, which catches a tail
        // left behind by a removal.
        EXPECT_EQ(q.tail, GetLinkByIndex(&q, static_cast<unsigned>(order.size() - 1)));
    }
    UninitQueue(&q);
    EXPECT_EQ(q.pool, nullptr);
}

// The free list is a stack: after F1 and F0 the next allocations give 0, then 1, and only then the
// untouched 2. A reinit rebuilds it in pool order, whatever order the records were queued in.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkQueueTable,
    ::testing::Values(
        QueueCase{"AllocInPoolOrderThenNull", {"a0", "a1", "a2", "a-"}, {}},
        QueueCase{"FreeIsLastInFirstOut", {"a0", "a1", "F1", "F0", "a0", "a1", "a2"}, {}},
        QueueCase{"AppendKeepsOrder", {"a0", "a1", "a2", "A0", "A1", "A2"}, {0, 1, 2}},
        QueueCase{"InsertBeforeHeadMakesNewHead", {"a0", "a1", "A0", "I1<0"}, {1, 0}},
        QueueCase{"InsertBeforeMiddle", {"a0", "a1", "a2", "A0", "A1", "I2<1"}, {0, 2, 1}},
        QueueCase{"InsertBeforeNullOnEmptyAppends", {"a0", "I0<-"}, {0}},
        QueueCase{"InsertBeforeNullOnNonEmptyAppends", {"a0", "a1", "A0", "I1<-"}, {0, 1}},
        QueueCase{"RemoveOnlyRecordEmptiesQueue", {"a0", "A0", "R0"}, {}},
        QueueCase{"RemoveHeadMovesHead", {"a0", "a1", "a2", "A0", "A1", "A2", "R0"}, {1, 2}},
        QueueCase{"RemoveTailMovesTail", {"a0", "a1", "a2", "A0", "A1", "A2", "R2"}, {0, 1}},
        QueueCase{"RemoveMiddle", {"a0", "a1", "a2", "A0", "A1", "A2", "R1"}, {0, 2}},
        QueueCase{"ReinitFreesAllInAscendingOrder", {"a0", "a1", "a2", "A2", "A0", "A1", "Z", "a0", "a1", "a2", "a-"},
                  {}}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

TEST(LinkQueue, ExhaustedPoolLogsDebugLine)
{
    // The message is logged at debug level, so that level has to be on for it to be captured.
    SetLogLevel(log_Debug);
    LogCapture log;
    LinkQueue q{};
    InitQueue(&q, 1, sizeof(Rec));
    ASSERT_NE(AllocLink(&q), nullptr);
    EXPECT_EQ(AllocLink(&q), nullptr);
    EXPECT_TRUE(log.contains("AllocLink(): No more elements"));
    UninitQueue(&q);
}

TEST(LinkQueue, RemovedRecordKeepsItsSuccessorForWalkers)
{
    LinkQueue q{};
    InitQueue(&q, 3, sizeof(Rec));
    QueueLink* a = AllocLink(&q);
    QueueLink* b = AllocLink(&q);
    AppendLink(&q, a);
    AppendLink(&q, b);
    // Removal leaves the record's own succ alone, so a loop standing on it can still step on to b,
    // which now has index 0.
    RemoveLink(&q, a);
    EXPECT_EQ(a->succ, b);
    EXPECT_EQ(GetLinkIndex(&q, b), 0u);
    UninitQueue(&q);
}

TEST(LinkQueue, ForEachCallbackMayRemoveAndFreeEveryRecord)
{
    LinkQueue q{};
    InitQueue(&q, 5, sizeof(Rec));
    for (int i = 0; i < 5; ++i) {
        auto* r = LinkAs<Rec>(AllocLink(&q));
        r->tag = i;
        AppendLink(&q, &r->link);
    }
    // The callback has no captures, so the queue and the list of visited tags reach it through the
    // argument pointer.
    struct Ctx {
        LinkQueue* q;
        std::vector<int> seen;
    } ctx{&q, {}};
    ForEachLink(
        &q,
        [](QueueLink* l, void* arg) {
            auto* c = static_cast<Ctx*>(arg);
            c->seen.push_back(LinkAs<Rec>(l)->tag);
            // The tag is read first, then the record is unlinked, then freed. Seeing all five tags
            // shows that the walk doesn't depend on a record after its callback has freed it.
            RemoveLink(c->q, l);
            FreeLink(c->q, l);
        },
        &ctx);
    EXPECT_EQ(ctx.seen, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(q.head, nullptr);
    UninitQueue(&q);
}

}  // namespace

}  // namespace link_queue_test
