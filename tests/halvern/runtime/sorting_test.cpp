/*
 * Checks the runtime's sorting, lookup, snapping, comparison and integer-set routines against a
 * standard-library result or small arrays worked out by hand. Random inputs come from generators
 * with fixed seeds, so a failing case repeats on the next run. Where a routine returns a status,
 * the test checks it as well as the data. The comparison functions double as callbacks:
 * int_compare drives the parallel-array sort and the binary search and is also tested by itself.
 */
#include "curves/cedge_point_rec.h"
#include "runtime/compare.h"
#include "support/counting_allocator.h"
#include "runtime/intset.h"
#include "runtime/snap.h"
#include "runtime/sort.h"
#include "runtime/hashed_positions.h"
#include "runtime/sorted_positions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
TEST(Sorting, RadixRecordsOrderEqualKeysByPayload)
{
    // The first argument of int_pair_pack lands in the low 32 bits, so a plain uint64_t comparison
    // would rank by payload: (5, 1) packs to 0x100000005 and (1, 9) to 0x900000001, yet (1, 9) has
    // to come first.
    std::vector<uint64_t> records = {int_pair_pack(5, 2), int_pair_pack(1, 9), int_pair_pack(5, 1)};
    ASSERT_EQ(radix_sort_records(records.data(), 3), 0);
    EXPECT_EQ(records,
              (std::vector<uint64_t>{int_pair_pack(1, 9), int_pair_pack(5, 1), int_pair_pack(5, 2)}));

    // Large arrays with many equal keys: the order is (key, payload), keys read unsigned.
    std::mt19937 rng(7);
    std::vector<uint64_t> many(5000);
    // Keys run from -3 to 36, so 5000 records share 40 keys and ties are common. Read unsigned, -3
    // is 0xfffffffd and belongs after 36.
    for (auto& r : many)
        r = int_pair_pack(int32_t(rng() % 40) - 3, int32_t(rng()));
    std::vector<uint64_t> expected = many;
    // Swapping the halves moves the key into the high bits, which makes one unsigned comparison
    // rank by key and then by payload.
    std::sort(expected.begin(), expected.end(),
              [](uint64_t a, uint64_t b) { return ((a << 32) | (a >> 32)) < ((b << 32) | (b >> 32)); });
    ASSERT_EQ(radix_sort_records(many.data(), int32_t(many.size())), 0);
    EXPECT_EQ(many, expected);
}

// A list covering much of its range is looked up through a table, a short
// one by search: both give the first position of a value, -1 for a value
// not listed or outside the range.
TEST(Sorting, PositionsInASortedListAreTheSameByTableAndBySearch)
{
    const std::vector<int32_t> dense = {0, 2, 2, 3, 5, 6, 6, 6, 9};
    const std::vector<int32_t> sparse = {2, 40, 40, 700};
    // Dense in a range of 400 but spanning only its middle: the table covers
    // 250 .. 292 and the values either side of it are not listed.
    std::vector<int32_t> middle;
    // Fifteen values, each listed twice: 253 is first found at position 2, while 251 and 252 are
    // gaps inside the covered span.
    for (int32_t v = 250; v < 294; v += 3)
        middle.insert(middle.end(), {v, v});
    const struct
    {
        const std::vector<int32_t>* list;
        int32_t range;
    } cases[] = {{&dense, 10}, {&sparse, 1010}, {&middle, 400}};
    for (const auto& c : cases)
    {
        sorted_positions positions;
        ASSERT_TRUE(positions.init(c.list->data(), int32_t(c.list->size()), c.range));
        std::vector<int32_t> asked = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
        // Goes past both ends of the ranges 10 and 400. For the range of 1010 the negative values
        // and the two int extremes are the ones outside.
        for (int32_t v = -2; v < 1002; ++v)
            asked.push_back(v);
        for (const int32_t v : asked)
        {
            // lower_bound stops at the first element not less than v, which settles repeats: in
            // the sparse list 40 gives 1, never 2, and 41 stops at 700, differs from it and
            // becomes -1.
            const auto it = std::lower_bound(c.list->begin(), c.list->end(), v);
            const int32_t expected = it != c.list->end() && *it == v ? int32_t(it - c.list->begin()) : -1;
            EXPECT_EQ(positions(v), expected) << v << " in a range of " << c.range;
        }
    }
}

