// The crease division's parameter transfer sets up only the linear transfer for an edge that OCCT's
// projecting tool would not project; its answers must be that tool's in every case, where it projects and
// where it does not.

#include "platform/kernel/occt/OcctLinearTransfer.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <ShapeBuild_Edge.hxx>
#include <TColStd_HSequenceOfReal.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <gtest/gtest.h>

#include <string>

namespace
{
struct TransferCase
{
    std::string name;
    bool sameParameter;
    double tolerance;
    bool forceProjection;
    bool projected; // whether OCCT's tool projects, so that a linear answer would be wrong
};

// An edge along the x axis on the plane z = 0 whose 3D curve runs at an uneven pace (a quadratic with its
// middle pole off centre) and whose pcurve runs evenly: projected and linear transfers give different
// parameters.
struct UnevenEdge
{
    TopoDS_Face face;
    TopoDS_Edge edge;

    explicit UnevenEdge(const TransferCase& c)
    {
        BRep_Builder builder;
        builder.MakeFace(face, new Geom_Plane(gp::XOY()), 1e-7);
        TColgp_Array1OfPnt poles(1, 3);
        poles(1) = gp_Pnt(0, 0, 0);
        poles(2) = gp_Pnt(0.8, 0, 0);
        poles(3) = gp_Pnt(1, 0, 0);
        TColStd_Array1OfReal knots(1, 2);
        knots(1) = 0;
        knots(2) = 1;
        TColStd_Array1OfInteger mults(1, 2);
        mults(1) = 3;
        mults(2) = 3;
        edge = BRepBuilderAPI_MakeEdge(new Geom_BSplineCurve(poles, knots, mults, 2)).Edge();
        builder.UpdateEdge(edge, new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0)), face, c.tolerance);
        builder.Range(edge, face, 0, 1);
        builder.SameParameter(edge, c.sameParameter);
        builder.SameRange(edge, Standard_True);
    }
};

// The ranges of the edge's 3D curve and of its pcurve on the face.
std::pair<std::pair<double, double>, std::pair<double, double>> Ranges(const TopoDS_Edge& edge,
                                                                       const TopoDS_Face& face)
{
    double f3 = 0, l3 = 0, f2 = 0, l2 = 0;
    BRep_Tool::Range(edge, f3, l3);
    BRep_Tool::Range(edge, face, f2, l2);
    return {{f3, l3}, {f2, l2}};
}

class LinearTransferTest : public testing::TestWithParam<TransferCase>
{
};

TEST_P(LinearTransferTest, AnswersAsOcctsProjectingTool)
{
    const TransferCase& c = GetParam();
    const UnevenEdge fixture(c);
    OcctLinearTransfer ours;
    ShapeAnalysis_TransferParametersProj occt;
    for (ShapeAnalysis_TransferParametersProj* tool :
         {static_cast<ShapeAnalysis_TransferParametersProj*>(&ours), &occt})
    {
        tool->SetMaxTolerance(1e-3);
        tool->ForceProjection() = c.forceProjection;
        tool->Init(fixture.edge, fixture.face);
    }

    for (const bool to2d : {true, false})
    {
        const double param = 0.3;
        EXPECT_EQ(ours.Perform(param, to2d), occt.Perform(param, to2d)) << (to2d ? "to 2D" : "to 3D");
        // A case whose tool projects must tell a linear answer from OCCT's, or it would show nothing.
        EXPECT_EQ(occt.Perform(param, to2d) != param, c.projected);
    }
    Handle(TColStd_HSequenceOfReal) params = new TColStd_HSequenceOfReal;
    for (const double p : {0.1, 0.5, 0.9})
        params->Append(p);
    const Handle(TColStd_HSequenceOfReal) mine = ours.Perform(params, Standard_True);
    const Handle(TColStd_HSequenceOfReal) theirs = occt.Perform(params, Standard_True);
    ASSERT_EQ(mine->Length(), theirs->Length());
    for (int i = 1; i <= mine->Length(); ++i)
        EXPECT_EQ(mine->Value(i), theirs->Value(i)) << i;
    EXPECT_EQ(ours.IsSameRange(), occt.IsSameRange());

    // A piece of the edge gets its curves' ranges from the tool, from the 3D curve's parameters as from the
    // pcurve's.
    for (const bool is2d : {true, false})
    {
        TopoDS_Edge piece = ShapeBuild_Edge().Copy(fixture.edge, Standard_False);
        TopoDS_Edge check = ShapeBuild_Edge().Copy(fixture.edge, Standard_False);
        ours.TransferRange(piece, 0.2, 0.6, is2d);
        occt.TransferRange(check, 0.2, 0.6, is2d);
        EXPECT_EQ(Ranges(piece, fixture.face), Ranges(check, fixture.face)) << (is2d ? "from 2D" : "from 3D");
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, LinearTransferTest,
                         testing::Values(TransferCase{"SameParameter", true, 1e-7, false, false},
                                         TransferCase{"NotSameParameter", false, 1e-7, false, true},
                                         TransferCase{"AsWideAsTheMaximalTolerance", true, 1e-3, false, true},
                                         TransferCase{"WiderThanTheMaximalTolerance", true, 1e-2, false,
                                                      true},
                                         TransferCase{"ProjectionForced", true, 1e-7, true, true}),
                         [](const testing::TestParamInfo<TransferCase>& info) { return info.param.name; });
} // namespace
