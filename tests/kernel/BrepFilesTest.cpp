/*
 * Writes B-reps to files in a temporary folder and reads them back, first intact and then damaged.
 * The round trip compares topology, a face id and an edge flag. The damage test writes one good
 * file, loads its bytes and derives each truncated or altered file from them, so the reader is
 * tried on input that differs from a valid file in a known way.
 */
#include "BrepTestShapes.h"

#include "kernel/BrepFiles.h"
#include "kernel/KernelAttributes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <fstream>
#include <iterator>
#include <vector>

namespace
{

std::wstring PathIn(const QTemporaryDir& dir, const QString& name)
{
    return QDir(dir.path()).filePath(name).toStdWString();
}

std::vector<char> ReadBytes(const std::wstring& path)
{
    std::ifstream file(QString::fromStdWString(path).toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::wstring& path, const std::vector<char>& bytes)
{
    // Truncation matters because the damage test reuses one path for contents of different
    // lengths.
    std::ofstream file(QString::fromStdWString(path).toStdString(), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(BrepFiles, ARoundTripUnderAUtf8NameKeepsTopologyAndAttributes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The three characters outside ASCII take two, three and four bytes in UTF-8; the last also
    // needs a surrogate pair in UTF-16.
    const std::wstring path = PathIn(dir, QString::fromUtf8("dump \u00e9\u4e2d\U0001F600.brep"));
    auto box = BoxAt(1, 2, 3);
    const QUuid faceId = QUuid::createUuid();
    // Face 2 and edge 5 are looked up by the same index after reading, so the test also relies on
    // the file keeping the order of faces and edges.
    SetUUID(FacesOf(*box)[2], faceId);
    IwTArray<IwEdge*> edges;
    box->GetEdges(edges);
    SetFlag(edges[5], 0x4, true);

    ASSERT_TRUE(WriteBrepToFile(box.get(), path));
    std::unique_ptr<IwBrep> back(ReadBrepFromFile(path));
    ASSERT_NE(back, nullptr);
    IwTArray<IwEdge*> backEdges;
    IwTArray<IwVertex*> vertices, backVertices;
    back->GetEdges(backEdges);
    box->GetVertices(vertices);
    back->GetVertices(backVertices);
    EXPECT_EQ(FacesOf(*back).GetSize(), 6u);
    EXPECT_EQ(backEdges.GetSize(), edges.GetSize());
    EXPECT_EQ(backVertices.GetSize(), vertices.GetSize());
    EXPECT_TRUE(back->IsManifoldSolid());
    QUuid id;
    ASSERT_TRUE(GetUUID(FacesOf(*back)[2], id));
    EXPECT_EQ(id, faceId);
    EXPECT_TRUE(GetFlag(backEdges[5], 0x4));
    // A neighbouring edge must stay unflagged, which a reader that set the flag everywhere would
    // fail.
    EXPECT_FALSE(GetFlag(backEdges[4], 0x4));
}

TEST(BrepFiles, FailuresAreReportedAndDamagedFilesGiveNull)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto box = BoxAt(0, 0, 0);
    EXPECT_FALSE(WriteBrepToFile(box.get(), PathIn(dir, "missing-folder/dump.brep")));
    EXPECT_FALSE(WriteBrepToFile(nullptr, PathIn(dir, "null.brep")));
    EXPECT_EQ(ReadBrepFromFile(PathIn(dir, "absent.brep")), nullptr);

    const std::wstring good = PathIn(dir, "good.brep");
    ASSERT_TRUE(WriteBrepToFile(box.get(), good));
    const std::vector<char> bytes = ReadBytes(good);
    // More than 64 bytes keeps the four truncation lengths distinct: 65 bytes would give 0, 7, 32
    // and 64.
    ASSERT_GT(bytes.size(), 64u);

    const std::wstring damaged = PathIn(dir, "damaged.brep");
    for (std::size_t keep : {std::size_t(0), std::size_t(7), bytes.size() / 2, bytes.size() - 1})
    {
        WriteBytes(damaged, std::vector<char>(bytes.begin(), bytes.begin() + static_cast<long>(keep)));
        EXPECT_EQ(ReadBrepFromFile(damaged), nullptr) << "truncated to " << keep;
    }
    // Every byte of the header and a spread of the body flipped: an error or a
    // B-rep whose links hold, never a crash.
    for (std::size_t at = 0; at < bytes.size(); at += at < 64 ? 1 : 97)
    {
        // Starting from the good bytes leaves one altered byte per round, at offsets 0 to 64, then
        // 161, 258 and so on.
        std::vector<char> corrupt = bytes;
        corrupt[at] = static_cast<char>(corrupt[at] ^ 0x5a);
        WriteBytes(damaged, corrupt);
        std::unique_ptr<IwBrep> read(ReadBrepFromFile(damaged));
        if (read)
            EXPECT_EQ(read->CheckLinks(), IW_SUCCESS) << "byte " << at;
    }
}
