/*
 * Checks that VectorDeleter, at the end of its scope, deletes the objects a vector points to and
 * sets the entries to null without shortening the vector. A destructor that counts its calls shows
 * how many objects went.
 */
#include "runtime/VectorDeleter.h"

#include <gtest/gtest.h>

namespace
{

struct Counted
{
    explicit Counted(int& deletions) : m_deletions(deletions) {}
    // Virtual because Derived objects are deleted through Counted pointers.
    virtual ~Counted() { ++m_deletions; }
    int& m_deletions;
};

struct Derived : Counted
{
    using Counted::Counted;
};

} // namespace

TEST(VectorDeleterTest, DeletesEveryEntryAndKeepsTheLength)
{
    int deletions = 0;
    std::vector<Counted*> objects{new Derived(deletions), nullptr, new Counted(deletions)};
    {
        VectorDeleter<Counted> guard(&objects);
    }
    EXPECT_EQ(deletions, 2);
    ASSERT_EQ(objects.size(), 3u);
    for (Counted* object : objects)
    {
        EXPECT_EQ(object, nullptr);
    }

    // A taken-out object survives; a null list is fine.
    Counted kept(deletions);
    std::vector<Counted*> some{&kept};
    {
        VectorDeleter<Counted> guard(&some);
        // Taken out before the guard ends, as kept lives on the stack and must not be deleted.
        some[0] = nullptr;
        VectorDeleter<Counted> none(nullptr);
    }
    EXPECT_EQ(deletions, 2);
}
