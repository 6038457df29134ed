/*
 * Turns a B-rep or a single curve into a flat byte record and builds it again from such bytes.
 * Writer and Reader are mirror images: a field written by a Writer method is taken back in the
 * same order by the Reader method of the same name, so a change to one needs the same change to
 * the other. Elements refer to one another by position in tables, and each table is stored before
 * the elements that point into it. Reader marks its input stream as failed at bad data, its loops
 * stop on that mark, and the entry points at the end then return null.
 */
#include "platform/kernel/IwBrepIO.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBinaryStream.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctBinaryCheck.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BinTools_Curve2dSet.hxx>
#include <BinTools_CurveSet.hxx>
#include <BinTools_OStream.hxx>
#include <BinTools_SurfaceSet.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>

#include <cmath>
#include <map>
#include <new>
#include <sstream>

namespace
{
constexpr std::uint32_t c_Magic = 0x4E524B51; // "QKRN"
// Version 2 added the tolerances of edges and faces; version 1 is still read.
constexpr std::uint16_t c_Version = 2;
// Header accepts versions from this one up to c_Version. Reader::Tolerance is where the two
// versions are read differently.
constexpr std::uint16_t c_FirstVersion = 1;
// The kind byte follows the version in the header, so a curve record given to IwReadBrep is
// refused before any of its body is read.
constexpr std::uint8_t c_KindBrep = 1;
constexpr std::uint8_t c_KindCurve = 2;

// These values are stored in the record as one byte, so their order is part of the format.
// Reader::Curve takes Line as the highest valid value: a new class goes after it, and that test
// has to move with it.
enum class CurveClass : std::uint8_t
{
    Curve,
    BSpline,
    Line
};

// Stored as one byte, like CurveClass, with Plane as the highest value that Reader::Surface
// accepts. The value also decides what follows it: a frame and a size for Plane, a block of OCCT
// bytes for the other two.
enum class SurfaceClass : std::uint8_t
{
    Surface,
    BSpline,
    Plane
};

// OCCT evaluates periodic geometry after moving the parameter into its first
// period one period at a time: a parameter many periods away, or a period too
// short for any model, would take for ever.
constexpr double c_MaxPeriodsAway = 1000;

// A stored interval must be finite, longer than OCCT's parameter confusion and
// inside the curve's own parameters, or on a periodic curve at most
// c_MaxPeriodsAway periods beyond them: the curve is trimmed to it whenever its
// B-spline form is needed.
template <class OcctCurve>
bool IntervalFits(const OcctCurve& curve, const IwExtent1d& interval)
{
    // PConfusion is 1e-9. On a non-periodic curve with parameters 0 to 1, an interval ending at 1
    // + 5e-10 still fits, while one ending at 1.001 does not.
    const double tolerance = Precision::PConfusion();
    if (!std::isfinite(interval.min) || !std::isfinite(interval.max) || interval.max - interval.min <= tolerance)
        return false;
    // How far the interval may pass either end of the curve's parameters: the bare tolerance, or
    // 1000 periods on a periodic curve. For a circle of period 2π that is about 6283 on each side.
    double reach = tolerance;
    if (curve->IsPeriodic())
    {
        const double period = curve->Period();
        // Written as a negated comparison so that a NaN period is refused along with a zero or
        // tiny one.
        if (!(period > tolerance))
            return false;
        reach = c_MaxPeriodsAway * period;
    }
    return interval.min >= curve->FirstParameter() - reach && interval.max <= curve->LastParameter() + reach;
}

// An edge's interval is where OCCT evaluates and reparametrises its curve: it
// must fit the curve as a stored interval does. An edge without a curve in
// space still needs a finite, ordered one (a NaN end made making the edge's
// parameter-plane curves agree with it run for minutes).
bool EdgeIntervalFits(const IwCurve* curve, const IwExtent1d& interval)
{
    // A curve that has only a parameter-plane form counts as having no curve in space and gets the
    // weaker test below.
    if (curve && !OcctGeometry(*curve).curve3d.IsNull())
        return IntervalFits(OcctGeometry(*curve).curve3d, interval);
    // Equal ends pass here, unlike in IntervalFits, since there is no curve in space to trim to
    // the interval.
    return std::isfinite(interval.min) && std::isfinite(interval.max) && interval.min <= interval.max;
}

// ---------------------------------------------------------------------------
// Writing

// OCCT normalises directions and axes as it reads them, which can move a unit
// vector by its last bit. What is stored is the geometry as reading gives it
// back, so that geometry that was read is written again to the same bytes.
// The streams are kept for the thread's next geometry: making a string stream costs more than writing a line
// into it, and a B-rep writes two of them and reads one for each of its curves and surfaces.
template <class Geometry, class WriteFunction, class ReadFunction>
std::string StableGeometryBytes(const Geometry& geometry, WriteFunction write, ReadFunction read)
{
    // Both streams outlive the call, one pair per thread, so contents and error flags left by one
    // geometry have to be removed before the next one uses them.
    thread_local std::ostringstream written;
    thread_local std::istringstream blob;
    // Each use empties them again, so that they hold no large geometry's bytes between uses.
    const auto bytesOf = [&write](const Geometry& g)
    {
        // Empty also after a write that threw.
        written.str(std::string());
        // Setting the string does not reset the stream's error flags: a write that failed would
        // otherwise make the writes after it do nothing.
        written.clear();
        BinTools_OStream stream(written);
        write(g, stream);
        std::string bytes = written.str();
        written.str(std::string());
        return bytes;
    };
    // This first write lies outside the try block, so an OCCT failure here reaches the caller. The
    // later steps only refine the result, and a failure in them falls back to these bytes.
    std::string bytes = bytesOf(geometry);
    try
    {
        // The previous read may have left the end-of-file or fail flag set, and with either one
        // set this read would fail at once.
        blob.clear();
        blob.str(bytes);
        Geometry reread;
        read(blob, reread);
        // Checked before the blob is emptied. Only a geometry that was read back whole is written
        // a second time; otherwise the bytes of the first write are returned.
        const bool good = blob && !reread.IsNull();
        blob.str(std::string());
        if (good)
            return bytesOf(reread);
    }
    catch (const Standard_Failure&)
    {
        blob.str(std::string());
    }
    return bytes;
}

// Appends to a byte vector that the caller owns and must keep alive as long as the writer. Header
// comes first, then one Brep or one Curve as the body.
class Writer
{
public:
    explicit Writer(std::vector<std::uint8_t>& bytes) : m_out(bytes) {}

