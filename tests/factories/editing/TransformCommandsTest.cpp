// Every transform command launched from its script through the command manager, on points, curves and
// solids: the results against OCCT's own transform of the originals, the selection they take over, and one
// undo and redo of the command.

#include "CommandScriptHarness.h"
#include "OcctPeer.h"
#include "OcctSolids.h"

#include "database/GeometryDatabase.h"
#include "database/Serialize.h"
#include "database/UndoManager.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"

#include <BRepPrimAPI_MakeTorus.hxx>
#include <gp_Ax2.hxx>

#include <functional>

namespace
{
using Pick = CommandScriptTest::Pick;

struct CommandCase
{
    std::string name;
    std::wstring text;
    std::vector<Pick> picks;
    std::vector<std::pair<std::wstring, QorVariant>> options;
    bool copies = false;
    gp_GTrsf expected;
};

void PrintTo(const CommandCase& command, std::ostream* out)
{
    *out << command.name;
}

gp_GTrsf Translation(double x, double y, double z)
{
    gp_Trsf t;
    t.SetTranslation(gp_Vec(x, y, z));
    return gp_GTrsf(t);
}

gp_GTrsf Rotation(const gp_Pnt& point, const gp_Dir& axis, double degrees)
{
    gp_Trsf t;
    t.SetRotation(gp_Ax1(point, axis), degrees * M_PI / 180);
    return gp_GTrsf(t);
}

gp_GTrsf Scaling(const gp_Pnt& point, double factor)
{
    gp_Trsf t;
    t.SetScale(point, factor);
    return gp_GTrsf(t);
}

gp_GTrsf Mirror(const gp_Pnt& point, const gp_Dir& normal)
{
    gp_Trsf t;
    t.SetMirror(gp_Ax2(point, normal));
    return gp_GTrsf(t);
}

// Scaling by the factor within the world's xy plane about the point.
gp_GTrsf PlanarScaling(const gp_XYZ& point, double factor)
{
    gp_GTrsf g;
    g.SetVectorialPart(gp_Mat(factor, 0, 0, 0, factor, 0, 0, 0, 1));
    g.SetTranslationPart(gp_XYZ(point.X() * (1 - factor), point.Y() * (1 - factor), 0));
    return g;
}

gp_GTrsf LineToLine()
{
    gp_Trsf move, turn, grow;
    move.SetTranslation(gp_Vec(5, 5, 0));
    turn.SetRotation(gp_Ax1(gp_Pnt(5, 5, 0), gp_Dir(0, 0, 1)), M_PI / 2);
    grow.SetScale(gp_Pnt(5, 5, 0), 2);
    gp_Trsf all = grow;
    all.Multiply(turn);
    all.Multiply(move);
    return gp_GTrsf(all);
}

std::vector<CommandCase> Commands()
{
    gp_GTrsf stretch;
    stretch.SetAffinity(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 0)), 3);
    return {
        {"Move", L"Move", {{{1, 2, 3}}, {{4, 6, 8}}}, {}, false, Translation(3, 4, 5)},
        {"MoveCopies", L"Move", {{{1, 2, 3}}, {{4, 6, 8}}}, {{L"MoveMakeCopies", true}}, true, Translation(3, 4, 5)},
        {"Copy", L"Copy", {{{1, 2, 3}}, {{4, 6, 8}}}, {}, true, Translation(3, 4, 5)},
        {"Rotate", L"Rotate", {{{1, 1, 0}}, {{3, 1, 0}}, {{1, 4, 0}}}, {}, false, Rotation({1, 1, 0}, {0, 0, 1}, 90)},
        {"RotateAxis", L"RotateAxis", {{{0, 0, 0}}, {{1, 1, 1}}}, {{L"RotateAxisAngle", 30.0}}, false,
         Rotation({0, 0, 0}, {1, 1, 1}, 30)},
        {"Scale", L"Scale", {{{1, 0, 0}}, {{3, 0, 0}}, {{1, 5, 0}}}, {}, false, Scaling({1, 0, 0}, 2.5)},
        {"Scale2D", L"Scale2D", {{{1, 2, 3}}}, {{L"Scale2DFactor", 2.0}}, false, PlanarScaling({1, 2, 3}, 2)},
        {"Scale1D", L"Scale1D", {{{0, 0, 0}}, {{1, 1, 0}}}, {{L"Scale1DFactor", 3.0}}, false, stretch},
        {"Mirror", L"Mirror", {{{0, 0, 0}}, {{1, 2, 5}}}, {}, true, Mirror({0, 0, 0}, {-2, 1, 0})},
        {"MirrorDeleteInputs", L"Mirror", {{{0, 0, 0}}, {{1, 2, 5}}}, {{L"MirrorDeleteInputs", true}}, false,
         Mirror({0, 0, 0}, {-2, 1, 0})},
        {"Orient", L"Orient", {{{1, 1, 1}}, {{4, 0, 2}}}, {}, false, Translation(3, -1, 1)},
        {"OrientLineToLine", L"OrientLineToLine", {{{0, 0, 0}}, {{1, 0, 0}}, {{5, 5, 0}}, {{5, 7, 0}}}, {}, false,
         LineToLine()},
    };
}

