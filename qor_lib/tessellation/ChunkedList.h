#pragma once

// A growing list whose elements never move: storage comes in chunks of a fixed
// number of elements, so pointers to elements stay valid while more are added,
// and adding costs one allocation per chunk instead of one per element.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <typename T, std::size_t ChunkSize> class ChunkedList
{
public:
    ChunkedList() = default;
    ~ChunkedList() { clear(); }
    ChunkedList(const ChunkedList&) = delete;
    ChunkedList& operator=(const ChunkedList&) = delete;

    template <typename... Args> T& emplace_back(Args&&... args)
    {
        if (count == chunks.size() * ChunkSize)
        {
            // Left uninitialised: each slot is constructed when it is used.
            chunks.emplace_back(new Slot[ChunkSize]);
        }
        T* element = new (SlotAt(count)) T(std::forward<Args>(args)...);
        ++count;
        return *element;
    }

    T& operator[](std::size_t i) { return *std::launder(reinterpret_cast<T*>(SlotAt(i))); }
    std::size_t size() const { return count; }

    // Destroys the elements, last first; the chunks stay for reuse.
    void clear()
    {
        while (count > 0)
        {
            --count;
            (*this)[count].~T();
        }
    }

private:
    struct Slot
    {
        alignas(T) unsigned char bytes[sizeof(T)];
    };

    void* SlotAt(std::size_t i) { return chunks[i / ChunkSize][i % ChunkSize].bytes; }

    std::vector<std::unique_ptr<Slot[]>> chunks;
    std::size_t count = 0;
};