    void Header(std::uint8_t kind)
    {
        m_out.Put(c_Magic);
        m_out.Put(c_Version);
        m_out.Put(kind);
    }

    // Works in two passes because the count is stored ahead of the attributes and must cover only
    // those that are written. With three attributes of which one has no registered factory, the
    // count is 2 and that one is left out.
    void Attributes(const IwAObject& object)
    {
        IwTArray<IwAttribute*> all, stored;
        object.GetAttributes(all);
        for (IwAttribute* attribute : all)
        {
            if (IwFindAttributeFactory(attribute->GetAttributeID()))
                stored.Add(attribute);
        }
        m_out.Put<std::uint32_t>(static_cast<std::uint32_t>(stored.GetSize()));
        for (IwAttribute* attribute : stored)
        {
            IwAttributeElements elements;
            attribute->GetElements(elements);
            m_out.Put<std::uint64_t>(attribute->GetAttributeID());
            m_out.Put<std::int64_t>(attribute->GetBehaviour());
            // The three element arrays go out as raw memory with their sizes in bytes, so two
            // longs make a block of 16 bytes. ReadAttributes divides by the element size to get
            // the counts back.
            m_out.PutBytes(elements.longs.data(), elements.longs.size() * sizeof(std::int64_t));
            m_out.PutBytes(elements.doubles.data(), elements.doubles.size() * sizeof(double));
            m_out.PutBytes(elements.characters.data(), elements.characters.size());
        }
    }

    // Used both for the curves in the B-rep's table and for the parameter-plane curves stored
    // inside loops. The order is class, dimension, interval, geometry bytes, attributes.
    void Curve(const IwCurve& curve)
    {
        const IwCurveGeometry& geometry = OcctGeometry(curve);
        const CurveClass type = curve.IsKindOf(IW_TYPE_LINE)             ? CurveClass::Line
                                : curve.IsKindOf(IW_TYPE_BSPLINE_CURVE) ? CurveClass::BSpline
                                                                         : CurveClass::Curve;
        m_out.Put(type);
        // Dimension 0 marks an empty curve. For 2 and 3 the number tells the reader which of
        // OCCT's two curve readers the bytes belong to.
        m_out.Put<std::uint8_t>(curve.IsEmpty() ? 0 : static_cast<std::uint8_t>(curve.GetDim()));
        m_out.Put(geometry.interval.min);
        m_out.Put(geometry.interval.max);
        // Stays empty when the curve has neither form; an empty block is still written, so that
        // the fields after it keep their place.
        std::string bytes;
        if (!geometry.curve3d.IsNull())
            bytes = StableGeometryBytes(
                geometry.curve3d, [](const auto& c, BinTools_OStream& out) { BinTools_CurveSet::WriteCurve(c, out); },
                [](std::istream& in, auto& c) { BinTools_CurveSet::ReadCurve(in, c); });
        else if (!geometry.curve2d.IsNull())
            bytes = StableGeometryBytes(
                geometry.curve2d,
                [](const auto& c, BinTools_OStream& out) { BinTools_Curve2dSet::WriteCurve2d(c, out); },
                [](std::istream& in, auto& c) { BinTools_Curve2dSet::ReadCurve2d(in, c); });
        m_out.PutBytes(bytes.data(), bytes.size());
        Attributes(curve);
    }

