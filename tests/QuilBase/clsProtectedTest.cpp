/*
 * Tests a holder that owns one object and the queues for texts and for pointers, on their own and
 * with several threads at once. Push adds at the end and returns the index used, Pop takes the
 * first entry, so items come out in the order they went in. The counters in Tracked and
 * TrackedChild are static and show who destroys what. They are plain integers, so only
 * single-threaded tests may use these types.
 */
#include "clsProtected.h"
#include "clsProtectedStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace quilbase;

namespace {

struct Tracked {
    static int live;
    int value;
    explicit Tracked(int v) : value(v) { ++live; }
    // Virtual because the holder destroys a TrackedChild through its Tracked base; otherwise the
    // child's destructor could not be relied on to run.
    virtual ~Tracked() { --live; }
};
int Tracked::live = 0;

struct TrackedChild : Tracked {
    static int destroyed;
    TrackedChild() : Tracked(0) {}
    ~TrackedChild() override { ++destroyed; }
};
int TrackedChild::destroyed = 0;

// A derived holder puts its object there, as the guarded containers do.
struct Holder : clsProtected<Tracked> {
    // The object passes to the base class here, and Holder has no destructor of its own to delete
    // it.
    Holder() { object_ = new TrackedChild(); }
};

} // namespace

TEST(clsProtected, DestroysItsObjectThroughTheVirtualDestructor)
{
    // Reset first, so that running the test again in the same process still counts from zero.
    TrackedChild::destroyed = 0;
    { Holder h; }
    EXPECT_EQ(TrackedChild::destroyed, 1);
    EXPECT_EQ(Tracked::live, 0);
}

TEST(clsProtectedStrings, FreshQueueIsEmptyAndFirstPushIsIndexZero)
{
    clsProtectedStrings q;
    // An empty queue answers with an empty text, which looks the same as an empty text that was
    // queued. Callers who need the difference have to look at the count.
    EXPECT_STREQ(q.Pop().c_str(), "");
    EXPECT_EQ(q.Count(), 0);
    q.Clear(); // no list yet: nothing to do
    EXPECT_EQ(q.Push("a"), 0);
    EXPECT_EQ(q.Push("b"), 1);
    EXPECT_EQ(q.Count(), 2);
}

TEST(clsProtectedStrings, GivesTextsBackInTheOrderPushed)
{
    struct Case {
        std::vector<std::string> pushed;
    };
    const Case cases[] = {
        {{"one"}},
        {{"first", "second", "third"}},
        {{"", "after an empty text", ""}},
        {{"exit", "EXIT", "x\ny", std::string("a\0b", 3)}},
    };
    for (const Case& c : cases) {
        clsProtectedStrings q;
        for (size_t i = 0; i < c.pushed.size(); ++i) {
            clsString s;
            // Set by length because one of the texts has a NUL byte in its middle.
            s.SetBytes(c.pushed[i].data(), static_cast<int>(c.pushed[i].size()));
            EXPECT_EQ(q.Push(s), static_cast<int>(i));
        }
        for (const std::string& expected : c.pushed) {
            const clsString got = q.Pop();
            EXPECT_EQ(std::string(got.c_str(), got.Length()), expected);
        }
        EXPECT_EQ(q.Pop().Length(), 0) << "one pop more than the pushes";
        EXPECT_EQ(q.Count(), 0);
        EXPECT_EQ(q.Push("again"), 0) << "the emptied list is reused";
    }
}

TEST(clsProtectedStrings, ClearDropsQueuedTextsAndKeepsTheQueueUsable)
{
    clsProtectedStrings q;
    for (int i = 0; i < 5; ++i) q.Push("queued");
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Pop().Length(), 0);
    EXPECT_EQ(q.Push("new"), 0);
    EXPECT_STREQ(q.Pop().c_str(), "new");
}

TEST(clsProtectedStrings, ConcurrentProducersKeepTheirOwnOrder)
{
    constexpr int kProducers = 4;
    constexpr int kEach = 500;
    clsProtectedStrings q;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&q, p] {
            // Each text holds both producer and position: item 7 of producer 2 is 200007. The two
            // parts stay apart as long as kEach is below 100000.
            for (int i = 0; i < kEach; ++i) q.Push(clsString(std::to_string(p * 100000 + i).c_str()));
        });
    // The consumer runs beside the producers; it stops when all have been taken.
    std::vector<int> next(kProducers, 0);
    int taken = 0;
    bool ordered = true;
    while (taken < kProducers * kEach) {
        const clsString s = q.Pop();
        // Can only mean that nothing is waiting, since no producer pushes an empty text.
        if (s.Length() == 0) {
            std::this_thread::yield();
            continue;
        }
        const int v = std::stoi(s.c_str());
        // For 200007 this asks whether seven texts of producer 2 were taken before. Producers may
        // mix freely; only the order within one of them is checked.
        ordered = ordered && v % 100000 == next[v / 100000];
        ++next[v / 100000];
        ++taken;
    }
    // Every thread must be joined before the vector goes out of scope, because destroying a
    // joinable std::thread ends the program.
    for (std::thread& t : producers) t.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(next, std::vector<int>(kProducers, kEach));
    EXPECT_EQ(q.Count(), 0);
}

TEST(clsProtectedPCollection, PopTakesTheFirstAndHandsItOver)
{
    {
        clsProtectedPCollection<Tracked> q(1);
        EXPECT_EQ(q.Pop(), nullptr);
        EXPECT_EQ(q.Push(new Tracked(1)), 0);
        EXPECT_EQ(q.Push(new Tracked(2)), 1);
        EXPECT_EQ(q.Push(new Tracked(3)), 2);
        Tracked* first = q.Pop();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->value, 1);
        EXPECT_EQ(Tracked::live, 3) << "popping does not destroy the item";
        EXPECT_EQ(q.Count(), 2);
        EXPECT_EQ(q.Get(0)->value, 2);
        // The item belongs to the caller once popped, so the queue will not destroy it.
        delete first;
    } // an owning list destroys what is left
    EXPECT_EQ(Tracked::live, 0);
}

TEST(clsProtectedPCollection, ClearDestroysOnlyOwnedItems)
{
    struct Case {
        int owns;
        int liveAfterClear;
    };
    // An owning queue leaves none of the three items alive, a non-owning one leaves all three.
    const Case cases[] = {{1, 0}, {0, 3}};
    for (const Case& c : cases) {
        std::vector<Tracked*> items;
        {
            clsProtectedPCollection<Tracked> q(c.owns);
            for (int i = 0; i < 3; ++i) {
                items.push_back(new Tracked(i));
                q.Push(items.back());
            }
            EXPECT_TRUE(q.Clear());
            EXPECT_EQ(q.Count(), 0);
            // Clearing also gives up the slot array, not just the items.
            EXPECT_EQ(q.Capacity(), 0);
            EXPECT_EQ(Tracked::live, c.liveAfterClear) << "owns " << c.owns;
        }
        // In the owning case these pointers already dangle, and deleting them again would be a
        // double delete.
        if (!c.owns)
            for (Tracked* t : items) delete t;
        EXPECT_EQ(Tracked::live, 0);
    }
}
