#pragma once

// Slots of one kind of renderer resource, addressed by 16-bit handle indices.
// Freed slots are handed out again; there is no fixed limit below the 65,535
// handles a 16-bit index can name.

#include "platform/renderer/Handles.h"

#include <vector>

namespace bgfx
{
template <typename T> class HandleTable
{
public:
    // c_InvalidHandle when all 65,535 handles are taken.
    uint16_t Add(T value)
    {
        uint16_t index;
        if (!m_Free.empty())
        {
            index = m_Free.back();
            m_Free.pop_back();
            m_Items[index] = std::move(value);
        }
        else
        {
            if (m_Items.size() >= c_InvalidHandle)
            {
                return c_InvalidHandle;
            }
            index = uint16_t(m_Items.size());
            m_Items.push_back(std::move(value));
        }
        m_Used.resize(m_Items.size());
        m_Used[index] = true;
        return index;
    }

    // Null for an invalid or freed index.
    T* Get(uint16_t index) { return index < m_Items.size() && m_Used[index] ? &m_Items[index] : nullptr; }

    void Remove(uint16_t index)
    {
        if (Get(index))
        {
            m_Used[index] = false;
            m_Items[index] = T();
            m_Free.push_back(index);
        }
    }

    template <typename F> void ForEach(F&& f)
    {
        for (std::size_t i = 0; i < m_Items.size(); ++i)
        {
            if (m_Used[i])
            {
                f(uint16_t(i), m_Items[i]);
            }
        }
    }

    void Clear()
    {
        m_Items.clear();
        m_Used.clear();
        m_Free.clear();
    }

private:
    std::vector<T> m_Items;
    std::vector<bool> m_Used;
    std::vector<uint16_t> m_Free;
};
} // namespace bgfx