    // The domain comes before the class byte here, whereas Curve puts its class first.
    // Reader::Surface relies on this order.
    void Surface(const IwSurface& surface)
    {
        const IwSurfaceGeometry& geometry = OcctGeometry(surface);
        const IwExtent2d& domain = geometry.domain;
        for (double value : {domain.u.min, domain.u.max, domain.v.min, domain.v.max})
            m_out.Put(value);
        if (surface.IsKindOf(IW_TYPE_PLANE))
        {
            // A plane is remade from its frame and size, exactly as it was made.
            const auto& plane = static_cast<const IwPlane&>(surface);
            IwAxis2Placement frame;
            plane.GetCanonical(frame);
            m_out.Put(SurfaceClass::Plane);
            // Origin, x axis and y axis, in the order in which Reader::Surface hands them to
            // SetCanonical.
            for (const IwVector3d& v : {frame.GetOrigin(), frame.GetXAxis(), frame.GetYAxis()})
            {
                m_out.Put(v.x);
                m_out.Put(v.y);
                m_out.Put(v.z);
            }
            m_out.Put(plane.GetSize().x);
            m_out.Put(plane.GetSize().y);
        }
        else
        {
            m_out.Put(surface.IsKindOf(IW_TYPE_BSPLINE_SURFACE) ? SurfaceClass::BSpline : SurfaceClass::Surface);
            const std::string bytes = StableGeometryBytes(
                geometry.surface,
                [](const auto& g, BinTools_OStream& out) { BinTools_SurfaceSet::WriteSurface(g, out); },
                [](std::istream& in, auto& g) { BinTools_SurfaceSet::ReadSurface(in, g); });
            m_out.PutBytes(bytes.data(), bytes.size());
        }
        Attributes(surface);
    }

