#pragma once

// A B-rep's storage record: what the B-rep's stored form holds (topology,
// exact geometry, attributes with a registered factory; see IwBrepIO.h), kept
// apart from any B-rep so that it can outlive the B-rep it was taken from and
// give an equal B-rep back later. Writing the record to a database stream
// arrives with the object stream.

#include "platform/kernel/IwObject.h"

#include <cstdint>
#include <vector>

class IwBrep;

class IwBrepData : public IwObject
{
public:
    using IwObject::IwObject;

    bool IsEmpty() const { return m_stored.empty(); }

    // Replaces the record's content with the B-rep's storage; a B-rep with
    // incomplete topology is refused and the record keeps what it held.
    IwStatus FromBrep(const IwBrep& brep);
    // A new B-rep in the context built from the record; null when the record is empty.
    IwBrep* MakeBrep(IwContext& context) const;

private:
    std::vector<std::uint8_t> m_stored;
};
