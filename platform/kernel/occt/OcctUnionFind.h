// Indices joined into sets one pair at a time (union-find with path halving): the checks' proofs that a
// wire's edges are connected through their vertices.
#pragma once

#include <cstddef>
#include <numeric>
#include <vector>

class OcctUnionFind
{
public:
    explicit OcctUnionFind(std::size_t count) : m_root(count)
    {
        std::iota(m_root.begin(), m_root.end(), std::size_t(0));
    }

    // The index that stands for i's set.
    std::size_t Find(std::size_t i)
    {
        while (m_root[i] != i)
            i = m_root[i] = m_root[m_root[i]];
        return i;
    }

    void Join(std::size_t a, std::size_t b) { m_root[Find(a)] = Find(b); }

private:
    std::vector<std::size_t> m_root;
};
