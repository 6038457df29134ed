#pragma once

// OCCT's projecting parameter transfer between an edge's 3D curve and its pcurve, set up for projection only
// where OCCT projects. OCCT's tool projects only for an edge that is not same-parameter or is at least as
// wide as the maximal tolerance (or when asked to), and transfers linearly otherwise; yet its set-up builds
// the curve-on-surface adaptors for every edge (v3_Camera: 9.5 M instructions over the 744 edges the crease
// division splits, every one of them same-parameter and far narrower). For an edge it would not project, this
// tool is set up as the linear transfer alone and answers as it. PreformSegment, which no caller of the
// division's tools uses, is left out: it would read OCCT's set-up of an earlier edge. Only kernel sources
// include this.

#include <ShapeAnalysis_TransferParametersProj.hxx>

class OcctLinearTransfer : public ShapeAnalysis_TransferParametersProj
{
public:
    void Init(const TopoDS_Edge& edge, const TopoDS_Face& face) override;
    Handle(TColStd_HSequenceOfReal)
        Perform(const Handle(TColStd_HSequenceOfReal) & params, const Standard_Boolean to2d) override;
    Standard_Real Perform(const Standard_Real param, const Standard_Boolean to2d) override;
    void TransferRange(TopoDS_Edge& newEdge, const Standard_Real prevPar, const Standard_Real currPar,
                       const Standard_Boolean is2d) override;

    DEFINE_STANDARD_RTTI_INLINE(OcctLinearTransfer, ShapeAnalysis_TransferParametersProj)

private:
    // Whether the edge last set up is one OCCT's tool transfers linearly.
    bool m_Linear = false;
};