    // The order of the tables follows their references: regions with shells, vertices, curves and
    // surfaces first, then edges, then faces with their loops, and last the composite groups of
    // faces. Reading can therefore resolve each index against elements that already exist.
    void Brep(const IwBrep& brep)
    {
        m_out.Put(brep.GetTolerance());
        Attributes(brep);

        IwTArray<IwRegion*> regions;
        brep.GetRegions(regions);
        // Shells are numbered in one run across all regions, not afresh in each. If region 0 has
        // one shell and region 1 has two, their numbers are 0, 1 and 2, which is also their order
        // in the reader's vector.
        std::map<const IwShell*, std::uint32_t> shells;
        m_out.Put<std::uint32_t>(static_cast<std::uint32_t>(regions.GetSize()));
        for (IwRegion* region : regions)
        {
            m_out.Put<std::uint8_t>(region->IsVoidRegion() ? 1 : 0);
            Attributes(*region);
            IwTArray<IwShell*> regionShells;
            region->GetShells(regionShells);
            m_out.Put<std::uint32_t>(static_cast<std::uint32_t>(regionShells.GetSize()));
            for (IwShell* shell : regionShells)
            {
                shells.emplace(shell, static_cast<std::uint32_t>(shells.size()));
                Attributes(*shell);
            }
        }

        IwTArray<IwVertex*> vertices;
        brep.GetVertices(vertices);
        const auto vertexIndex = Index(vertices);
        m_out.Put<std::uint32_t>(static_cast<std::uint32_t>(vertices.GetSize()));
        for (IwVertex* vertex : vertices)
        {
            m_out.Put(vertex->GetPoint().x);
            m_out.Put(vertex->GetPoint().y);
            m_out.Put(vertex->GetPoint().z);
            m_out.Put(vertex->GetTolerance());
            Attributes(*vertex);
        }

        // Curves are stored once in a table and edges name them by index, so a curve shared by
        // several edges is still shared after reading.
        IwTArray<IwCurve*> curves;
        brep.GetCurves(curves);
        const auto curveIndex = Index(curves);
        m_out.Put<std::uint32_t>(static_cast<std::uint32_t>(curves.GetSize()));
        for (IwCurve* curve : curves)
            Curve(*curve);

        IwTArray<IwSurface*> surfaces;
        brep.GetSurfaces(surfaces);
        const auto surfaceIndex = Index(surfaces);
        m_out.Put<std::uint32_t>(static_cast<std::uint32_t>(surfaces.GetSize()));
        for (IwSurface* surface : surfaces)
            Surface(*surface);

        IwTArray<IwEdge*> edges;
        brep.GetEdges(edges);
        const auto edgeIndex = Index(edges);
        m_out.Put<std::uint32_t>(static_cast<std::uint32_t>(edges.GetSize()));
        for (IwEdge* edge : edges)
        {
            // -1 stands for no curve, as it does for a missing start or end vertex below. The at()
            // lookups throw std::out_of_range for an element that the B-rep's own lists do not
            // hold.
            m_out.Put<std::int32_t>(edge->GetCurve() ? curveIndex.at(edge->GetCurve()) : -1);
            // Records whether this edge is the curve's owner. The reader needs it because the
            // index alone cannot tell an owned curve from one that is merely used.
            m_out.Put<std::uint8_t>(edge->GetCurve() && edge->GetCurve()->GetOwner() == edge ? 1 : 0);
            m_out.Put(edge->GetInterval().min);
            m_out.Put(edge->GetInterval().max);
            // Part of the record since version 2. The reader expects it between the interval and
            // the vertex indices.
            m_out.Put(edge->GetTolerance());
            m_out.Put<std::int32_t>(edge->GetStartVertex() ? vertexIndex.at(edge->GetStartVertex()) : -1);
            m_out.Put<std::int32_t>(edge->GetEndVertex() ? vertexIndex.at(edge->GetEndVertex()) : -1);
            Attributes(*edge);
        }

        IwTArray<IwFace*> faces;
        brep.GetFaces(faces);
        const auto faceIndex = Index(faces);
        m_out.Put<std::uint32_t>(static_cast<std::uint32_t>(faces.GetSize()));
        for (IwFace* face : faces)
        {
            m_out.Put<std::uint32_t>(surfaceIndex.at(face->GetSurface()));
            // A face has a use on each of its two sides, and each use belongs to a shell. Both
            // shell numbers are stored, same side first, even when they are equal.
            m_out.Put<std::uint32_t>(shells.at(face->GetFaceuse(IW_OT_SAME)->GetShell()));
            m_out.Put<std::uint32_t>(shells.at(face->GetFaceuse(IW_OT_OPPOSITE)->GetShell()));
            m_out.Put(face->GetTolerance());
            Attributes(*face);
            IwTArray<IwLoop*> loops;
            face->GetLoops(loops);
            m_out.Put<std::uint32_t>(static_cast<std::uint32_t>(loops.GetSize()));
            for (IwLoop* loop : loops)
            {
                Attributes(*loop);
                IwTArray<IwEdgeuse*> uses;
                // Only the edge uses of the loop's same-side use are stored. They are what the
                // reader hands to CreateLoop, with their order and orientations.
                loop->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
                m_out.Put<std::uint32_t>(static_cast<std::uint32_t>(uses.GetSize()));
                for (IwEdgeuse* use : uses)
                {
                    m_out.Put<std::uint32_t>(edgeIndex.at(use->GetEdge()));
                    m_out.Put<std::uint8_t>(static_cast<std::uint8_t>(use->GetOrientation()));
                    // Parameter-plane curves are written in place behind a presence byte, not
                    // through the curve table, because each one is handed to a single edge use.
                    IwCurve* uv = use->GetParameterSpaceCurve();
                    m_out.Put<std::uint8_t>(uv ? 1 : 0);
                    if (uv)
                        Curve(*uv);
                }
            }
        }

        IwTArray<IwCFace*> cfaces;
        brep.GetCFaces(cfaces);
        // Each group stores its attributes, then its faces as indices into the face table. The
        // order of the faces matters, since the reader creates the group from the first two and
        // adds the others one by one.
        m_out.Put<std::uint32_t>(static_cast<std::uint32_t>(cfaces.GetSize()));
        for (IwCFace* cface : cfaces)
        {
            Attributes(*cface);
            IwTArray<IwFace*> members;
            cface->GetFaces(members);
            m_out.Put<std::uint32_t>(static_cast<std::uint32_t>(members.GetSize()));
            for (IwFace* member : members)
                m_out.Put<std::uint32_t>(faceIndex.at(member));
        }
    }

private:
    // Gives each item its position in the list. The number is the map's size before the insertion,
    // so it equals the position only while the list holds no item twice.
    template <class T>
    static std::map<const T*, std::int32_t> Index(const IwTArray<T*>& items)
    {
        std::map<const T*, std::int32_t> index;
        for (T* item : items)
            index.emplace(item, static_cast<std::int32_t>(index.size()));
        return index;
    }

    IwBinaryWriter m_out;
};

// ---------------------------------------------------------------------------
// Reading

class Reader
{
public:
    // The bytes are read through m_in, whose state carries errors from step to step: a method that
    // finds bad data calls Fail, and callers test Ok before they use what they read.
    Reader(IwContext& context, const std::uint8_t* data, std::size_t size) : m_context(context), m_in(data, size) {}

    // Has to run before Brep, because it sets the version on which Tolerance depends. The kind
    // byte is read only if the version lies in the accepted range.
    bool Header(std::uint8_t kind)
    {
        if (m_in.Get<std::uint32_t>() != c_Magic)
            return false;
        m_version = m_in.Get<std::uint16_t>();
        return m_version >= c_FirstVersion && m_version <= c_Version && m_in.Get<std::uint8_t>() == kind && m_in.Ok();
    }

    // Bytes left over after the body make the record invalid, just as missing ones do.
    bool Done() const { return m_in.Ok() && m_in.AtEnd(); }

    void Attributes(IwAObject& object)
    {
        for (IwAttribute* attribute : ReadAttributes())
            object.AddAttribute(attribute);
    }

