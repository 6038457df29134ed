#pragma once

// A B-rep's storage record: what the B-rep's stored form holds (topology,
// exact geometry, attributes with a registered factory; see IwBrepIO.h), kept
// apart from any B-rep so that it can outlive the B-rep it was taken from and
// give an equal B-rep back later.
//
// The record, and a curve's stored form, also travel through a host's database
// stream (IwDatabaseIO): the stored form's byte count as one unsigned long,
// then its bytes as characters.  Only format 40 is known.  A record longer
// than an unsigned long can count is refused on writing.

#include "platform/kernel/IwObject.h"

#include <cstdint>
#include <vector>

class IwBrep;
class IwCurve;
class IwDatabaseIO;

constexpr long IW_DB_FORMAT = 40;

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

    IwStatus WriteToDB(long format, IwDatabaseIO& io) const;
    // A new record in the context, or a failure status when the stream fails or
    // ends first; the stored form is checked only when a B-rep is made from it.
    static IwStatus ReadFromDB(IwContext& context, long format, IwBrepData*& data, IwDatabaseIO& io);

    static IwStatus WriteCurveToDB(const IwCurve& curve, long format, IwDatabaseIO& io);
    // A new curve in the context; a failure status and no curve when the stream
    // fails or its bytes are not a stored curve.
    static IwStatus ReadCurveFromDB(IwContext& context, long format, IwCurve*& curve, IwDatabaseIO& io);

private:
    std::vector<std::uint8_t> m_stored;
};
