/*
 * A thin layer over std::vector that keeps items in insertion order and compares them with ==.
 * Indexes aren't checked, so operator[], RemoveAt and GetLast need an element that exists.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The kernel's growable array, the form in which kernel calls take and return lists.
template <class T>
class IwTArray
{
public:
    IwTArray() = default;
    // Reserves room only, so the size stays 0. Braces pick the list constructor for numbers:
    // IwTArray<int>{4} holds one element, IwTArray<int>(4) none.
    explicit IwTArray(std::size_t reserve) { m_items.reserve(reserve); }
    IwTArray(std::initializer_list<T> items) : m_items(items) {}

    std::size_t GetSize() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    void Add(const T& item) { m_items.push_back(item); }
    void RemoveAll() { m_items.clear(); }
    // Later items move down one place, so indexes held past this one go stale.
    void RemoveAt(std::size_t index) { m_items.erase(m_items.begin() + index); }
    // Growing adds value-initialised items, which are null for pointers.
    void SetSize(std::size_t size) { m_items.resize(size); }
    void Reserve(std::size_t capacity) { m_items.reserve(capacity); }

    // Index of the first element equal to item, or false when there is none.
    bool FindElement(const T& item, std::size_t& index) const
    {
        const auto it = std::find(m_items.begin(), m_items.end(), item);
        // On a miss index keeps the caller's value.
        if (it == m_items.end())
            return false;
        index = static_cast<std::size_t>(it - m_items.begin());
        return true;
    }
    bool Contains(const T& item) const { return std::find(m_items.begin(), m_items.end(), item) != m_items.end(); }

    T& operator[](std::size_t index) { return m_items[index]; }
    const T& operator[](std::size_t index) const { return m_items[index]; }
    T& GetLast() { return m_items.back(); }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    bool operator==(const IwTArray& other) const = default;

private:
    std::vector<T> m_items;
};
