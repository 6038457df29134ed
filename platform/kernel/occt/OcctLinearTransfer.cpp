/*
 * Init chooses between linear and projecting transfer for an edge, and the other methods follow
 * that choice until the next Init. Each names its base class outright, so the linear path bypasses
 * the projecting class, whose set-up was not run.
 */
#include "platform/kernel/occt/OcctLinearTransfer.h"

#include <BRep_Tool.hxx>

void OcctLinearTransfer::Init(const TopoDS_Edge& edge, const TopoDS_Face& face)
{
    // The comparison is strict: an edge exactly as wide as myMaxTolerance is projected.
    m_Linear =
        !ForceProjection() && BRep_Tool::SameParameter(edge) && BRep_Tool::Tolerance(edge) < myMaxTolerance;
    if (m_Linear)
        ShapeAnalysis_TransferParameters::Init(edge, face);
    else
        ShapeAnalysis_TransferParametersProj::Init(edge, face);
}

Handle(TColStd_HSequenceOfReal) OcctLinearTransfer::Perform(const Handle(TColStd_HSequenceOfReal) & params,
                                                            const Standard_Boolean to2d)
{
    return m_Linear ? ShapeAnalysis_TransferParameters::Perform(params, to2d)
                    : ShapeAnalysis_TransferParametersProj::Perform(params, to2d);
}

Standard_Real OcctLinearTransfer::Perform(const Standard_Real param, const Standard_Boolean to2d)
{
    return m_Linear ? ShapeAnalysis_TransferParameters::Perform(param, to2d)
                    : ShapeAnalysis_TransferParametersProj::Perform(param, to2d);
}

// Must take the same path as Init did, since the projecting version relies on adaptors the linear
// set-up never builds.
void OcctLinearTransfer::TransferRange(TopoDS_Edge& newEdge, const Standard_Real prevPar,
                                       const Standard_Real currPar, const Standard_Boolean is2d)
{
    if (m_Linear)
        ShapeAnalysis_TransferParameters::TransferRange(newEdge, prevPar, currPar, is2d);
    else
        ShapeAnalysis_TransferParametersProj::TransferRange(newEdge, prevPar, currPar, is2d);
}
