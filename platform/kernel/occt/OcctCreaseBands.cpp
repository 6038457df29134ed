#include "platform/kernel/occt/OcctCreaseBands.h"

#include "platform/kernel/occt/OcctCreaseFaceDivide.h"
#include "platform/kernel/occt/OcctCreaseSurfaceSplit.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <ShapeExtend.hxx>
#include <ShapeUpgrade_FaceDivide.hxx>
#include <ShapeUpgrade_ShapeDivide.hxx>
#include <ShapeUpgrade_SplitSurface.hxx>
#include <TColStd_HSequenceOfReal.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <vector>

namespace
{
constexpr int c_CreasesPerBand = 8;

// The knots of one direction strictly inside (first, last) that leave less than `order` derivatives
// continuous.
std::vector<double> Creases(const TColStd_Array1OfReal& knots, const TColStd_Array1OfInteger& multiplicities,
                            int degree, int order, double first, double last)
{
    std::vector<double> creases;
    for (int i = knots.Lower(); i <= knots.Upper(); ++i)
        if (degree - multiplicities(i) < order && knots(i) > first && knots(i) < last)
            creases.push_back(knots(i));
    return creases;
}

Handle(Geom_BSplineSurface) BSplineBasis(Handle(Geom_Surface) surface)
{
    while (const auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
        surface = trimmed->BasisSurface();
    return Handle(Geom_BSplineSurface)::DownCast(surface);
}

// The creases of the one direction a surface is creased across within the bounds, at least two bands' worth;
// empty otherwise. `acrossU` tells which direction.
std::vector<double> BandCreases(const Geom_BSplineSurface& surface, int order, double u0, double u1, double v0,
                                double v1, bool& acrossU)
{
    std::vector<double> u = Creases(surface.UKnots(), surface.UMultiplicities(), surface.UDegree(), order, u0, u1);
    std::vector<double> v = Creases(surface.VKnots(), surface.VMultiplicities(), surface.VDegree(), order, v0, v1);
    if (!u.empty() && !v.empty())
        return {};
    acrossU = !u.empty();
    std::vector<double>& creases = acrossU ? u : v;
    if (creases.size() < 2 * c_CreasesPerBand)
        return {};
    return std::move(creases);
}

// Split values for OCCT's face division: every eighth crease of a face's surface, in the one direction it
// is creased across; the bands' grid closed apart as the division's own.
class BandSplit : public OcctGridClosedApart<ShapeUpgrade_SplitSurface>
{
public:
    explicit BandSplit(int order) : m_Order(order) {}

    void Compute(const Standard_Boolean) override
    {
        const Handle(Geom_BSplineSurface) bspline = BSplineBasis(mySurface);
        if (bspline.IsNull())
            return;
        bool acrossU = false;
        const std::vector<double> creases =
            BandCreases(*bspline, m_Order, myUSplitValues->First(), myUSplitValues->Last(), myVSplitValues->First(),
                        myVSplitValues->Last(), acrossU);
        if (creases.empty())
            return;
        Handle(TColStd_HSequenceOfReal) values = new TColStd_HSequenceOfReal;
        for (std::size_t i = c_CreasesPerBand - 1; i + 1 < creases.size(); i += c_CreasesPerBand)
            values->Append(creases[i]);
        if (acrossU)
            SetUSplitValues(values);
        else
            SetVSplitValues(values);
        myNbResultingCol = myUSplitValues->Length() - 1;
        myNbResultingRow = myVSplitValues->Length() - 1;
        myStatus = ShapeExtend::EncodeStatus(ShapeExtend_DONE1);
    }

private:
    const int m_Order;
};
} // namespace

bool DivideIntoBands(const TopoDS_Shape& faces, int order, const Handle(ShapeBuild_ReShape)& context)
{
    // OCCT's division goes through every face it is given, also where it divides nothing: only faces whose
    // surfaces are creased enough go to it.
    BRep_Builder builder;
    TopoDS_Compound creased;
    builder.MakeCompound(creased);
    bool any = false;
    for (TopExp_Explorer f(faces, TopAbs_FACE); f.More(); f.Next())
    {
        const Handle(Geom_BSplineSurface) bspline = BSplineBasis(BRep_Tool::Surface(TopoDS::Face(f.Current())));
        if (bspline.IsNull())
            continue;
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        bspline->Bounds(u0, u1, v0, v1);
        bool acrossU = false;
        if (BandCreases(*bspline, order, u0, u1, v0, v1, acrossU).empty())
            continue;
        builder.Add(creased, f.Current());
        any = true;
    }
    if (!any)
        return false;
    ShapeUpgrade_ShapeDivide divide(creased);
    divide.SetContext(context);
    Handle(ShapeUpgrade_FaceDivide) faceDivide = new OcctCreaseFaceDivide;
    faceDivide->SetSplitSurfaceTool(new BandSplit(order));
    divide.SetSplitFaceTool(faceDivide);
    return divide.Perform(false);
}
