#pragma once

// Walks the document's objects and their sub-objects: each top-level object of the database's object list,
// followed by its sub-objects in the order its kind defines (edge curves with their segments, then faces of
// a B-rep; segments of a curve).  The list must not change while an iterator stands on it.  Main thread only.

#include "objects/GeomObjectBase.h"

#include <list>

class SubObjectIterator
{
public:
    // At the first object of the document's database, or at the end (also without a database).
    explicit SubObjectIterator(bool atEnd);

    SubObjectIterator& operator++();
    // The current sub-object, or the top-level object when none is current.
    GeomObjectBase* operator*() const;
    bool operator==(const SubObjectIterator& other) const;
    bool operator!=(const SubObjectIterator& other) const { return !(*this == other); }

    // Whether the iterator stands on a sub-object.
    bool OnSubObject() const { return m_Sub.Get() != nullptr; }

private:
    std::list<CRefPtr<GeomObjectBase>>::const_iterator m_Position;
    std::list<CRefPtr<GeomObjectBase>>::const_iterator m_End;
    CRefPtr<GeomObjectBase> m_Sub;
};

// Every object and sub-object of the document, for range loops.
struct AllObjectsAndSubObjects
{
    SubObjectIterator begin() const { return SubObjectIterator(false); }
    SubObjectIterator end() const { return SubObjectIterator(true); }
};