// The open table over a short list answers as the search does: the first
// position of a repeated value, -1 for any other value, also where many
// values crowd into few slots (multiples of a large power of two) and at
// the ends of the int range.
TEST(Sorting, PositionsThroughAnOpenTableAreTheSearchs)
{
    const int32_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
    std::vector<int32_t> crowded;
    // Forty multiples of 2^24, each entered twice. Their low 24 bits are all zero, so choosing
    // slots by low bits alone would send them all to the same one.
    for (int32_t k = -20; k < 20; ++k)
        crowded.insert(crowded.end(), {k << 24, k << 24});
    // The empty list must still initialise successfully and then answer -1 to every question.
    const std::vector<std::vector<int32_t>> lists = {
        {}, {7}, {2, 40, 40, 700}, {lowest, lowest, -1, 0, highest}, crowded};
    for (const auto& list : lists)
    {
        hashed_positions positions;
        ASSERT_TRUE(positions.init(list.data(), int32_t(list.size())));
        std::vector<int32_t> asked = {lowest, lowest + 1, highest - 1, highest};
        for (int32_t v = -2; v < 1002; ++v)
            asked.push_back(v);
        for (const int32_t v : list)
            asked.insert(asked.end(), {v - 1, v, v + (v < highest)});
        for (const int32_t v : asked)
        {
            const auto it = std::lower_bound(list.begin(), list.end(), v);
            const int32_t expected = it != list.end() && *it == v ? int32_t(it - list.begin()) : -1;
            EXPECT_EQ(positions(v), expected) << v << " in a list of " << list.size();
        }
    }
}

// The sizes step across 32. By 40 elements int_sort already needs scratch memory, which the
// failed-allocation test relies on.
TEST(Sorting, IntSortIsAscendingOnBothSidesOfTheRadixThreshold)
{
    std::mt19937 rng(3);
    for (int n : {1, 2, 31, 32, 33, 1000})
    {
        std::vector<int32_t> values(static_cast<size_t>(n));
        for (auto& v : values)
            v = int32_t(rng()); // negative values and extremes included
        // Random draws would rarely hit the extremes, so they are planted. They start in the wrong
        // order for most sizes' final result, since the maximum has to travel to the end.
        values[0] = std::numeric_limits<int32_t>::min();
        if (n > 1)
            values[1] = std::numeric_limits<int32_t>::max();
        std::vector<int32_t> expected = values;
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(int_sort(values.data(), n), 0);
        EXPECT_EQ(values, expected) << "n=" << n;
    }
}

TEST(Sorting, FailedScratchAllocationLeavesArraysUnchanged)
{
    std::vector<int32_t> ints(40);
    std::vector<double> doubles(40);
    std::vector<uint64_t> records(40);
    for (int i = 0; i < 40; ++i)
    {
        // Strictly descending input: even a partly finished sort would show up in the comparison
        // with the copies.
        ints[size_t(i)] = 40 - i;
        doubles[size_t(i)] = 40.0 - i;
        records[size_t(i)] = uint64_t(40 - i);
    }
    const auto ints_before = ints;
    const auto records_before = records;
    CountingAllocator hooks;
    // With a budget of 0 the very next allocation through the library's hooks fails. The
    // std::vector copies do not go through those hooks.
    hooks.fail_after(0);
    EXPECT_EQ(int_sort(ints.data(), 40), -1);
    EXPECT_EQ(sort_doubles(doubles.data(), 40), -1);
    // This routine signals failure with 1, where the other three use -1, so callers should test
    // for nonzero and not for a negative value.
    EXPECT_EQ(radix_sort_records(records.data(), 40), 1);
    EXPECT_EQ(sort_parallel_arrays(ints.data(), records.data(), 40, 4, 8, int_compare), -1);
    // ints went through int_sort and the parallel sort, records through the radix sort and the
    // parallel sort, so one comparison each covers both calls.
    EXPECT_EQ(ints, ints_before);
    EXPECT_EQ(records, records_before);
}

TEST(Sorting, DoublesAreOrderedWithSignedZeroMadePositive)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> dist(-100, 100);
    for (int n : {5, 40})
    {
        // The five fixed values carry the negative zero. They are the whole input for n = 5 and
        // are padded with random values for n = 40.
        std::vector<double> values = {0.5, -0.0, -2, 3, -1};
        while (int(values.size()) < n)
            values.push_back(dist(rng));
        std::vector<double> expected = values;
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(sort_doubles(values.data(), n), 0);
        // Comparing with == cannot tell -0.0 from 0.0, so the vectors would match either way; the
        // signbit check below is what proves that the sign was cleared.
        for (double& v : expected)
            v = v == 0 ? 0.0 : v;
        EXPECT_EQ(values, expected) << "n=" << n;
        const auto zero = std::find(values.begin(), values.end(), 0.0);
        ASSERT_NE(zero, values.end());
        EXPECT_FALSE(std::signbit(*zero)) << "n=" << n;
    }
}

