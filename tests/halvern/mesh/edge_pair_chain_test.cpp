// Ordering vertex pairs into one chain: closed loops, open chains walked
// from both ends of the start pair, and pairs outside the start's loop.
#include "mesh/edge_pair_chain.h"
#include "runtime/hvec.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace edge_pair_chain_test
{
struct shvec_deleter
{
    void operator()(void* p) const { shvec_free(p); }
};

TEST(ChainEdgePairs, OrdersPairsIntoOneChain)
{
    struct chain_case
    {
        std::vector<std::array<int32_t, 2>> pairs;
        std::vector<int32_t> chain;
    };
    const std::vector<chain_case> cases = {
        {{{5, 7}, {7, 9}, {9, 5}}, {0, 2, 1}},
        {{{1, 2}, {2, 3}, {3, 1}, {7, 8}}, {0, 2, 1}},
        {{{3, 4}, {1, 2}, {2, 3}}, {1, 2, 0}},
        {{{2, 3}, {1, 2}}, {1, 0}},
        {{{4, 5}}, {0}},
        // Open at both ends of the start pair: the backward part comes first.
        {{{2, 3}, {3, 4}, {2, 9}, {1, 9}}, {3, 2, 0, 1}},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<int32_t, shvec_deleter> got(
            chain_edge_pairs(reinterpret_cast<const int32_t(*)[2]>(c.pairs.data()), int32_t(c.pairs.size())));
        ASSERT_TRUE(got);
        EXPECT_EQ(std::vector<int32_t>(got.get(), got.get() + shvec_size(got.get())), c.chain);
    }
    EXPECT_EQ(chain_edge_pairs(nullptr, 0), nullptr);
}

} // namespace edge_pair_chain_test
