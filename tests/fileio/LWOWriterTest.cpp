// The LightWave writer: its IFF value types, and the chunks it writes for small meshes, walked byte by
// byte (assimp reads whole exports back in the document tests).

#include "MeshExportFixture.h"

#include "fileio/IFFChunk.h"
#include "fileio/LWOWriter.h"

#include <bit>
#include <cstdio>

namespace
{
using namespace mesh_fixtures;

// The bytes written are read back with big-endian helpers and compared with literals. Written
// captures what a single IFFChunk step leaves in a temporary file. For whole exports, Save writes
// a.lwo and Chunks cuts it into a flat list of ids and data, which Ids summarises and Find
// searches. Offsets into a chunk's data therefore count from behind its 8-byte header. Options
// live in the LWO section of Settings and must be set before Save.
uint32_t U4(const QByteArray& bytes, int at)
{
    // QByteArray holds char, which may be signed: without the uint8_t step a byte such as 0xFF
    // would widen to 0xFFFFFFFF and overwrite the bytes above it.
    const auto b = [&](int i) { return uint32_t(uint8_t(bytes[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}
uint16_t U2(const QByteArray& bytes, int at)
{
    return uint16_t(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]));
}
float F4(const QByteArray& bytes, int at)
{
    // Takes the four bytes as the bits of an IEEE float, so 3F 80 00 00 reads as 1.0.
    return std::bit_cast<float>(U4(bytes, at));
}

// The bytes an IFF writing step leaves in a file.
template <typename Step> QByteArray Written(Step&& step)
{
    FILE* file = std::tmpfile();
    IFFOutput out(file);
    step(out);
    // The flush comes before ftell, so that the file position is the length of everything written.
    // The rewind is needed as well: C allows no read straight after a write on the same stream.
    EXPECT_TRUE(out.Flush());
    QByteArray bytes(int(std::ftell(file)), 0);
    std::rewind(file);
    EXPECT_EQ(size_t(bytes.size()), std::fread(bytes.data(), 1, size_t(bytes.size()), file));
    std::fclose(file);
    return bytes;
}

TEST(IFFChunkTest, TextsFillAnEvenNumberOfBytes)
{
    // The closing zero counts towards the length: "ab" takes 3 bytes and is padded to 4, "abc"
    // fills 4 exactly, and the empty text takes 2. The lengths are given to QByteArray because it
    // would otherwise stop at the first zero.
    for (const auto& [text, bytes] : std::vector<std::pair<std::string, QByteArray>>{
             {"ab", QByteArray("ab\0\0", 4)}, {"abc", QByteArray("abc\0", 4)}, {"", QByteArray("\0\0", 2)}})
        EXPECT_EQ(bytes, Written([&](IFFOutput& out) { IFFChunk(out).Write(text); })) << text;
}

TEST(IFFChunkTest, IndicesPastFEFFTakeFourBytes)
{
    // 65279 is 0xFEFF, the last index that fits two bytes. 65280 would be FF 00 there, but a
    // leading FF marks the long form, so it is written as FF followed by the index in three bytes,
    // 00 FF 00.
    EXPECT_EQ(QByteArray("\xFE\xFF", 2), Written([](IFFOutput& out) { IFFChunk(out).WriteIndex(65279); }));
    EXPECT_EQ(QByteArray("\xFF\x00\xFF\x00", 4), Written([](IFFOutput& out) { IFFChunk(out).WriteIndex(65280); }));
}

TEST(IFFChunkTest, SizesCountTheDataAndOddChunksArePadded)
{
    const QByteArray bytes = Written(
        [](IFFOutput& out)
        {
            IFFChunk outer(out);
            outer.Begin("FORM");
            // With true the size field takes two bytes instead of four, as the expected bytes
            // show.
            IFFChunk inner(out, true);
            inner.Begin("COLR");
            out.Byte(7);
            inner.End();
            outer.End();
        });
    // The inner size is 1, the data alone, while the outer size counts the padding too: 4 for the
    // id, 2 for the size, 1 of data and 1 of padding make 8. The literal is split after \x08
    // because a hex escape would swallow the C of COLR as another digit.
    EXPECT_EQ(QByteArray("FORM\0\0\0\x08" "COLR\0\x01\x07\0", 16), bytes);
}

// One top-level chunk of a saved file; data holds neither the header nor the padding byte.
struct Chunk
{
    std::string id;
    QByteArray data;
};

// The chunks inside the file's FORM, in order.
std::vector<Chunk> Chunks(const QByteArray& file)
{
    std::vector<Chunk> chunks;
    EXPECT_TRUE(file.startsWith("FORM"));
    // The size in FORM leaves out the 8 bytes of its own id and size.
    EXPECT_EQ(uint32_t(file.size() - 8), U4(file, 4));
    EXPECT_EQ("LWO2", file.mid(8, 4));
    for (int at = 12; at + 8 <= file.size();)
    {
        const uint32_t size = U4(file, at + 4);
        chunks.push_back({file.mid(at, 4).toStdString(), file.mid(at + 8, int(size))});
        // An odd chunk is followed by a padding byte that its size does not count: size 5 moves on
        // by 8 + 5 + 1 = 14. Without that step the next id would be read one byte early.
        at += 8 + int(size + size % 2);
    }
    return chunks;
}

std::vector<std::string> Ids(const std::vector<Chunk>& chunks)
{
    // Maps and polygon tags share one chunk id for several kinds, so the kind in the first four
    // data bytes is added, as in "VMAP:TXUV".
    std::vector<std::string> ids;
    for (const Chunk& chunk : chunks)
        ids.push_back(chunk.id + (chunk.id == "VMAP" || chunk.id == "VMAD" || chunk.id == "PTAG" ? ":" + chunk.data.left(4).toStdString() : ""));
    return ids;
}

// skip passes over that many chunks of the same id; it is counted down only on a matching id,
// because && stops at a mismatch. The result is null when there are too few, and it points into
// the list, which has to outlive it.
const Chunk* Find(const std::vector<Chunk>& chunks, const std::string& id, int skip = 0)
{
    for (const Chunk& chunk : chunks)
        if (chunk.id == id && skip-- == 0)
            return &chunk;
    return nullptr;
}

// A unit square in the plane z = 0, texture points (u, v) = (x, y), in style 1.
CRefPtr<MeshObject> Square(const wchar_t* name = L"sq", double offset = 0)
{
    const BasePoint3D<double> up(0, 0, 1);
    return MakeMeshObject({{offset, 0, 0}, {offset + 1, 0, 0}, {offset + 1, 1, 0}, {offset, 1, 0}}, {up, up, up, up},
                          {{{0, 1, 2, 3}, 1}}, name);
}

class LWOWriterTest : public MeshExportTest
{
protected:
    std::vector<Chunk> Save(const std::list<CRefPtr<MeshObject>>& meshes, bool weld = false)
    {
        const std::wstring path = Path("a.lwo");
        EXPECT_TRUE(SaveLWOFile(path, meshes, weld));
        return Chunks(ReadAll(path));
    }
    void Set(const wchar_t* key, bool value) { Settings.SetValue(L"LWO", key, value); }
};

TEST_F(LWOWriterTest, MapsArePerPointUntilWeldingJoinsPoints)
{
    // Two triangles over one edge, each with its own vertices there: welding joins them.
    const BasePoint3D<double> up(0, 0, 1);
    const std::list<CRefPtr<MeshObject>> meshes = {MakeMeshObject(
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {up, up, up, up, up, up},
        {{{0, 1, 2}, 1}, {{3, 4, 5}, 1}})};
    EXPECT_EQ((std::vector<std::string>{"TAGS", "LAYR", "PNTS", "VMAP:TXUV", "VMAP:NORM", "POLS", "PTAG:SURF", "SURF"}),
              Ids(Save(meshes, false)));
    const std::vector<Chunk> welded = Save(meshes, true);
    EXPECT_EQ((std::vector<std::string>{"TAGS", "LAYR", "PNTS", "POLS", "VMAD:TXUV", "VMAD:NORM", "PTAG:SURF", "SURF"}),
              Ids(welded));
    // Vertices 1 and 3 coincide, as do 2 and 5, so six vertices become four points of three 4-byte
    // floats.
    EXPECT_EQ(4 * 12, Find(welded, "PNTS")->data.size());
    // Per corner: point, polygon, u, v.
    EXPECT_EQ(4 + 2 + 12 + 6 * 12, Find(welded, "VMAD")->data.size());
}

TEST_F(LWOWriterTest, TagsLayersAndSurfacesOfTheUsedStyles)
{
    CRefPtr<MeshObject> solid = Square(L"solid");
    solid->fromSolid = true;
    CRefPtr<MeshObject> open = Triangle(L"open", 0, 5);
    const std::vector<Chunk> chunks = Save({solid, open});
    EXPECT_EQ(QByteArray("Default\0Red Paint\0", 18), Find(chunks, "TAGS")->data);

    // Layers in name order, numbered from 0, with the pivot at the middle of their box (y and z exchanged).
    const Chunk* first = Find(chunks, "LAYR");
    EXPECT_EQ(0, U2(first->data, 0));
    // The layer data starts with number and flags, 2 bytes each, then the three pivot floats at 4,
    // 8 and 12 and the name at 16. "open" comes first although it was passed second, and its
    // offset of 5 puts the middle at x = 5.5.
    EXPECT_FLOAT_EQ(5.5, F4(first->data, 4));
    EXPECT_FLOAT_EQ(0.5, F4(first->data, 12));
    EXPECT_EQ(QByteArray("open\0\0", 6), first->data.mid(16));
    EXPECT_EQ(1, U2(Find(chunks, "LAYR", 1)->data, 0));
    // Each unwelded layer writes a texture map and then a normal map, so skipping 2 reaches the
    // texture map of the second layer. Its name starts behind 4 bytes of type and 2 of dimension.
    EXPECT_EQ(QByteArray("uvmapping2\0\0", 12), Find(chunks, "VMAP", 2)->data.mid(6, 12));

    // The open triangle's polygon has tag 0, the square's tag 1.
    EXPECT_EQ(0, U2(Find(chunks, "PTAG")->data, 6));
    EXPECT_EQ(1, U2(Find(chunks, "PTAG", 1)->data, 6));

    // Colour 0 gives no COLR; only a style used by an open mesh is two-sided.
    EXPECT_EQ(QByteArray("Default\0\0\0SMAN\0\x04\x3E\xB2\xB8\xC2SIDE\0\x02\0\x03", 28), Find(chunks, "SURF")->data);
    const QByteArray red = Find(chunks, "SURF", 1)->data;
    EXPECT_TRUE(red.startsWith(QByteArray("Red Paint\0\0\0COLR\0\x0E", 18)));
    // The red float is at 18: 10 bytes of name with its zero, 2 more zeros, then COLR and its
    // 2-byte size.
    EXPECT_NEAR(128.0 / 255, F4(red, 18), 1e-7);
    EXPECT_FALSE(red.contains("SIDE"));
}

TEST_F(LWOWriterTest, WithoutMaterialAssignmentsOneDefaultSurface)
{
    Set(L"WriteMaterialAssignments", false);
    const std::vector<Chunk> chunks = Save({Square()});
    EXPECT_EQ(QByteArray("Default\0", 8), Find(chunks, "TAGS")->data);
    EXPECT_FALSE(Find(chunks, "PTAG"));
    EXPECT_FALSE(Find(chunks, "SURF", 1));
    EXPECT_TRUE(Find(chunks, "SURF")->data.endsWith(QByteArray("SIDE\0\x02\0\x03", 8)));
}

TEST_F(LWOWriterTest, ASquareKeepsItsFirstCornerAndReversesTheRest)
{
    const QByteArray pols = Find(Save({Square()}), "POLS")->data;
    // After the type and the corner count 4 come the corners 0, 3, 2, 1. Exchanging y and z flips
    // the normal that the corner order gives, and reversing the order flips it back.
    EXPECT_EQ(QByteArray("FACE\0\x04\0\0\0\x03\0\x02\0\x01", 14), pols);
}

TEST_F(LWOWriterTest, TheStartCornerIsTheSquarestConvexOne)
{
    // A quad whose corner 0 is reflex in texture space; corner 2 is the right angle.
    const BasePoint3D<double> up(0, 0, 1);
    const CRefPtr<MeshObject> quad =
        MakeMeshObject({{0.7, 0.7, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {up, up, up, up}, {{{0, 1, 2, 3}}});
    std::vector<BasePoint3D<double>> points, normals;
    std::vector<OBJIndex> corners;
    std::vector<OBJFace> polygons;
    OBJMeshView view;
    ASSERT_TRUE(MakeOBJMesh(false, quad->GetMesh(), points, normals, corners, polygons, view));
    // The two edges at corner 2, (1, 1), run along the axes, which makes 90 degrees. Corners 1 and
    // 3 have only about 23 degrees, and corner 0 about 224.
    EXPECT_EQ(2u, GetLWOStartCorner(polygons[0], corners.data(), view));
}

TEST_F(LWOWriterTest, ScaleToMetresLeavesThePivotInModelUnits)
{
    Set(L"ScaleToMeters", true);
    m_Database->SetUnitSystem(UnitSystem_Millimeters, DistanceDisplay_Decimal);
    const std::vector<Chunk> chunks = Save({Square()});
    // Offset 12 is the x of the second point: 1 mm is 0.001 m. The pivot of the same square stays
    // at 0.5.
    EXPECT_FLOAT_EQ(0.001f, F4(Find(chunks, "PNTS")->data, 12));
    EXPECT_FLOAT_EQ(0.5f, F4(Find(chunks, "LAYR")->data, 4));
}

TEST_F(LWOWriterTest, PartTagsFollowTheStyleTags)
{
    Set(L"WritePartTags", true);
    // Two triangles apart in one mesh: two parts.
    const BasePoint3D<double> up(0, 0, 1);
    const std::vector<Chunk> chunks = Save({MakeMeshObject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
                                                           {up, up, up, up, up, up}, {{{0, 1, 2}, 1}, {{3, 4, 5}, 1}})});
    EXPECT_EQ(QByteArray("Red Paint\0Part1\0Part2\0", 22), Find(chunks, "TAGS")->data);
    const QByteArray part = Find(chunks, "PTAG", 1)->data;
    EXPECT_EQ("PART", part.left(4));
    // Pairs of polygon and tag: polygon 0 has tag 1 and polygon 1 has tag 2. Part tags count on
    // from the style tags, and tag 0 is "Red Paint".
    EXPECT_EQ(QByteArray("\0\0\0\x01\0\x01\0\x02", 8), part.mid(4));
}
} // namespace