TEST(Sorting, ParallelArraysMoveTogether)
{
    // Each value is ten times its key, so a pair that came apart is visible at once. The element
    // sizes differ, 4 and 8 bytes, and each array has to be moved by its own.
    int32_t keys[] = {3, 1, 2};
    double values[] = {30, 10, 20};
    ASSERT_EQ(sort_parallel_arrays(keys, values, 3, sizeof(int32_t), sizeof(double), int_compare), 0);
    EXPECT_EQ(std::vector<int32_t>(keys, keys + 3), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{10, 20, 30}));
}

TEST(Sorting, KeyedRecordsAscendWithNaNLast)
{
    std::mt19937 rng(5);
    std::vector<keyed_record> records;
    for (int i = 0; i < 200; ++i)
        records.push_back({double(rng() % 50), i});
    // NaN is neither below nor above any number, so a plain < gives no consistent order with it
    // present. Planting it mid-array makes the sort carry it to the end.
    records[17].key = std::numeric_limits<double>::quiet_NaN();
    sort_by_key(records.data(), uint32_t(records.size()));
    EXPECT_TRUE(std::isnan(records.back().key));
    // The range stops before the last record because that one is the NaN. Equal neighbours pass,
    // so the order among equal keys is left open.
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end() - 1,
                               [](const keyed_record& a, const keyed_record& b) { return a.key < b.key; }));
}

TEST(Snapping, CloseCoordinatesBecomeEqual)
{
    double points[3][3] = {{1, 0, 0}, {1 + 5e-14, 2, 0}, {3, 2, 0}};
    // A tolerance argument of 0 does not mean exact equality: x values 5e-14 apart are still
    // merged, here into their midpoint.
    ASSERT_EQ(snap_points_tol(points, 3, sizeof(points[0]), 0), 0);
    EXPECT_DOUBLE_EQ(points[0][0], 1 + 2.5e-14);
    // EXPECT_DOUBLE_EQ above allows a few units of rounding; this line demands that both points
    // hold exactly the same number.
    EXPECT_EQ(points[0][0], points[1][0]);
    EXPECT_EQ(points[2][0], 3);
    // Axes are snapped separately: points 0 and 1 now share x while their y values stay 0 and 2.
    EXPECT_EQ(points[0][1], 0);
    EXPECT_EQ(points[1][1], 2);
    EXPECT_EQ(points[2][1], 2);
}

TEST(Snapping, ChainsSpanMoreThanTheTolerance)
{
    // Each step is below 1.1e-13, the whole chain is not; bytes beyond z stay untouched.
    struct tagged_point
    {
        double x, y, z;
        int64_t tag;
    };
    // Points 0 and 1 are 1.2e-13 apart and join only through point 2, which lies between them in
    // value but last in the array. Neighbours must therefore be found by value, not by index.
    tagged_point points[] = {{1.2e-13, 5, 0, 7}, {0, 5, 0, 8}, {0.6e-13, 5, 0, 9}};
    ASSERT_EQ(snap_points_tol(points, 3, sizeof(tagged_point), 0), 0);
    for (const auto& p : points)
        EXPECT_DOUBLE_EQ(p.x, 0.6e-13);
    EXPECT_EQ(points[0].x, points[1].x);
    EXPECT_EQ(points[1].x, points[2].x);
    EXPECT_EQ(points[0].tag, 7);
    EXPECT_EQ(points[2].tag, 9);

    // A stride of 16 bytes: 2-D points.
    double flat[][2] = {{0, 1}, {0.6e-13, 1}, {1.2e-13, 1}, {5, 1}};
    // Only the stride says that there is no third coordinate. Treating these as 3-D points would
    // take the next row's x for z.
    ASSERT_EQ(snap_points_tol(flat, 4, sizeof(flat[0]), 1e-12), 0);
    EXPECT_EQ(flat[0][0], flat[2][0]);
    EXPECT_EQ(flat[3][0], 5);
    EXPECT_EQ(flat[3][1], 1);
}