    // Attributes whose id is not registered here are skipped.
    std::vector<IwAttribute*> ReadAttributes()
    {
        // The returned pointers are raw, and the caller has to give each one an owner. Attributes
        // passes them to an object at once; Loop and CFace hold them in unique_ptr until their
        // element exists.
        std::vector<IwAttribute*> attributes;
        const std::size_t count = m_in.GetCount(36);
        for (std::size_t i = 0; i < count && m_in.Ok(); ++i)
        {
            const auto id = m_in.Get<std::uint64_t>();
            const auto behaviour = m_in.Get<std::int64_t>();
            IwAttributeElements elements;
            const std::string longs = m_in.GetBytes();
            const std::string doubles = m_in.GetBytes();
            const std::string characters = m_in.GetBytes();
            // A block must hold whole elements: 16 bytes give two longs, while 12 leave a
            // remainder of 4 and fail the read.
            if (!m_in.Ok() || longs.size() % sizeof(std::int64_t) || doubles.size() % sizeof(double))
            {
                m_in.Fail();
                break;
            }
            elements.longs.resize(longs.size() / sizeof(std::int64_t));
            // An empty vector may give a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (!longs.empty())
                std::memcpy(elements.longs.data(), longs.data(), longs.size());
            elements.doubles.resize(doubles.size() / sizeof(double));
            if (!doubles.empty())
                std::memcpy(elements.doubles.data(), doubles.data(), doubles.size());
            elements.characters.assign(characters.begin(), characters.end());
            // The lookup comes after all fields of the attribute have been read, so skipping an
            // unknown id leaves the stream at the start of the next attribute.
            if (IwAttributeFactory factory = IwFindAttributeFactory(id))
            {
                if (IwAttribute* attribute = factory(m_context, static_cast<long>(behaviour), elements))
                    attributes.push_back(attribute);
            }
        }
        return attributes;
    }

    // Checks in three stages: the plain fields and the raw bytes before OCCT parses them, then the
    // parsed curve and its interval, and last the B-spline form. A failure at any stage marks the
    // stream as failed and returns null.
    std::unique_ptr<IwCurve> Curve()
    {
        const auto type = m_in.Get<CurveClass>();
        const auto dimension = m_in.Get<std::uint8_t>();
        IwCurveGeometry geometry;
        geometry.interval.min = m_in.Get<double>();
        geometry.interval.max = m_in.Get<double>();
        const std::string bytes = m_in.GetBytes();
        std::istringstream blob(bytes);
        // The class is checked here, so the switch below meets only the three known values.
        // Dimension 0 skips the test of the bytes, since an empty curve has no geometry to parse.
        if (!m_in.Ok() || type > CurveClass::Line || dimension == 1 || dimension > 3 ||
            (dimension != 0 && !BinaryCurveFits(bytes, dimension)))
        {
            m_in.Fail();
            return nullptr;
        }
        if (dimension == 3)
            BinTools_CurveSet::ReadCurve(blob, geometry.curve3d);
        else if (dimension == 2)
            BinTools_Curve2dSet::ReadCurve2d(blob, geometry.curve2d);
        // A non-empty curve needs one of the two forms after parsing. Its interval is tested
        // before the curve object is built, because the B-spline form asked for below trims the
        // curve to it.
        if (!blob || (dimension != 0 && geometry.curve3d.IsNull() && geometry.curve2d.IsNull()) ||
            (!geometry.curve3d.IsNull() && !IntervalFits(geometry.curve3d, geometry.interval)) ||
            (!geometry.curve2d.IsNull() && !IntervalFits(geometry.curve2d, geometry.interval)))
        {
            m_in.Fail();
            return nullptr;
        }
        std::unique_ptr<IwCurve> curve;
        switch (type)
        {
        case CurveClass::Line: curve = std::make_unique<IwLine>(m_context, std::move(geometry)); break;
        case CurveClass::BSpline: curve = std::make_unique<IwBSplineCurve>(m_context, std::move(geometry)); break;
        case CurveClass::Curve: curve = std::make_unique<IwCurve>(m_context, std::move(geometry)); break;
        }
        // Empty curves are exempt, as they have no geometry to convert.
        if (dimension != 0 && OcctGeometry(*curve).Nurbs().IsNull())
        {
            m_in.Fail();
            return nullptr;
        }
        Attributes(*curve);
        return curve;
    }

