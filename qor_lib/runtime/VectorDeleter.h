#pragma once

// Guards a list of objects that an operation creates: when the operation leaves its
// scope by any path, every object still in the list is deleted. The caller owns the
// list itself and takes an object out of it (sets the entry to null) to keep it.

#include <vector>

template <typename T> class VectorDeleter
{
public:
    explicit VectorDeleter(std::vector<T*>* objects) : m_objects(objects) {}
    VectorDeleter(const VectorDeleter&) = delete;
    VectorDeleter& operator=(const VectorDeleter&) = delete;

    // Deletes the non-null entries in index order and sets them to null; the list
    // keeps its length.
    ~VectorDeleter()
    {
        if (!m_objects)
        {
            return;
        }
        for (T*& object : *m_objects)
        {
            delete object;
            object = nullptr;
        }
    }

private:
    std::vector<T*>* m_objects;
};
