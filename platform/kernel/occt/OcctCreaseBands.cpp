#include "platform/kernel/occt/OcctCreaseBands.h"

#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <ShapeExtend.hxx>
#include <ShapeUpgrade_FaceDivide.hxx>
#include <ShapeUpgrade_ShapeDivide.hxx>
#include <ShapeUpgrade_SplitSurface.hxx>
#include <TColStd_HSequenceOfReal.hxx>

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

// Split values for OCCT's face division: every eighth crease of a face's surface, in the one direction it
// is creased across.
class BandSplit : public ShapeUpgrade_SplitSurface
{
public:
    explicit BandSplit(int order) : m_Order(order) {}

    void Compute(const Standard_Boolean) override
    {
        Handle(Geom_Surface) basis = mySurface;
        while (const auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis))
            basis = trimmed->BasisSurface();
        const auto bspline = Handle(Geom_BSplineSurface)::DownCast(basis);
        if (bspline.IsNull())
            return;
        const std::vector<double> u = Creases(bspline->UKnots(), bspline->UMultiplicities(), bspline->UDegree(),
                                              m_Order, myUSplitValues->First(), myUSplitValues->Last());
        const std::vector<double> v = Creases(bspline->VKnots(), bspline->VMultiplicities(), bspline->VDegree(),
                                              m_Order, myVSplitValues->First(), myVSplitValues->Last());
        if (!u.empty() && !v.empty())
            return;
        const std::vector<double>& creases = u.empty() ? v : u;
        if (creases.size() < 2 * c_CreasesPerBand)
            return;
        Handle(TColStd_HSequenceOfReal) values = new TColStd_HSequenceOfReal;
        for (std::size_t i = c_CreasesPerBand - 1; i + 1 < creases.size(); i += c_CreasesPerBand)
            values->Append(creases[i]);
        if (u.empty())
            SetVSplitValues(values);
        else
            SetUSplitValues(values);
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
    ShapeUpgrade_ShapeDivide divide(faces);
    divide.SetContext(context);
    Handle(ShapeUpgrade_FaceDivide) faceDivide = new ShapeUpgrade_FaceDivide;
    faceDivide->SetSplitSurfaceTool(new BandSplit(order));
    divide.SetSplitFaceTool(faceDivide);
    return divide.Perform(false);
}
