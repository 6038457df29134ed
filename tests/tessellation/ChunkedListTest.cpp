/*
 * Checks that a chunked list keeps elements in place while it grows, and destroys each exactly
 * once, by clear or by its own destructor.
 */
#include "tessellation/ChunkedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Counts live instances, so that a missed or repeated destruction shows.
struct Counted
{
    // The parameter hides the member here, so this raises the caller's counter; in the destructor
    // the same name is the pointer.
    explicit Counted(int v, int& live) : value(v), live(&live) { ++live; }
    ~Counted() { --*live; }
    // Without copy or move, elements must be built in place and cannot be relocated.
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    int value;
    int* live;
};
} // namespace

TEST(ChunkedList, ElementsKeepTheirAddressesAndAreDestroyedOnceWhenCleared)
{
    int live = 0;
    {
        ChunkedList<Counted, 4> list;
        std::vector<Counted*> addresses;
        for (int i = 0; i < 10; ++i)
        {
            addresses.push_back(&list.emplace_back(i, live));
        }
        ASSERT_EQ(list.size(), 10u);
        EXPECT_EQ(live, 10);
        for (int i = 0; i < 10; ++i)
        {
            EXPECT_EQ(&list[size_t(i)], addresses[size_t(i)]);
            EXPECT_EQ(list[size_t(i)].value, i);
        }
        list.clear();
        EXPECT_EQ(list.size(), 0u);
        EXPECT_EQ(live, 0);
        // The kept chunks take new elements.
        for (int i = 0; i < 6; ++i)
        {
            list.emplace_back(100 + i, live);
        }
        // Indexing starts again from 0 after clear.
        EXPECT_EQ(list[5].value, 105);
        EXPECT_EQ(live, 6);
    }
    EXPECT_EQ(live, 0);
}