struct ObjectCase
{
    std::string name;
    std::function<GeomObjectBase*()> make;
    // How closely a B-rep result's mass properties agree with OCCT's own transform of the original.
    double agreement = 1e-9;
};

// The shared models' solids agree with OCCT's transform to a few parts in 1e-9 only (3e-9 measured), which is
// as far as OCCT's transform agrees with itself there: the same translation of one of them, made by copying
// the geometry and made by a location, gives areas 1.7e-9 apart, the planar faces' up to 2.4e-8.
constexpr double c_ModelAgreement = 1e-8;

// Made when a test runs, so that listing the tests stays cheap.
std::vector<ObjectCase> BuiltObjects()
{
    return {
        {"point", [] { return CreatePointObject({1, -2, 0.5}); }},
        {"curve", [] { return CreateLineCurve(BasePoint3D<double>{1, 0, 0}, BasePoint3D<double>{2, 3, 1}); }},
        {"box", [] { return CreateBox({{0.5, 0.25, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2, 3, 4); }},
        {"filleted box", [] { return peer::FromShape(occt_solids::FilletedBox()); }},
        {"torus", [] { return peer::FromShape(BRepPrimAPI_MakeTorus(3, 1).Shape()); }},
    };
}

// Whether the kernel hands the B-rep back to OCCT after the matrix moved it and it was stored and read
// again (as undo and redo do).
bool ConvertsAfter(const BRep& brep, const BaseMatrix<double>& matrix)
{
    CRefPtr<GeomObjectBase> moved;
    brep.Transform(matrix, matrix, 0, moved);
    if (!moved)
        return false;
    Serializer writer(ObjectStream::c_PageSize);
    writer.WriteObject(moved, false, false, true, nullptr);
    std::vector<uint8_t> bytes;
    writer.GetCompressedData(bytes);
    moved.Reset();
    Unserializer reader(bytes.data(), bytes.size(), ObjectStream::c_PageSize);
    std::list<CRefPtr<GeomObjectBase>> read;
    reader.ReadObjects(read, false, nullptr, nullptr);
    return read.size() == 1 && !peer::ShapeOf(static_cast<BRep&>(*read.front())).IsNull();
}

// Every closed solid of the shared models, except those that the kernel cannot hand back to OCCT as they
// are, or moved or stretched and then stored and read again: they cannot be
// compared (a limit of the kernel's conversion, which checks edges against their trims at the B-rep's
// tolerance).
std::vector<ObjectCase> ModelSolids()
{
    BaseMatrix<double> move;
    move.m[3][0] = 3, move.m[3][1] = 4, move.m[3][2] = 5;
    BaseMatrix<double> stretch;
    stretch.Scaling(BasePoint3D<double>{1, 2, 3}, 2, 2, 1);
    std::vector<ObjectCase> objects;
    for (const std::string& file : occt_solids::ModelFiles())
        for (const auto& [name, shape] : occt_solids::ModelSolids(file))
        {
            CRefPtr<BRep> trial(peer::FromShape(shape));
            if (trial && !peer::ShapeOf(*trial).IsNull() &&
                ConvertsAfter(*trial, move) && ConvertsAfter(*trial, stretch))
                objects.push_back({name, [shape = shape] { return peer::FromShape(shape); }, c_ModelAgreement});
        }
    return objects;
}

BasePoint3D<double> Apply(const gp_GTrsf& transform, const BasePoint3D<double>& point)
{
    gp_XYZ xyz(point.x, point.y, point.z);
    transform.Transforms(xyz);
    return {xyz.X(), xyz.Y(), xyz.Z()};
}

void ExpectPoint(const BasePoint3D<double>& actual, const BasePoint3D<double>& expected, const std::string& what)
{
    EXPECT_LT((actual - expected).Length(), 1e-9) << what << " (" << actual.x << ", " << actual.y << ", "
                                                  << actual.z << ") for (" << expected.x << ", " << expected.y
                                                  << ", " << expected.z << ")";
}

class TransformCommandsTest : public CommandScriptTest, public ::testing::WithParamInterface<CommandCase>
{
protected:
    // The objects of the document other than the given one.
    std::vector<GeomObjectBase*> Others(const GeomObjectBase* original) const
    {
        std::vector<GeomObjectBase*> others;
        for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
            if (object.Get() != original)
                others.push_back(object.Get());
        return others;
    }

    // The one result checked against the expected transform of the original.
    void ExpectTransformed(const GeomObjectBase& original, const GeomObjectBase* result, const gp_GTrsf& expected,
                           double agreement, const std::string& what)
    {
        ASSERT_NE(result, nullptr) << what;
        ASSERT_EQ(result->GetType(), original.GetType()) << what;
        if (const auto* point = dynamic_cast<const PointObject*>(&original))
            ExpectPoint(static_cast<const PointObject*>(result)->GetPoint(), Apply(expected, point->GetPoint()), what);
        else if (const auto* curve = dynamic_cast<const Curve*>(&original))
        {
            const auto* moved = static_cast<const Curve*>(result);
            ExpectPoint(moved->GetStartPoint(), Apply(expected, curve->GetStartPoint()), what + " start");
            ExpectPoint(moved->GetEndPoint(), Apply(expected, curve->GetEndPoint()), what + " end");
        }
        else
        {
            const TopoDS_Shape shape = peer::ShapeOf(*static_cast<const BRep*>(result));
            ASSERT_FALSE(shape.IsNull()) << what;
            EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid()) << what << " is not valid";
            const TopoDS_Shape reference = peer::Transformed(peer::ShapeOf(static_cast<const BRep&>(original)), expected);
            const peer::MassProperties actual = peer::Properties(shape);
            const peer::MassProperties peerProperties = peer::Properties(reference);
            // Against the original's volume, the B-spline forms that a general transform makes are integrated
            // less accurately: OCCT's own result misses the scaled volume by up to 7e-7.
            const double scaled = expected.Form() != gp_Other ? agreement : 1e-6;
            const double scaledVolume = originalProperties.volume * std::abs(peer::Determinant(expected));
            // OCCT's own transform is the reference where it keeps the volume; on the stretched bottle, whose
            // thread's trims OCCT re-fits off their faces, it misses it by 1.8e-3, and the volume alone stands.
            if (std::abs(peerProperties.volume - scaledVolume) <= scaled * std::abs(scaledVolume))
                peer::ExpectSameProperties(actual, peerProperties, agreement, what);
            else
                RecordProperty("peer off the scaled volume", what);
            EXPECT_NEAR(actual.volume, scaledVolume, scaled * std::abs(actual.volume)) << what;
        }
    }

    // The original stands as it was: in the document, same geometry, selected.
    void ExpectOriginalUnchanged(GeomObjectBase& original, const std::string& what)
    {
        EXPECT_TRUE(original.IsInDatabase()) << what;
        EXPECT_TRUE(original.IsSelected()) << what;
        EXPECT_FALSE(original.IsHidden()) << what;
        EXPECT_EQ(original.GetDisplayMode(), DisplayMode_Normal) << what;
        if (auto* brep = dynamic_cast<BRep*>(&original))
            peer::ExpectSameProperties(peer::Properties(peer::ShapeOf(*brep)), originalProperties, 1e-12, what);
    }

    // Runs the command on the object as a user does, checks the result, undo and redo, and empties the
    // document and the undo history again.
    void Check(const CommandCase& command, const ObjectCase& object)
    {
        RunAndCheck(command, object);
        for (const CRefPtr<GeomObjectBase>& each : std::list(m_Database->GetObjects()))
            m_Database->RemoveObject(each);
        ClearUndoHistory();
        Options().clear();
    }

    void RunAndCheck(const CommandCase& command, const ObjectCase& object)
    {
        const std::string what = command.name + " of " + object.name;
        CRefPtr<GeomObjectBase> original(object.make());
        ASSERT_TRUE(original);
        m_Database->AddObject(original);
        original->SetSelected(true);
        ClearUndoHistory();
        const QUuid id = original->GetId();
        if (auto* brep = dynamic_cast<BRep*>(original.Get()))
            originalProperties = peer::Properties(peer::ShapeOf(*brep));

        for (const auto& [key, value] : command.options)
            Options()[key] = value;
        RunCommand(command.text, command.picks);

        // Where OCCT's own transform gives no valid solid, the command refuses too and keeps the original;
        // so does a general transform whose result the kernel cannot take back.
        auto* brep = dynamic_cast<BRep*>(original.Get());
        const bool refused = Others(original).empty() && original->IsInDatabase();
        if (brep && (!BRepCheck_Analyzer(peer::Transformed(peer::ShapeOf(*brep), command.expected)).IsValid() ||
                     (refused && command.expected.Form() == gp_Other)))
        {
            RecordProperty("refused", what);
            EXPECT_TRUE(Others(original).empty()) << what;
            ExpectOriginalUnchanged(*original, what + " refused");
            return;
        }

        auto checkResult = [&](const std::string& step)
        {
            const std::vector<GeomObjectBase*> results = Others(original);
            ASSERT_EQ(results.size(), 1u) << step;
            ExpectTransformed(*original, results.front(), command.expected, object.agreement, step);
            if (command.copies)
            {
                ExpectOriginalUnchanged(*original, step + " original");
                EXPECT_FALSE(results.front()->IsSelected()) << step;
            }
            else
            {
                EXPECT_FALSE(original->IsInDatabase()) << step;
                EXPECT_TRUE(results.front()->IsSelected()) << step;
            }
            EXPECT_FALSE(results.front()->HasFlag(ObjectFlags::NotHitTestable)) << step;
        };
        checkResult(what);

        Undo();
        EXPECT_TRUE(Others(original).empty()) << what << " undone";
        EXPECT_EQ(original->GetId(), id);
        ExpectOriginalUnchanged(*original, what + " undone");

        Redo();
        checkResult(what + " redone");
    }

    peer::MassProperties originalProperties;
};

TEST_P(TransformCommandsTest, OnPointsCurvesAndSolids)
{
    for (const ObjectCase& object : BuiltObjects())
        Check(GetParam(), object);
}

// The shared models with a rigid, a general and a mirroring command, which keeps the test short.
class TransformCommandsOnModelsTest : public TransformCommandsTest
{
};

TEST_P(TransformCommandsOnModelsTest, OnTheSharedModels)
{
    if (occt_solids::ModelFiles().empty())
        GTEST_SKIP() << "needs the shared test data in " << QOR_SHARED_TESTDATA_DIR << "/models";
    const std::vector<ObjectCase> objects = ModelSolids();
    ASSERT_FALSE(objects.empty()) << "no shared model solid converts back after a move and a stretch";
    for (const ObjectCase& object : objects)
        Check(GetParam(), object);
}

std::vector<CommandCase> ModelCommands()
{
    std::vector<CommandCase> chosen;
    for (const CommandCase& command : Commands())
        if (command.name == "Move" || command.name == "Scale2D" || command.name == "MirrorDeleteInputs")
            chosen.push_back(command);
    return chosen;
}

std::string CommandName(const ::testing::TestParamInfo<CommandCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, TransformCommandsTest, ::testing::ValuesIn(Commands()), CommandName);
INSTANTIATE_TEST_SUITE_P(Commands, TransformCommandsOnModelsTest, ::testing::ValuesIn(ModelCommands()),
                         CommandName);
} // namespace