    std::unique_ptr<IwSurface> Surface()
    {
        IwExtent2d domain;
        domain.u.min = m_in.Get<double>();
        domain.u.max = m_in.Get<double>();
        domain.v.min = m_in.Get<double>();
        domain.v.max = m_in.Get<double>();
        const auto type = m_in.Get<SurfaceClass>();
        std::unique_ptr<IwSurface> surface;
        // A plane carries no OCCT bytes. It is rebuilt through IwPlane's constructor from the
        // frame, the size and the domain read above.
        if (type == SurfaceClass::Plane)
        {
            IwVector3d v[3];
            for (IwVector3d& vector : v)
            {
                vector.x = m_in.Get<double>();
                vector.y = m_in.Get<double>();
                vector.z = m_in.Get<double>();
            }
            IwPoint2d size;
            size.x = m_in.Get<double>();
            size.y = m_in.Get<double>();
            // The stream is already marked as failed here, so returning null is enough for the
            // caller to stop.
            if (!m_in.Ok())
                return nullptr;
            IwAxis2Placement frame;
            frame.SetCanonical(v[0], v[1], v[2]);
            surface = std::make_unique<IwPlane>(m_context, frame, size, domain);
        }
        else
        {
            const std::string bytes = m_in.GetBytes();
            std::istringstream blob(bytes);
            IwSurfaceGeometry geometry;
            geometry.domain = domain;
            // A class byte above Plane also ends up in this branch and is refused here, before
            // ReadSurface sees the bytes.
            if (!m_in.Ok() || type > SurfaceClass::Plane || !BinarySurfaceFits(bytes))
            {
                m_in.Fail();
                return nullptr;
            }
            BinTools_SurfaceSet::ReadSurface(blob, geometry.surface);
            if (!blob || geometry.surface.IsNull())
            {
                m_in.Fail();
                return nullptr;
            }
            if (type == SurfaceClass::BSpline)
                surface = std::make_unique<IwBSplineSurface>(m_context, std::move(geometry));
            else
                surface = std::make_unique<IwSurface>(m_context, std::move(geometry));
        }
        // Every operation on a face reaches its surface's B-spline form: a surface without one is damaged.
        if (OcctGeometry(*surface).Nurbs().IsNull())
        {
            m_in.Fail();
            return nullptr;
        }
        Attributes(*surface);
        return surface;
    }

    std::unique_ptr<IwBrep> Brep()
    {
        const double tolerance = m_in.Get<double>();
        // Reading goes on after this mark: the loops below test Ok, and the test at the end turns
        // the mark into a null result.
        if (!UsableTolerance(tolerance))
            m_in.Fail();
        auto brep = std::make_unique<IwBrep>(m_context, tolerance);
        Attributes(*brep);

        std::vector<IwShell*> shells;
        const std::size_t regionCount = m_in.GetCount(9);
        for (std::size_t r = 0; r < regionCount && m_in.Ok(); ++r)
        {
            const bool isVoid = m_in.Get<std::uint8_t>() != 0;
            // The first stored region is matched with the infinite region that the new B-rep
            // already has, so its void flag is read but not used. Later regions are created with
            // theirs. The writer's region list must therefore begin with the infinite region.
            IwRegion* region = r == 0 ? brep->GetInfiniteRegion() : brep->CreateRegion(isVoid);
            Attributes(*region);
            const std::size_t shellCount = m_in.GetCount(4);
            for (std::size_t s = 0; s < shellCount && m_in.Ok(); ++s)
            {
                shells.push_back(brep->CreateShell(*region));
                Attributes(*shells.back());
            }
        }
        // The infinite region is always expected in the record, so a count of zero means damaged
        // data.
        if (regionCount == 0)
            m_in.Fail();

        std::vector<IwVertex*> vertices;
        const std::size_t vertexCount = m_in.GetCount(36);
        for (std::size_t i = 0; i < vertexCount && m_in.Ok(); ++i)
        {
            IwPoint3d point;
            point.x = m_in.Get<double>();
            point.y = m_in.Get<double>();
            point.z = m_in.Get<double>();
            const double vertexTolerance = m_in.Get<double>();
            // Tested before the vertex is created, so that no infinite or NaN coordinate enters
            // the B-rep.
            if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z) ||
                !UsableTolerance(vertexTolerance))
            {
                m_in.Fail();
                break;
            }
            vertices.push_back(brep->CreateVertex(point, vertexTolerance));
            Attributes(*vertices.back());
        }

        // Geometry waits here until an element takes it over.
        std::vector<std::unique_ptr<IwCurve>> curves;
        const std::size_t curveCount = m_in.GetCount(30);
        for (std::size_t i = 0; i < curveCount && m_in.Ok(); ++i)
            curves.push_back(Curve());
        std::vector<std::unique_ptr<IwSurface>> surfaces;
        const std::size_t surfaceCount = m_in.GetCount(37);
        for (std::size_t i = 0; i < surfaceCount && m_in.Ok(); ++i)
            surfaces.push_back(Surface());
        // A second list of plain pointers is needed because releasing a unique_ptr empties it,
        // while a later edge may name the same curve again.
        std::vector<IwCurve*> curvePointers;
        for (auto& curve : curves)
            curvePointers.push_back(curve.get());

