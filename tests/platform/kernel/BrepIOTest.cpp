/*
 * Checks that B-reps and curves written to bytes read back unchanged, and that damaged records are
 * refused with null. Most tests start from the same pierced box, write it, read it back, and
 * compare by writing the copy again, since equal bytes cover whatever the record holds. The
 * refusal tests copy a good record, overwrite a few bytes at a computed or searched offset and
 * expect no object. One test sends the data through an in-memory database stream instead. Tests
 * that read attributes back need the Tag factory, which registers itself at static initialisation.
 */
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepData.h"
#include "platform/kernel/IwBrepIO.h"
#include "platform/kernel/IwDatabaseIO.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwMerge.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/IwSurface.h"

#include "TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

namespace
{
// An attribute the kernel stores: a number.
constexpr std::uint64_t c_TagID = 20001;
class Tag : public IwAttribute
{
public:
    Tag(IwContext& context, std::int64_t value) : IwAttribute(context, c_TagID), m_value(value) {}
    // The value goes out as the one and only long. The factory below accepts exactly that shape,
    // so the two must change together.
    void GetElements(IwAttributeElements& elements) const override { elements.longs = {m_value}; }
    std::int64_t m_value;
};

// The bool exists to run the lambda during static initialisation, so the factory is known before a
// test reads a record holding a Tag.
const bool s_tagRegistered = [] {
    IwRegisterAttributeFactory(c_TagID, [](IwContext& context, long, const IwAttributeElements& e) -> IwAttribute* {
        // The count is tested before e.longs[0] is touched, so an empty list gives null instead of
        // a read past its end.
        return e.longs.size() == 1 ? new Tag(context, e.longs[0]) : nullptr;
    });
    return true;
}();

// A box with a cylindrical hole: planes, a cylinder, seam edges, inner loops.
std::unique_ptr<IwBrep> PiercedBox()
{
    IwBrep box(Context(), 0.001), tool(Context(), 0.001);
    IwPrimitiveCreation(box.GetInfiniteRegion()).CreateBox(10, 10, 10, IwAxis2Placement());
    // Equal radii of 2 make the cone a cylinder. The frame's x and y axes give a z axis of (0, 0,
    // 1), so from z = -5 a height of 20 reaches z = 15, more than the box's 10, and the hole goes
    // right through.
    IwPrimitiveCreation(tool.GetInfiniteRegion())
        .CreateCone(20, 2, 2, 0, 360, IwAxis2Placement({5, 5, -5}, {1, 0, 0}, {0, 1, 0}));
    IwBrep* result = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. After a failed merge the result may still be null.
    EXPECT_EQ(IwMerge(Context(), &box, &tool, 0.001, 0.35).ManifoldBoolean(2, result), IW_SUCCESS);
    // The caller owns the result; box and tool are destroyed on return.
    return std::unique_ptr<IwBrep>(result);
}

// A file that can't be opened gives an empty vector rather than an error, so callers assert that
// the bytes are not empty before using them.
std::vector<std::uint8_t> TestFile(const std::string& name)
{
    // Binary mode keeps the platform from translating line endings inside the record.
    std::ifstream file(std::string(QOR_TESTDATA_DIR) + "/kernel/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// T is deduced from the getter's array type: passing &IwBrep::GetFaces makes it IwFace. One helper
// thus counts faces, edges and vertices.
template <class T>
std::size_t CountOf(const IwBrep& brep, void (IwBrep::*get)(IwTArray<T*>&) const)
{
    IwTArray<T*> items;
    (brep.*get)(items);
    return items.GetSize();
}
}

TEST(BrepIO, BrepRoundTripsExactly)
{
    auto brep = PiercedBox();
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    // The values 0, 7, 14 and so on differ from face to face, so an attribute that came back on
    // the wrong face would show.
    for (std::size_t i = 0; i < faces.GetSize(); ++i)
        faces[i]->AddAttribute(new Tag(Context(), static_cast<std::int64_t>(i) * 7));

    const std::vector<std::uint8_t> bytes = IwWriteBrep(*brep);
    std::unique_ptr<IwBrep> back(IwReadBrep(Context(), bytes.data(), bytes.size()));
    ASSERT_NE(back, nullptr);
    // Writing the copy gives the same bytes: structure, geometry and attributes came back unchanged.
    EXPECT_EQ(IwWriteBrep(*back), bytes);
    // Equal bytes alone would also result if writing dropped something both times, so the counts
    // are compared with the original B-rep as well.
    EXPECT_EQ(CountOf(*back, &IwBrep::GetFaces), faces.GetSize());
    EXPECT_EQ(CountOf(*back, &IwBrep::GetEdges), CountOf(*brep, &IwBrep::GetEdges));
    EXPECT_EQ(CountOf(*back, &IwBrep::GetVertices), CountOf(*brep, &IwBrep::GetVertices));
    EXPECT_TRUE(back->IsManifoldSolid());
    IwTArray<IwFace*> backFaces;
    back->GetFaces(backFaces);
    // Matching by index relies on the copy listing its faces in the same order as the original.
    for (std::size_t i = 0; i < backFaces.GetSize(); ++i)
    {
        // The cast is valid because c_TagID is registered for Tag alone.
        auto* tag = static_cast<Tag*>(backFaces[i]->FindAttribute(c_TagID));
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->m_value, static_cast<std::int64_t>(i) * 7);
    }
}

TEST(BrepIO, EdgeAndFaceTolerancesAreStored)
{
    auto brep = PiercedBox();
    IwTArray<IwEdge*> edges;
    IwTArray<IwFace*> faces;
    brep->GetEdges(edges);
    brep->GetFaces(faces);
    // 0.05 and 0.02 differ from each other and from the 0.001 the box was built with, so neither a
    // default nor a mix-up of edge and face can pass for the stored value.
    edges[2]->SetTolerance(0.05, 0);
    faces[1]->SetTolerance(0.02, 0);
    const std::vector<std::uint8_t> bytes = IwWriteBrep(*brep);
    std::unique_ptr<IwBrep> back(IwReadBrep(Context(), bytes.data(), bytes.size()));
    ASSERT_NE(back, nullptr);
    IwTArray<IwEdge*> backEdges;
    IwTArray<IwFace*> backFaces;
    back->GetEdges(backEdges);
    back->GetFaces(backFaces);
    // Compared without a margin: a double stored as its bytes must come back exactly. The same
    // index finds the same edge because order is kept.
    EXPECT_EQ(backEdges[2]->GetTolerance(), 0.05);
    EXPECT_EQ(backFaces[1]->GetTolerance(), 0.02);
    // An edge whose tolerance was not set here must keep its own, which shows that 0.05 stayed
    // with edge 2.
    EXPECT_EQ(backEdges[0]->GetTolerance(), edges[0]->GetTolerance());
}

TEST(BrepIO, FirstVersionIsStillRead)
{
    // Written before edges and faces kept tolerances: they read as unset.
    const std::vector<std::uint8_t> bytes = TestFile("pierced-box-v1.qkrn");
    ASSERT_FALSE(bytes.empty());
    std::unique_ptr<IwBrep> old(IwReadBrep(Context(), bytes.data(), bytes.size()));
    ASSERT_NE(old, nullptr);
    // A freshly built box supplies the expected counts, so the stored file has to describe the
    // same solid that PiercedBox makes.
    auto brep = PiercedBox();
    EXPECT_EQ(CountOf(*old, &IwBrep::GetFaces), CountOf(*brep, &IwBrep::GetFaces));
    EXPECT_EQ(CountOf(*old, &IwBrep::GetEdges), CountOf(*brep, &IwBrep::GetEdges));
    EXPECT_TRUE(old->IsManifoldSolid());
    IwTArray<IwEdge*> edges;
    old->GetEdges(edges);
    // all_of is true for an empty array, so it is the edge count above that shows there are edges
    // to look at.
    EXPECT_TRUE(std::all_of(edges.begin(), edges.end(), [](IwEdge* edge) { return edge->GetTolerance() == 0; }));
    IwExtent3d box;
    EXPECT_EQ(old->CalcBoundingBox(box), IW_SUCCESS);
}

TEST(BrepIO, MalformedDataGivesNull)
{
    auto brep = PiercedBox();
    std::vector<std::uint8_t> bytes = IwWriteBrep(*brep);
    // Sizes run 0, 13, 26 and stay below the full length, so each record is cut short. As 13
    // shares no factor with 8, the cuts fall at varying places inside the eight-byte numbers.
    for (std::size_t size = 0; size < bytes.size(); size += 13)
        EXPECT_EQ(IwReadBrep(Context(), bytes.data(), size), nullptr) << size;

    std::vector<std::uint8_t> newer = bytes;
    // Byte 4 is the first byte of the version, right after the four bytes of magic.
    newer[4] = 99; // an unknown version
    EXPECT_EQ(IwReadBrep(Context(), newer.data(), newer.size()), nullptr);
    std::vector<std::uint8_t> longer = bytes;
    // One byte too many is refused too: a record has to end exactly where its data ends.
    longer.push_back(0);
    EXPECT_EQ(IwReadBrep(Context(), longer.data(), longer.size()), nullptr);
    // A curve whose pole count is far beyond the bytes that hold it.
    const std::vector<std::uint8_t> huge = TestFile("huge-pole-count.qkrn");
    // Without this a missing file would pass the next check, since empty data also reads as null.
    ASSERT_FALSE(huge.empty());
    EXPECT_EQ(IwReadBrep(Context(), huge.data(), huge.size()), nullptr);
    // A curve record is not a B-rep.
    IwLine* line = nullptr;
    IwLine::CreateLineSegment(Context(), 3, {0, 0, 0}, {1, 0, 0}, line);
    const std::vector<std::uint8_t> curve = IwWriteCurve(*line);
    EXPECT_EQ(IwReadBrep(Context(), curve.data(), curve.size()), nullptr);
    delete line;
}

TEST(BrepIO, CurvesRoundTripExactly)
{
    IwBSplineCurve* spline = nullptr;
    // Nine knots fit five poles at degree 3, as 5 + 3 + 1 = 9. The unequal weights make the curve
    // rational, so weights have to survive the trip as well.
    ASSERT_EQ(IwBSplineCurve::CreateFromData(Context(), 3, 3, {0, 0, 0, 0, 0.3, 1, 1, 1, 1},
                                             {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0.5, 0}, {4, 0, 0}},
                                             {1, 0.5, 2, 1, 1}, spline),
              IW_SUCCESS);
    IwBSplineCurve* arc = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateArc(Context(), 3, IwAxis2Placement(), 2, 10, 200, arc), IW_SUCCESS);
    // The casts give both entries one type, which the braced list needs for its element type to be
    // deduced.
    for (IwCurve* curve : {static_cast<IwCurve*>(spline), static_cast<IwCurve*>(arc)})
    {
        curve->AddAttribute(new Tag(Context(), 42));
        const std::vector<std::uint8_t> bytes = IwWriteCurve(*curve);
        std::unique_ptr<IwCurve> back(IwReadCurve(Context(), bytes.data(), bytes.size()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(IwWriteCurve(*back), bytes);
        EXPECT_EQ(back->GetType(), curve->GetType());
        EXPECT_EQ(back->GetNaturalInterval(), curve->GetNaturalInterval());
        IwPoint3d a, b;
        // With knots from 0 to 1 the spline is evaluated at 0.37, just past the inner knot 0.3, so
        // a lost knot would move the point. Both curves use the original's parameter and must
        // agree exactly.
        curve->EvaluatePoint(0.37 * curve->GetNaturalInterval().max, a);
        back->EvaluatePoint(0.37 * curve->GetNaturalInterval().max, b);
        EXPECT_EQ(a, b);
        EXPECT_EQ(static_cast<Tag*>(back->FindAttribute(c_TagID))->m_value, 42);
        delete curve;
    }
}

namespace
{
// A database stream over a byte vector, as a host keeps one.
class MemoryIO : public IwDatabaseIO
{
public:
    std::vector<std::uint8_t> bytes;
    // The read cursor. Writing appends at the end and leaves it alone, so data can be written and
    // then read without a rewind. It stays at or below bytes.size().
    std::size_t position = 0;

    IwStatus WriteLongs(const std::uint32_t* values, std::size_t count) override
    {
        // A long is four bytes here, copied in the machine's own byte order; ReadLongs uses the
        // same size.
        return Append(values, count * 4);
    }
    IwStatus WriteCharacters(const char* values, std::size_t count) override { return Append(values, count); }
    IwStatus ReadLongs(std::uint32_t* values, std::size_t count) override { return Take(values, count * 4); }
    IwStatus ReadCharacters(char* values, std::size_t count) override { return Take(values, count); }

private:
    IwStatus Append(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
        return IW_SUCCESS;
    }
    IwStatus Take(void* data, std::size_t n)
    {
        // Comparing n with what is left avoids the sum position + n, which a huge n could
        // overflow. The subtraction can't wrap because position never passes the end. A failed
        // read copies nothing and leaves the cursor where it was.
        if (n > bytes.size() - position)
            return IW_ERR_GENERAL;
        std::copy_n(bytes.begin() + position, n, static_cast<std::uint8_t*>(data));
        position += n;
        return IW_SUCCESS;
    }
};
} // namespace

TEST(BrepIO, GeometryReadBackIsWrittenToTheSameBytes)
{
    // OCCT renormalises the direction of a slanted line on reading; the stored form already holds it so.
    IwLine* line = nullptr;
    // The direction (1, 1, 0) has length √2, so normalising it rounds. A line along an axis would
    // not show a change in the last bit.
    ASSERT_EQ(IwLine::CreateLineSegment(Context(), 3, {0, 0, 0}, {1, 1, 0}, line), IW_SUCCESS);
    // Takes ownership at once, so that a failing ASSERT below, which returns from the test, still
    // frees the line.
    std::unique_ptr<IwCurve> owned(line);
    const std::vector<std::uint8_t> bytes = IwWriteCurve(*line);
    std::unique_ptr<IwCurve> back(IwReadCurve(Context(), bytes.data(), bytes.size()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(IwWriteCurve(*back), bytes);

    std::unique_ptr<IwBrep> brep = PiercedBox();
    const std::vector<std::uint8_t> stored = IwWriteBrep(*brep);
    std::unique_ptr<IwBrep> read(IwReadBrep(Context(), stored.data(), stored.size()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(IwWriteBrep(*read), stored);
}

TEST(BrepIO, CurveIntervalMustFitItsGeometry)
{
    IwLine* line = nullptr;
    ASSERT_EQ(IwLine::CreateLineSegment(Context(), 3, {0, 0, 0}, {1, 0, 0}, line), IW_SUCCESS);
    std::unique_ptr<IwCurve> owned(line);
    const std::vector<std::uint8_t> bytes = IwWriteCurve(*line);
    // The interval follows the header (magic, version, kind) and the class and dimension bytes.
    constexpr std::size_t c_IntervalOffset = 4 + 2 + 1 + 1 + 1;
    double stored[2];
    // The offset is 9, which is not a multiple of 8, so the doubles are copied out with memcpy
    // instead of being read through a pointer.
    std::memcpy(stored, bytes.data() + c_IntervalOffset, sizeof(stored));
    // Proves the offset before it is used: if the record's layout changes, the test stops here
    // instead of overwriting unrelated bytes.
    ASSERT_EQ(stored[0], line->GetNaturalInterval().min);
    // In turn an empty interval, a reversed one, one too short to be a curve, and one without end.
    for (const auto& [min, max] : {std::pair{0.0, 0.0}, std::pair{stored[1], stored[0]},
                                   std::pair{0.0, 1e-12}, std::pair{0.0, HUGE_VAL}})
    {
        std::vector<std::uint8_t> changed = bytes;
        std::memcpy(changed.data() + c_IntervalOffset, &min, 8);
        std::memcpy(changed.data() + c_IntervalOffset + 8, &max, 8);
        // The unique_ptr frees the curve in case reading wrongly returns one.
        EXPECT_EQ(std::unique_ptr<IwCurve>(IwReadCurve(Context(), changed.data(), changed.size())), nullptr)
            << min << " " << max;
    }
}

// A number that is not finite, or absurdly large, in stored geometry made OCCT recurse without end
// (trimming a surface at a NaN parameter) or loop for ever (moving a parameter far away into the period
// of a periodic curve one period at a time): reading refuses the record.
TEST(BrepIO, GeometryNumbersMustBeUsable)
{
    IwBSplineCurve* made = nullptr;
    // The pole coordinate -1.25 and the knot 0.3 each occur once in this data, which lets the
    // search below find them by their bytes. The empty weight list leaves the curve without
    // weights of its own.
    ASSERT_EQ(IwBSplineCurve::CreateFromData(Context(), 3, 3, {0, 0, 0, 0, 0.3, 1, 1, 1, 1},
                                             {{0, 0, 0}, {1, 2, 0}, {2, -1.25, 1}, {3, 0.5, 0}, {4, 0, 0}},
                                             {}, made),
              IW_SUCCESS);
    std::unique_ptr<IwCurve> spline(made);
    const std::vector<std::uint8_t> bytes = IwWriteCurve(*spline);
    // The unchanged record must be readable, otherwise the refusals below would prove nothing
    // about the changed number.
    ASSERT_NE(std::unique_ptr<IwCurve>(IwReadCurve(Context(), bytes.data(), bytes.size())), nullptr);
    // A pole's coordinate and a knot, as they lie in the record.
    for (const double stored : {-1.25, 0.3})
    {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&stored);
        // Looks for the double's eight bytes at any position, since numbers in the record need not
        // be aligned.
        const auto at = std::search(bytes.begin(), bytes.end(), raw, raw + sizeof(stored));
        ASSERT_NE(at, bytes.end()) << stored;
        // 1e300 is finite, so a test for NaN and infinity alone would let it through; the reader
        // also has to limit the size.
        for (const double bad : {double(NAN), HUGE_VAL, 1e300})
        {
            std::vector<std::uint8_t> changed = bytes;
            std::memcpy(changed.data() + (at - bytes.begin()), &bad, sizeof(bad));
            EXPECT_EQ(std::unique_ptr<IwCurve>(IwReadCurve(Context(), changed.data(), changed.size())), nullptr)
                << stored << " -> " << bad;
        }
    }

    // A periodic curve's interval may lie a few periods away, not a million.
    IwBSplineCurve* circle = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateArc(Context(), 3, IwAxis2Placement(), 2, 0, 360, circle), IW_SUCCESS);
    std::unique_ptr<IwCurve> periodic(circle);
    ASSERT_TRUE(periodic->IsPeriodic());
    const IwExtent1d interval = periodic->GetNaturalInterval();
    // For a full circle the natural interval is one whole period long.
    const double period = interval.max - interval.min;
    const std::vector<std::uint8_t> circleBytes = IwWriteCurve(*periodic);
    // The interval follows the header (magic, version, kind) and the class and dimension bytes.
    constexpr std::size_t c_IntervalOffset = 4 + 2 + 1 + 1 + 1;
    double stored = 0;
    std::memcpy(&stored, circleBytes.data() + c_IntervalOffset, sizeof(stored));
    ASSERT_EQ(stored, interval.min);
    // A shift of 3 periods must still be read and one of 1e6 refused, so the test pins both sides
    // of the limit without fixing where it lies.
    for (const auto& [shift, readable] : {std::pair{3.0, true}, std::pair{1e6, false}})
    {
        std::vector<std::uint8_t> changed = circleBytes;
        // Both ends move by the same amount, so the length stays one period and distance is the
        // reason for a refusal.
        const double moved[2] = {interval.min + shift * period, interval.max + shift * period};
        std::memcpy(changed.data() + c_IntervalOffset, moved, sizeof(moved));
        EXPECT_EQ(std::unique_ptr<IwCurve>(IwReadCurve(Context(), changed.data(), changed.size())) != nullptr,
                  readable)
            << shift;
    }
}

// Tolerances, vertex positions and edge intervals of a damaged record: a NaN end of an edge's interval
// made making its parameter-plane curves agree with it run for minutes, so reading refuses each.
TEST(BrepIO, TopologyNumbersMustBeUsable)
{
    const auto brep = PiercedBox();
    const std::vector<std::uint8_t> bytes = IwWriteBrep(*brep);
    ASSERT_NE(IwReadBrep(Context(), bytes.data(), bytes.size()), nullptr);
    // Vertices are stored before the geometry, edges after it: the first and the last run of these numbers.
    const auto offsetOf = [&](std::vector<double> run, bool last) {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(run.data());
        const std::size_t size = run.size() * sizeof(double);
        // Equal numbers can occur in several places, so the caller chooses the first or the last
        // match. Both searches return the end when nothing matches.
        const auto at = last ? std::find_end(bytes.begin(), bytes.end(), raw, raw + size)
                             : std::search(bytes.begin(), bytes.end(), raw, raw + size);
        // The lambda returns a value, which rules out ASSERT here.
        EXPECT_NE(at, bytes.end());
        return static_cast<std::size_t>(at - bytes.begin());
    };
    IwTArray<IwVertex*> vertices;
    brep->GetVertices(vertices);
    const IwPoint3d point = vertices[0]->GetPoint();
    // The run is x, y, z and tolerance, eight bytes each. Hence the cases below find z at vertex +
    // 16 and the tolerance at vertex + 24.
    const std::size_t vertex = offsetOf({point.x, point.y, point.z, vertices[0]->GetTolerance()}, false);
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    // The interval's start lies at the offset found below and its end eight bytes later, which is
    // why the cases use edge and edge + 8.
    const IwExtent1d interval = edges[0]->GetInterval();
    // An edge's interval is followed by its tolerance; a curve's by its geometry.
    const std::size_t edge = offsetOf({interval.min, interval.max, edges[0]->GetTolerance()}, true);
    // The B-rep's tolerance follows the header (magic, version, kind).
    constexpr std::size_t c_BrepTolerance = 4 + 2 + 1;
    struct Case
    {
        // Printed when a case fails, since the offset and value alone would not tell which rule
        // was broken.
        const char* what;
        std::size_t offset;
        double value;
    };
    for (const Case& c : {Case{"B-rep tolerance NaN", c_BrepTolerance, NAN},
                          Case{"B-rep tolerance negative", c_BrepTolerance, -1},
                          Case{"vertex x NaN", vertex, NAN},
                          Case{"vertex z infinite", vertex + 16, HUGE_VAL},
                          Case{"vertex tolerance NaN", vertex + 24, NAN},
                          Case{"edge interval end NaN", edge + 8, NAN},
                          Case{"edge interval start NaN", edge, NAN},
                          Case{"edge interval reversed", edge + 8, interval.min - 1},
                          Case{"edge interval far beyond its curve", edge + 8, 1e300}})
    {
        // A fresh copy per case keeps one bad number from hiding whether the next is refused for
        // its own sake.
        std::vector<std::uint8_t> changed = bytes;
        std::memcpy(changed.data() + c.offset, &c.value, sizeof(double));
        EXPECT_EQ(std::unique_ptr<IwBrep>(IwReadBrep(Context(), changed.data(), changed.size())), nullptr) << c.what;
    }
}

TEST(BrepIO, RecordsTravelThroughADatabaseStream)
{
    std::unique_ptr<IwBrep> brep = PiercedBox();
    IwBrepData data(Context());
    ASSERT_EQ(data.FromBrep(*brep), IW_SUCCESS);
    MemoryIO io;
    ASSERT_EQ(data.WriteToDB(IW_DB_FORMAT, io), IW_SUCCESS);
    // A format of 41 must be refused without writing anything: bytes added here would be left over
    // at the end and fail the position check below.
    EXPECT_EQ(data.WriteToDB(41, io), IW_ERR_GENERAL);
    IwBrepData* read = nullptr;
    ASSERT_EQ(IwBrepData::ReadFromDB(Context(), IW_DB_FORMAT, read, io), IW_SUCCESS);
    // The caller owns what ReadFromDB hands out.
    std::unique_ptr<IwBrepData> owned(read);
    std::unique_ptr<IwBrep> made(read->MakeBrep(Context()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(IwWriteBrep(*made), IwWriteBrep(*brep));
    // Reading must consume exactly what was written, so that whatever follows in a host's stream
    // would start at the right place.
    EXPECT_EQ(io.position, io.bytes.size());

    // A count far beyond what the stream holds fails once the stream runs out.
    MemoryIO damaged;
    // As a count this is 4294967280, while three characters follow it, so reading has to fail on
    // the missing data.
    const std::uint32_t huge = 0xFFFFFFF0;
    damaged.WriteLongs(&huge, 1);
    damaged.WriteCharacters("abc", 3);
    // Cleared so that the null check below speaks for this call; the earlier object still belongs
    // to owned.
    read = nullptr;
    EXPECT_NE(IwBrepData::ReadFromDB(Context(), IW_DB_FORMAT, read, damaged), IW_SUCCESS);
    EXPECT_EQ(read, nullptr);
    IwCurve* curve = nullptr;
    // The failed read above may have moved the cursor, so the curve reader is sent back to the
    // same huge count.
    damaged.position = 0;
    EXPECT_NE(IwBrepData::ReadCurveFromDB(Context(), IW_DB_FORMAT, curve, damaged), IW_SUCCESS);
    EXPECT_EQ(curve, nullptr);
}

// A stored surface domain that gives no B-spline form marks a damaged record: reading refuses it rather
// than leaving a face that every later operation would fail on.
TEST(BrepIO, SurfaceDomainMustBeAProperIntervalWithinItsSurface)
{
    auto brep = PiercedBox();
    const std::vector<std::uint8_t> bytes = IwWriteBrep(*brep);
    IwTArray<IwSurface*> surfaces;
    brep->GetSurfaces(surfaces);
    for (std::size_t s = 0; s < surfaces.GetSize(); ++s)
    {
        const IwExtent2d domain = surfaces[s]->GetNaturalUVDomain();
        // The order u.min, u.max, v.min, v.max has to match the record, because these 32 bytes are
        // searched for as one block.
        const double stored[4] = {domain.u.min, domain.u.max, domain.v.min, domain.v.max};
        const auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const std::uint8_t*>(stored),
                                    reinterpret_cast<const std::uint8_t*>(stored) + sizeof(stored));
        ASSERT_NE(at, bytes.end());
        const std::size_t offset = std::size_t(at - bytes.begin());
        // Each row replaces the whole block but spoils one direction and leaves the other as
        // stored, so a refusal points to that direction. The last two rows give v a NaN start and
        // an infinite end.
        const double cases[][4] = {
            {domain.u.max, domain.u.min, domain.v.min, domain.v.max}, // inverted
            {domain.u.min, domain.u.max, domain.v.min, domain.v.min}, // empty
            {domain.u.min, domain.u.max, NAN, domain.v.max},
            {domain.u.min, domain.u.max, domain.v.min, HUGE_VAL},
        };
        for (std::size_t c = 0; c < std::size(cases); ++c)
        {
            std::vector<std::uint8_t> changed = bytes;
            std::memcpy(changed.data() + offset, cases[c], sizeof(stored));
            EXPECT_EQ(std::unique_ptr<IwBrep>(IwReadBrep(Context(), changed.data(), changed.size())), nullptr)
                << "surface " << s << " case " << c;
        }
    }
}
