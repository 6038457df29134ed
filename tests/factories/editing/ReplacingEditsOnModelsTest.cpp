// The B-rep edits on every closed solid of the shared models, launched from their scripts: separated into
// faces and joined again, one face deleted, and trimmed by a plane through the middle with nothing
// picked.  OCCT checks every result and measures the areas and volumes.

#include "ReplacingEditsFixture.h"

#include "OcctSolids.h"

#include "database/Selection.h"
#include "objects/Primitives.h"
#include "runtime/BoundingBox.h"

#include <BRepGProp.hxx>

namespace
{
// Loads the closed solids of the shared models once per test and runs a replacing command on each
// in turn, comparing areas and volumes that OCCT measured before the command with those of the
// shown results. Each loop pass adds its own model, and the results are found by asking the
// document what is shown, so a pass must end with an emptied document or its leftovers would be
// counted in the next one.
class ReplacingEditsOnModelsTest : public ReplacingEditsTest
{
protected:
    void SetUp() override
    {
        if (occt_solids::ModelFiles().empty())
            GTEST_SKIP() << "needs the shared test data in " << QOR_SHARED_TESTDATA_DIR << "/models";
        // A solid is kept only if its B-rep converts back to an OCCT shape, since the tests
        // measure and check through that conversion.
        for (const std::string& file : occt_solids::ModelFiles())
            for (auto& [name, shape] : occt_solids::ModelSolids(file))
                if (CRefPtr<BRep> trial(peer::FromShape(shape));
                    trial && !peer::ShapeOf(*trial).IsNull())
                    solids.emplace_back(name, shape);
        ASSERT_FALSE(solids.empty());
    }

    void Clear()
    {
        // Iterates over a copy of the list, because removing objects changes the database's own.
        for (const CRefPtr<GeomObjectBase>& object : std::list(m_Database->GetObjects()))
            m_Database->RemoveObject(object);
        ClearUndoHistory();
    }

    std::vector<std::pair<std::string, TopoDS_Shape>> solids;
};

double RelativeDifference(double a, double b)
{
    // Relative to b, the expected value. The floor avoids dividing by zero: 0 against 0 gives 0,
    // while 1 against 0 gives a huge number that fails the comparison.
    return std::abs(a - b) / std::max(std::abs(b), 1e-300);
}

TEST_F(ReplacingEditsOnModelsTest, SeparatedIntoFacesAndJoinedAgainGivesTheSolidBack)
{
    for (const auto& [name, shape] : solids)
    {
        BRep* model = Add(peer::FromShape(shape));
        // Measured on the converted model rather than on the source shape, so that conversion
        // differences don't count against the commands.
        const peer::MassProperties expected = peer::Properties(peer::ShapeOf(*model));
        const size_t faces = model->GetFaces().size();
        RunCommand(L"Separate");
        std::vector<BRep*> pieces = Shown<BRep>();
        // A solid with a single face has nothing to separate and stays one object.
        EXPECT_EQ(pieces.size(), faces > 1 ? faces : 1u) << name;
        for (BRep* piece : pieces)
            piece->SetSelected(true);
        RunWithUndo(L"Join");
        // RunWithUndo ends with a redo, so this looks up the redone result.
        const std::vector<BRep*> joined = Shown<BRep>();
        ASSERT_EQ(joined.size(), 1u) << name;
        EXPECT_TRUE(IsValid(*joined[0])) << name;
        EXPECT_TRUE(joined[0]->IsSolid()) << name;
        const peer::MassProperties actual = peer::Properties(peer::ShapeOf(*joined[0]));
        EXPECT_LT(RelativeDifference(std::abs(actual.volume), std::abs(expected.volume)), 1e-6) << name;
        EXPECT_LT(RelativeDifference(actual.area, expected.area), 1e-6) << name;
        Clear();
    }
}

TEST_F(ReplacingEditsOnModelsTest, DeletingAFaceLeavesAValidOpenBRepWithoutItsArea)
{
    for (const auto& [name, shape] : solids)
    {
        // Added unselected, so that the face selected below is the whole selection.
        BRep* model = Add(peer::FromShape(shape), false);
        const double area = Area(*model);
        Face* face = model->GetFaces()[model->GetFaces().size() / 2].Get();
        GProp_GProps faceProperties;
        IwShapeMap map;
        // The map filled by this conversion leads from the kernel's face to its OCCT face, which
        // must be measured before the command replaces the model.
        const TopoDS_Shape modelShape = ToOcctShape(*model->GetIwBrep(), &map);
        BRepGProp::SurfaceProperties(map.FindShape(face->GetIwFace()), faceProperties, 1e-11);
        face->SetSelected(true);
        RunWithUndo(L"Delete");
        EXPECT_FALSE(model->IsInDatabase()) << name;
        double remaining = 0;
        for (const BRep* brep : Shown<BRep>())
        {
            EXPECT_TRUE(IsValid(*brep)) << name;
            EXPECT_FALSE(brep->IsSolid()) << name;
            remaining += Area(*brep);
        }
        // For a unit cube, 6 - 1 = 5 must remain, summed over however many pieces are left.
        EXPECT_LT(RelativeDifference(remaining, area - faceProperties.Mass()), 1e-6) << name;
        Clear();
    }
}

TEST_F(ReplacingEditsOnModelsTest, TrimmedByAPlaneThroughTheMiddleGivesFragmentsOfTheWholeArea)
{
    for (const auto& [name, shape] : solids)
    {
        BRep* model = Add(peer::FromShape(shape), false);
        const double area = Area(*model);
        BoundingBox box;
        model->GetBoundingBox(box);
        const double size = (box.max - box.min).Length();
        // Tilted a little, so that it meets no face of the model along the face.
        BaseParamPlane<double> frame;
        BasePoint3D<double> normal{0.1, 0.2, 1};
        normal.Normalize();
        // Perpendicular to the normal: 1 * 0.1 - 0.1 * 1 = 0.
        frame.xaxis = BasePoint3D<double>{1, 0, -0.1}.Normalize();
        frame.yaxis = normal.Cross(frame.xaxis).Normalize();
        frame.zaxis = normal;
        // Stepping back by size along both axes centres a plane of side 2 * size on the box, whose
        // corners lie only size / 2 from its centre.
        frame.origin = (box.min + box.max) * 0.5 - (frame.xaxis + frame.yaxis) * size;
        BRep* cutter = Add(CreatePlane(frame, 2 * size, 2 * size));
        ClearSelection(false, false);
        cutter->SetSelected(true);
        // The model picked, and "Done" with no fragment picked.
        RunWithUndo(L"Trim", {}, {ObjectPick{{model}, L"done"}, ObjectPick{{}, L"done"}});
        EXPECT_FALSE(model->IsInDatabase()) << name;
        double total = 0;
        size_t fragments = 0;
        for (const BRep* brep : Shown<BRep>())
        {
            // The cutter stays shown and its area is no part of the model's.
            if (brep == cutter)
                continue;
            ++fragments;
            EXPECT_TRUE(IsValid(*brep)) << name;
            total += Area(*brep);
        }
        EXPECT_GE(fragments, 2u) << name;
        // The cut adds no area, so the fragments are not capped: a 2 x 3 x 4 box must still total
        // 52.
        EXPECT_LT(RelativeDifference(total, area), 1e-6) << name;
        Clear();
    }
}
} // namespace