        std::vector<IwEdge*> edges;
        const std::size_t edgeCount = m_in.GetCount(33);
        for (std::size_t i = 0; i < edgeCount && m_in.Ok(); ++i)
        {
            const auto curve = m_in.Get<std::int32_t>();
            const bool ownedByEdge = m_in.Get<std::uint8_t>() != 0;
            IwExtent1d interval;
            interval.min = m_in.Get<double>();
            interval.max = m_in.Get<double>();
            const double edgeTolerance = Tolerance();
            const auto start = m_in.Get<std::int32_t>();
            const auto end = m_in.Get<std::int32_t>();
            // The order of these tests matters: the curve index must be known to be valid before
            // it is used to fetch the curve for the interval test.
            if (!m_in.Ok() || !Valid(curve, curves.size()) || !Valid(start, vertices.size()) ||
                !Valid(end, vertices.size()) || !EdgeIntervalFits(curve < 0 ? nullptr : curvePointers[curve], interval))
            {
                m_in.Fail();
                break;
            }
            IwCurve* edgeCurve = curve < 0 ? nullptr : curvePointers[curve];
            // The B-rep takes over the curve at its first use. For a second edge on the same curve
            // the entry is already empty and the release does nothing. Curves that no edge names
            // stay in the table and are freed with it.
            if (edgeCurve)
                curves[curve].release();
            // Noted before CreateEdge, which may make the new edge the curve's owner. If the curve
            // had no owner before and the record says this edge does not own it, the owner is
            // cleared again; an owner set by an earlier edge is left alone.
            const bool ownerFree = edgeCurve && !edgeCurve->GetOwner();
            edges.push_back(brep->CreateEdge(edgeCurve, interval, start < 0 ? nullptr : vertices[start],
                                             end < 0 ? nullptr : vertices[end]));
            if (ownerFree && !ownedByEdge)
                edgeCurve->SetOwner(nullptr);
            edges.back()->SetTolerance(edgeTolerance);
            Attributes(*edges.back());
        }

        std::vector<IwSurface*> surfacePointers;
        for (auto& surface : surfaces)
            surfacePointers.push_back(surface.get());
        std::vector<IwFace*> faces;
        const std::size_t faceCount = m_in.GetCount(16);
        for (std::size_t i = 0; i < faceCount && m_in.Ok(); ++i)
        {
            const auto surface = m_in.Get<std::uint32_t>();
            const auto same = m_in.Get<std::uint32_t>();
            const auto opposite = m_in.Get<std::uint32_t>();
            const double faceTolerance = Tolerance();
            // These indices are unsigned and have no value for "none": a face needs a surface and
            // a shell on both sides.
            if (!m_in.Ok() || surface >= surfaces.size() || same >= shells.size() || opposite >= shells.size())
            {
                m_in.Fail();
                break;
            }
            // Works as for curves: the first face takes the surface over, and later faces on it
            // use the pointer list.
            surfaces[surface].release();
            IwFace* face = brep->CreateFace(surfacePointers[surface], *shells[same], *shells[opposite]);
            face->SetTolerance(faceTolerance);
            faces.push_back(face);
            Attributes(*face);
            const std::size_t loopCount = m_in.GetCount(8);
            for (std::size_t l = 0; l < loopCount && m_in.Ok(); ++l)
                Loop(*brep, *face, edges);
        }

        const std::size_t cfaceCount = m_in.GetCount(12);
        for (std::size_t i = 0; i < cfaceCount && m_in.Ok(); ++i)
            CFace(*brep, faces);
        // The one place where failures of the loops above become a null result. The partly built
        // B-rep is destroyed with its unique_ptr.
        if (!m_in.Ok())
            return nullptr;
        return brep;
    }