TEST(Comparisons, ThreeWayWithoutOverflow)
{
    const int32_t big[] = {std::numeric_limits<int32_t>::max(), 0};
    const int32_t small[] = {std::numeric_limits<int32_t>::min(), 0};
    // Subtracting would not do: 2147483647 - (-2147483648) is 2^32 - 1, which wraps to -1 in 32
    // bits and has the wrong sign.
    EXPECT_EQ(int_compare(big, small), 1);
    EXPECT_EQ(int_compare(small, big), -1);
    EXPECT_EQ(int_compare(big, big), 0);

    const int32_t range_a[] = {-2000000000, 5};         // key -2000000000
    const int32_t range_b[] = {2000000000, 2100000000}; // key 2000000000
    const int32_t reversed[] = {9, 3};                  // key 0
    const int32_t zero[] = {0, 0};
    EXPECT_EQ(int_range_start_compare(range_a, range_b), -1);
    EXPECT_EQ(int_range_start_compare(range_b, range_a), 1);
    // A range whose second number is below its first is keyed 0, not by its start, so {9, 3} ties
    // with {0, 0}.
    EXPECT_EQ(int_range_start_compare(reversed, zero), 0);

    const int32_t pair1[] = {1, 5};
    const int32_t pair2[] = {1, -5};
    EXPECT_EQ(int_pair_compare(pair1, pair2), 1);
    EXPECT_EQ(int_pair_compare(pair2, pair1), -1);

    const double one = 1;
    const double nan = std::nan("");
    // NaN ties with everything, so ties do not carry over: 1 ties with NaN and NaN with 2, yet 1
    // is below 2. Sorting with this comparison needs input without NaN.
    EXPECT_EQ(double_compare(&one, &nan), 0);
    EXPECT_EQ(double_compare(&nan, &one), 0);
}

cedge_point_rec at(int32_t seg, double t)
{
    cedge_point_rec r{};
    r.seg = seg;
    r.t = t;
    return r;
}

