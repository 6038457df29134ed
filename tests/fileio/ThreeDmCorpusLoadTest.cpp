// Every file of the shared 3DM corpus opens through the loader, and every object the independent reader
// (npm rhino3dm, summary.jsonl) counts is accounted for: in the document, or kept for the next save.

#include "ThreeDmLoadFixture.h"

#include "objects/BRep.h"
#include "objects/ObjectTypes.h"

#include "platform/kernel/IwBrepCheck.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <iostream>
#include <map>

namespace
{
enum Category
{
    Points,
    Curves,
    Breps,
    Other
};

Category OfClass(const std::string& name)
{
    if (name == "Point")
        return Points;
    if (name == "NurbsCurve" || name == "PolyCurve" || name == "LineCurve" || name == "ArcCurve" ||
        name == "PolylineCurve")
        return Curves;
    if (name == "Brep" || name == "Extrusion" || name == "Surface" || name == "NurbsSurface" ||
        name == "PlaneSurface" || name == "RevSurface")
        return Breps;
    return Other;
}

Category OfType(ON::object_type type)
{
    switch (type)
    {
    case ON::point_object:
        return Points;
    case ON::curve_object:
        return Curves;
    case ON::surface_object:
    case ON::brep_object:
    case ON::extrusion_object:
        return Breps;
    default:
        return Other;
    }
}

// Two classes of version 2 archives that the library keeps unread: text dots stored as points, and
// annotation arrows, which the independent reader counts as lines.
Category OfKept(const ON_Object& object)
{
    const ON_UUID stored = object.ModelObjectClassUuid();
    if (stored == ON_UuidFromString("8BD94E19-59E1-11D4-8018-0010830122F0"))
        return Other;
    if (stored == ON_UuidFromString("8BD94E1A-59E1-11D4-8018-0010830122F0"))
        return Curves;
    return OfType(object.ObjectType());
}

Category OfObject(const GeomObjectBase* object)
{
    switch (object->GetType())
    {
    case GeomObject_PointObject:
        return Points;
    case GeomObject_Curve:
        return Curves;
    case GeomObject_BRep:
        return Breps;
    default:
        return Other;
    }
}

struct Summary
{
    std::string file;
    int version = 0;
    std::map<Category, int> counts;
};

std::vector<Summary> ReadSummary()
{
    std::vector<Summary> out;
    QFile file(QString::fromStdString(kCorpus + "/summary.jsonl"));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    while (!file.atEnd())
    {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        if (line.isEmpty())
            continue;
        Summary s;
        s.file = line["file"].toString().toStdString();
        s.version = line["version"].toInt();
        const QJsonObject counts = line["counts"].toObject();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            s.counts[OfClass(it.key().toStdString())] += it.value().toInt();
        out.push_back(s);
    }
    return out;
}
} // namespace

TEST_F(ThreeDmLoadTest, EveryCorpusFileOpensWithEveryObjectAccountedFor)
{
    const std::vector<Summary> summary = ReadSummary();
    if (summary.empty())
        GTEST_SKIP() << "no 3DM corpus at " << kCorpus;
    int breps = 0, documentBreps = 0, checked = 0;
    std::map<std::string, int> reasons;
    for (const Summary& s : summary)
    {
        SCOPED_TRACE(s.file);
        const std::wstring path = QString::fromStdString(kCorpus + "/" + s.file).toStdWString();
        m_Messages.clear();
        if (s.version >= 60)
        {
            // Newer files are refused with the version message; the document stays as it was.
            const size_t before = m_Database->GetObjects().size();
            EXPECT_FALSE(Open(path));
            ASSERT_EQ(m_Messages.size(), 1u);
            EXPECT_NE(m_Messages[0].find(std::to_wstring(s.version / 10)), std::wstring::npos);
            EXPECT_EQ(m_Database->GetObjects().size(), before);
            continue;
        }
        m_Database->DestroyAllGeometry();
        ASSERT_TRUE(Open(path));
        std::map<Category, int> made, kept;
        for (GeomObjectBase* object : Objects())
            ++made[OfObject(object)];
        const ONX_Model& store = GetONRoundTripDataManager().GetModel();
        int keptBreps = 0; // not counting those of block definitions
        for (const ONX_Model_Object& k : store.m_object_table)
        {
            ++kept[OfKept(*k.m_object)];
            keptBreps += OfKept(*k.m_object) == Breps && k.m_attributes.Mode() != ON::object_mode::idef_object;
        }
        const auto expected = [&](Category c) { return s.counts.count(c) ? s.counts.at(c) : 0; };
        EXPECT_EQ(made[Points] + kept[Points], expected(Points));
        // A polycurve whose segment does not convert arrives as several curves.
        EXPECT_GE(made[Curves] + kept[Curves], expected(Curves));
        EXPECT_EQ(made[Breps] + kept[Breps], expected(Breps));
        EXPECT_EQ(made[Other], 0);
        // Lights live in their own table, which is kept as read.
        EXPECT_EQ(kept[Other] + static_cast<int>(store.m_light_table.m_records.size()), expected(Other));
        breps += expected(Breps);
        for (GeomObjectBase* object : Objects())
            if (object->GetType() == GeomObject_BRep)
            {
                ++documentBreps;
                std::string problem;
                if (CheckTopology(*static_cast<BRep*>(object)->GetIwBrep(), problem) == IW_SUCCESS)
                    ++checked;
                else
                    ++reasons["document B-rep: " + problem];
            }
        // What was not converted is in the report with its reason.
        const std::string& report = GetLastONLoadReport();
        if (keptBreps > 0)
            EXPECT_NE(report.find("left out"), std::string::npos) << report;
        size_t at = 0;
        while ((at = report.find("left out: ", at)) != std::string::npos)
        {
            const size_t end = report.find('\n', at);
            ++reasons[report.substr(at + 10, end == std::string::npos ? std::string::npos : end - at - 10)];
            at += 10;
        }
    }
    // What the load checked stays valid on its way into the document (splitting faces at creases included).
    EXPECT_EQ(checked, documentBreps);
    std::cout << breps << " B-reps in V1-V5: " << checked << " of " << documentBreps
              << " document B-reps valid in OCCT's checker\n";
    for (const auto& [reason, n] : reasons)
        std::cout << "  " << n << " x " << reason << "\n";
}
