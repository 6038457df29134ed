#pragma once

// What the array commands share: the objects to copy split into B-reps previewed by transform proxies (no
// kernel work while the user picks) and objects transformed for real, and the copies made position by
// position.  Every array stops at c_MaxArrayCopies copy positions, whatever its inputs ask: a typed count
// must not be able to exhaust memory or hang the preview.  Main thread only.

#include "commands/GeometryFactory.h"

#include <cstdint>
#include <set>

// The most copy positions one array makes (the originals not counted).
inline constexpr int64_t c_MaxArrayCopies = 10000;

class ArrayCopies
{
public:
    // While the factory previews, B-reps (and the B-reps of listed faces) show as proxies; otherwise listed
    // faces become B-reps of their own and everything is transformed.
    ArrayCopies(GeometryFactoryBase& factory, const GeometryFactoryBase::ObjectVector& objects);

    // One copy position: the transformed objects appended to created in list order, and every proxy B-rep
    // shown under the matrix with the proxy normal matrix.  An object that cannot be transformed is left out.
    void Add(const BaseMatrix<double>& matrix, const BaseMatrix<double>& normal, const BaseMatrix<double>& proxy,
             GeometryFactoryBase::ObjectVector& created);

    // The objects transformed for real: everything but the proxy B-reps, faces as B-reps of their own when
    // not previewing.
    const GeometryFactoryBase::ObjectVector& GetObjects() const { return m_Objects; }

private:
    GeometryFactoryBase& m_Factory;
    std::set<BRep*> m_ProxyBReps;
    GeometryFactoryBase::ObjectVector m_Objects;
};

// Whether an array of that many copy positions may be made; a larger one is refused and says so in the log.
bool WithinArrayCopyLimit(const GeometryFactoryBase& factory, double copies);
