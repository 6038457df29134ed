#pragma once

// The object picker's type filter: a word of flags, each accepting one kind of object.  A new filter
// accepts everything; a script's first "allow…" call turns that off and each call adds its kind.

#include <cstdint>

class GeomObjectBase;

class ObjectFilter
{
public:
    enum Flags : uint32_t
    {
        Everything = 0x1,
        Curves = 0x2,
        StandaloneCurves = 0x4,
        EdgeCurves = 0x8,
        Faces = 0x10,
        BReps = 0x20,
        PointObjects = 0x40,
        // Every object without a parent B-rep, except curve segments.
        TopLevelObjects = 0x80,
        Annotations = 0x100,
    };

    // Accepts the kind and stops accepting everything else.
    void Allow(Flags kind) { m_Flags = (m_Flags & ~Everything) | kind; }
    void Reset() { m_Flags = Everything; }
    uint32_t GetFlags() const { return m_Flags; }

    bool PassesFilter(const GeomObjectBase* object) const;

private:
    uint32_t m_Flags = Everything;
};