TEST(Comparisons, CurvePositionsMeetAtJunctions)
{
    struct Case
    {
        cedge_point_rec p, q;
        // The number of segments of a closed curve, or 0 for an open one. The count tells which
        // segment is last: with 4, the end of segment 3 meets the start of segment 0.
        int32_t closed;
        double tol;
        int expected;
    };
    const Case cases[] = {
        {at(2, 0), at(1, 1), 0, 0, 0}, // start of 2 is the end of 1
        {at(1, 1), at(2, 0), 0, 0, 0},
        {at(0, 0), at(3, 1), 4, 0, 0},     // wrap of a closed curve of 4 segments
        {at(0, 0), at(3, 1), 0, 0, -1},    // an open curve does not wrap
        {at(2, 1e-10), at(1, 1), 0, 0, 1}, // not at the junction without tolerance
        {at(2, 1e-10), at(1, 1), 0, 1e-9, 0},
        {at(1, 0.5), at(1, 0.5 + 1e-12), 0, 1e-9, 0},
        {at(1, 0.5), at(1, 0.6), 0, 1e-9, -1},
        {at(3, 0.1), at(1, 0.9), 0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(curve_position_compare(&c.p, &c.q, c.closed, c.tol), c.expected)
            << c.p.seg << ":" << c.p.t << " vs " << c.q.seg << ":" << c.q.t << " closed " << c.closed;

    const cedge_point_rec a = at(1, 0.75);
    const cedge_point_rec b = at(1, 0.25);
    const cedge_point_rec c = at(0, 0.9);
    // This comparison takes neither closure nor tolerance. The segment decides first, so segment 0
    // at 0.9 precedes segment 1 at 0.25.
    EXPECT_EQ(curve_point_compare(&a, &b), 1);
    EXPECT_EQ(curve_point_compare(&c, &b), -1);
    EXPECT_EQ(curve_point_compare(&a, &a), 0);
}

TEST(Comparisons, BinarySearchAndPacking)
{
    const int32_t sorted[] = {2, 4, 8, 16};
    const int32_t present = 8;
    const int32_t absent = 5;
    // The first 4 is the element count, the second the bytes per element.
    EXPECT_EQ(bsearch_index(&present, sorted, 4, 4, int_compare), 2);
    EXPECT_EQ(bsearch_index(&absent, sorted, 4, 4, int_compare), -1);
    EXPECT_EQ(bsearch_index(&present, nullptr, 4, 4, int_compare), -1);
    EXPECT_EQ(bsearch_index(&present, sorted, 0, 4, int_compare), -1);

    EXPECT_EQ(int_pair_pack(1, 2), (uint64_t(2) << 32) | 1);
    // The low half must not be sign-extended, or -1 would fill the upper half and destroy the
    // second number.
    EXPECT_EQ(int_pair_pack(-1, 0), 0xffffffffu);
    EXPECT_EQ(u16_pair_pack(0x12345, 3), (3u << 16) | 0x2345u);
    EXPECT_EQ(u16_low(-1), 0xffffu);
    EXPECT_EQ(int_max(-3, 2), 2);
    EXPECT_EQ(int_min(-3, 2), -3);
    EXPECT_EQ(int_sum(sorted, 4), 30);
    EXPECT_EQ(int_sum(sorted, 0), 0);
}

TEST(IntegerSets, DifferenceSkipsEveryMemberOfB)
{
    const std::vector<int32_t> b = {2, 5, 7};
    struct Case
    {
        std::vector<int32_t> a;
        std::vector<int32_t> expected;
    };
    for (const Case& c :
         {Case{{1, 2, 3, 5}, {1, 3}}, Case{{2, 2, 5, 5, 8}, {8}}, Case{{}, {}}, Case{{7, 9, 9}, {9, 9}}})
    {
        // The spare element gives the empty case a real output buffer.
        std::vector<int32_t> out(c.a.size() + 1);
        const int32_t n = int_set_difference(c.a.data(), int32_t(c.a.size()), b.data(), 3, out.data());
        // Clamping keeps a negative count from turning into an enormous size_t in resize; the
        // comparison then fails normally.
        out.resize(size_t(std::max(n, 0)));
        EXPECT_EQ(out, c.expected);

        std::vector<int32_t> in_place = c.a; // the output may be A itself
        const int32_t m =
            int_set_difference(in_place.data(), int32_t(in_place.size()), b.data(), 3, in_place.data());
        in_place.resize(size_t(std::max(m, 0)));
        EXPECT_EQ(in_place, c.expected);
    }

    std::vector<int32_t> a = {1, 2, 3, 5};
    std::vector<int32_t> b_out = {2, 5, 7, 0}; // the output may be B itself
    // The first kept value, 1, goes into the slot holding B's 2, which A's next element must still
    // be matched against. B's value therefore has to be read before that slot is written.
    EXPECT_EQ(int_set_difference(a.data(), 4, b_out.data(), 3, b_out.data()), 2);
    EXPECT_EQ(b_out[0], 1);
    EXPECT_EQ(b_out[1], 3);
}

TEST(IntegerSets, UniqueDifferenceSortsAndDeduplicatesA)
{
    std::vector<int32_t> a = {3, 1, 3, 2};
    const int32_t b[] = {2};
    std::vector<int32_t> out(4, -1);
    ASSERT_EQ(int_set_unique_difference(a.data(), 4, b, 1, out.data()), 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(a[0], 1);
    // Sorting and deduplicating alone would leave 2 here. Finding 3 shows that A's front receives
    // the difference as well.
    EXPECT_EQ(a[1], 3);
}

// Nonzero means keep the element. The integer argument belongs to the callback's signature and is
// ignored here.
int differs_by_more_than(const void* element, const void* last_kept, int32_t, double limit)
{
    return std::fabs(*static_cast<const double*>(element) - *static_cast<const double*>(last_kept)) > limit;
}

TEST(IntegerSets, UniqueAdjacentKeepsElementsFarFromTheLastKept)
{
    double values[] = {1.0, 1.05, 1.2, 1.25, 2};
    // 1.05 is within 0.1 of 1.0 and goes, 1.2 stays, 1.25 is compared with 1.2 and goes, 2 stays:
    // three remain, packed at the front.
    ASSERT_EQ(array_unique_adjacent(values, 5, sizeof(double), differs_by_more_than, 0, 0.1), 3);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[1], 1.2);
    EXPECT_EQ(values[2], 2);
    EXPECT_EQ(array_unique_adjacent(values, 1, sizeof(double), differs_by_more_than, 0, 0.1), 1);
    EXPECT_EQ(array_unique_adjacent(nullptr, 5, sizeof(double), differs_by_more_than, 0, 0.1), 0);
}
} // namespace