private:
    // An element's tolerance: absent before version 2, where it is 0 (not set).
    double Tolerance()
    {
        // For version 1 nothing is consumed, since the field is not in the record; reading one
        // would shift every later field by 8 bytes.
        const double tolerance = m_version >= 2 ? m_in.Get<double>() : 0.0;
        if (!UsableTolerance(tolerance))
            m_in.Fail();
        return tolerance;
    }

    static bool UsableTolerance(double tolerance)
    {
        // A NaN fails the first comparison, and infinity fails the second.
        return tolerance >= 0 && std::isfinite(tolerance);
    }

    static bool Valid(std::int32_t index, std::size_t count)
    {
        // Accepts -1 for "none". The count is cast to a signed type because comparing -1 with an
        // unsigned size would turn it into a huge number and refuse it.
        return index >= -1 && index < static_cast<std::int64_t>(count);
    }

    // Collects all edge uses first and creates the loop in one call, so a bad use leaves no
    // half-made loop on the face. Until then the attributes and curves belong to local unique_ptrs
    // and are freed on an early return.
    void Loop(IwBrep& brep, IwFace& face, const std::vector<IwEdge*>& edges)
    {
        // The loop's attributes come first; they go on the loop once it exists.
        std::vector<std::unique_ptr<IwAttribute>> attributes;
        for (IwAttribute* attribute : ReadAttributes())
            attributes.emplace_back(attribute);
        std::vector<std::unique_ptr<IwCurve>> uvCurves;
        std::vector<IwLoopEdge> entries;
        const std::size_t useCount = m_in.GetCount(6);
        for (std::size_t i = 0; i < useCount && m_in.Ok(); ++i)
        {
            const auto edge = m_in.Get<std::uint32_t>();
            const auto orientation = m_in.Get<std::uint8_t>();
            const bool hasCurve = m_in.Get<std::uint8_t>() != 0;
            if (!m_in.Ok() || edge >= edges.size() || (orientation != IW_OT_SAME && orientation != IW_OT_OPPOSITE))
            {
                m_in.Fail();
                return;
            }
            // A null is stored for a use without a curve, so that back() on the next line refers
            // to this use and not to the one before.
            uvCurves.push_back(hasCurve ? Curve() : nullptr);
            entries.push_back({edges[edge], static_cast<IwOrientationType>(orientation), uvCurves.back().get()});
        }
        // Also catches a curve that failed to read in the last pass. A loop without edge uses is
        // refused.
        if (!m_in.Ok() || entries.empty())
        {
            m_in.Fail();
            return;
        }
        // From here on the raw pointers in the entries carry the curves into CreateLoop.
        for (auto& curve : uvCurves)
            curve.release();
        IwLoop* loop = brep.CreateLoop(face, entries);
        for (auto& attribute : attributes)
            loop->AddAttribute(attribute.release());
    }

    void CFace(IwBrep& brep, const std::vector<IwFace*>& faces)
    {
        std::vector<std::unique_ptr<IwAttribute>> attributes;
        for (IwAttribute* attribute : ReadAttributes())
            attributes.emplace_back(attribute);
        std::vector<IwFace*> members;
        const std::size_t memberCount = m_in.GetCount(4);
        for (std::size_t i = 0; i < memberCount && m_in.Ok(); ++i)
        {
            const auto face = m_in.Get<std::uint32_t>();
            if (face >= faces.size())
                m_in.Fail();
            else
                members.push_back(faces[face]);
        }
        // A group needs at least two faces, because CreateCFace takes a pair. Fewer members, or a
        // bad index above, leave cface null and fail the whole read.
        IwCFace* cface = m_in.Ok() && members.size() >= 2 ? brep.CreateCFace(*members[0], *members[1]) : nullptr;
        for (std::size_t i = 2; cface && i < members.size(); ++i)
        {
            // A face that cannot be added makes the record invalid; the group is not kept with the
            // faces it has so far.
            if (cface->AddFace(*members[i]) != IW_SUCCESS)
                cface = nullptr;
        }
        if (!cface)
        {
            m_in.Fail();
            return;
        }
        for (auto& attribute : attributes)
            cface->AddAttribute(attribute.release());
    }

    IwContext& m_context;
    IwBinaryReader m_in;
    // Set by Header. While it is still 0, Tolerance would treat the record as one without element
    // tolerances.
    std::uint16_t m_version = 0;
};

// Turns an OCCT failure or a lack of memory during reading into a null result. The callable must
// return a pointer, and the lambdas passed in spell out their return type because they return both
// nullptr and a typed pointer.
template <class F>
auto Guarded(F&& read) -> decltype(read())
{
    try
    {
        return read();
    }
    catch (const Standard_Failure&)
    {
        return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
}

// An empty vector means that the B-rep's links did not pass their check. A written record is never
// empty, since it has at least the header.
std::vector<std::uint8_t> IwWriteBrep(const IwBrep& brep)
{
    if (brep.CheckLinks() != IW_SUCCESS)
        return {};
    std::vector<std::uint8_t> bytes;
    Writer writer(bytes);
    writer.Header(c_KindBrep);
    writer.Brep(brep);
    return bytes;
}

// The caller owns the returned B-rep. Null covers a wrong header, damaged data, left-over bytes
// and the failures caught by Guarded.
IwBrep* IwReadBrep(IwContext& context, const std::uint8_t* data, std::size_t size)
{
    return Guarded([&]() -> IwBrep* {
        Reader reader(context, data, size);
        if (!reader.Header(c_KindBrep))
            return nullptr;
        std::unique_ptr<IwBrep> brep = reader.Brep();
        return brep && reader.Done() ? brep.release() : nullptr;
    });
}

// Writes the header and one curve, with the same layout as a curve inside a B-rep record.
std::vector<std::uint8_t> IwWriteCurve(const IwCurve& curve)
{
    std::vector<std::uint8_t> bytes;
    Writer writer(bytes);
    writer.Header(c_KindCurve);
    writer.Curve(curve);
    return bytes;
}

// The caller owns the returned curve. It may be an empty one, since a record with dimension 0 is
// valid.
IwCurve* IwReadCurve(IwContext& context, const std::uint8_t* data, std::size_t size)
{
    return Guarded([&]() -> IwCurve* {
        Reader reader(context, data, size);
        if (!reader.Header(c_KindCurve))
            return nullptr;
        std::unique_ptr<IwCurve> curve = reader.Curve();
        return curve && reader.Done() ? curve.release() : nullptr;
    });
}
