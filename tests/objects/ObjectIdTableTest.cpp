#include "objects/ObjectIdHash.h"
#include "objects/ObjectIdTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>

namespace
{
// An id whose hash is the given value (the second half zero), so that tests choose where ids land.
QUuid IdHashingTo(std::uint64_t hash)
{
    const std::uint64_t halves[2] = {hash, 0};
    QUuid id;
    std::memcpy(&id, halves, sizeof(id));
    return id;
}

GeomObjectBase* FakeObject(std::uint64_t n)
{
    return reinterpret_cast<GeomObjectBase*>(static_cast<std::uintptr_t>(n + 1) * 16);
}
} // namespace

// Ids added and removed at random against a reference map, with homes spread over the whole table and with
// homes crowded into the last eight of each 64 slots, so that runs wrap around in the small tables and removals
// shift entries across the wrap; the table grows to thousands and shrinks back.
TEST(ObjectIdTableTest, MatchesAMapThroughGrowthRemovalsAndWrappedRuns)
{
    struct Case
    {
        const char* name;
        std::uint64_t (*hash)(std::mt19937_64&);
    };
    const Case cases[] = {
        {"spread", [](std::mt19937_64& random) { return random(); }},
        {"crowded at the end", [](std::mt19937_64& random) { return random() << 6 | (56 + random() % 8); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::mt19937_64 random(7);
        ObjectIdTable table;
        std::map<QUuid, GeomObjectBase*> reference;
        std::uint64_t made = 0;
        for (int round = 0; round < 3; ++round)
        {
            // Up to 3,000 ids, then nearly all removed again.
            for (int i = 0; i < 3000; ++i)
            {
                const QUuid id = IdHashingTo(c.hash(random));
                GeomObjectBase* object = FakeObject(made++);
                EXPECT_EQ(table.Insert(id, object), reference.emplace(id, object).second);
                if (i % 3 == 0 && !reference.empty())
                {
                    auto victim = reference.begin();
                    std::advance(victim, random() % reference.size());
                    table.Remove(victim->first, victim->second);
                    reference.erase(victim);
                }
            }
            while (reference.size() > 10)
            {
                auto victim = reference.begin();
                std::advance(victim, random() % reference.size());
                // Removing an id under another object leaves it.
                table.Remove(victim->first, FakeObject(made++));
                EXPECT_EQ(table.Find(victim->first), victim->second);
                table.Remove(victim->first, victim->second);
                EXPECT_EQ(table.Find(victim->first), nullptr);
                reference.erase(victim);
            }
            ASSERT_EQ(table.GetCount(), reference.size());
            for (const auto& [id, object] : reference)
                ASSERT_EQ(table.Find(id), object);
        }
    }
}

TEST(ObjectIdTableTest, EmptyTableFindsAndRemovesNothing)
{
    ObjectIdTable table;
    const QUuid id = IdHashingTo(5);
    EXPECT_EQ(table.Find(id), nullptr);
    table.Remove(id, FakeObject(0));
    EXPECT_TRUE(table.Insert(id, FakeObject(0)));
    EXPECT_FALSE(table.Insert(id, FakeObject(1)));
    EXPECT_EQ(table.Find(id), FakeObject(0));
    EXPECT_EQ(table.GetCount(), 1u);
}
