#include "platform/kernel/NLib.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctNLib.h"

int N_inurbs(NLibWorkspace& workspace)
{
    workspace.curves.clear();
    workspace.surfaces.clear();
    return 0;
}

int N_enurbs(NLibWorkspace& workspace)
{
    return N_inurbs(workspace);
}

NLibCurve* S_getcur(NLibWorkspace& workspace, long controlCount, long degree, long knotCount)
{
    if (degree < 1 || controlCount < degree + 1 || knotCount != controlCount + degree + 1)
        return nullptr;
    auto curve = std::make_unique<NLibCurve>();
    curve->controlCount = controlCount;
    curve->degree = degree;
    curve->knots.resize(knotCount);
    curve->points.resize(4 * controlCount);
    workspace.curves.push_back(std::move(curve));
    return workspace.curves.back().get();
}

NLibSurface* S_getsur(NLibWorkspace& workspace, long countU, long countV, long degreeU, long degreeV,
                      long knotCountU, long knotCountV)
{
    if (degreeU < 1 || degreeV < 1 || countU < degreeU + 1 || countV < degreeV + 1 ||
        knotCountU != countU + degreeU + 1 || knotCountV != countV + degreeV + 1)
        return nullptr;
    auto surface = std::make_unique<NLibSurface>();
    surface->countU = countU;
    surface->countV = countV;
    surface->degreeU = degreeU;
    surface->degreeV = degreeV;
    surface->knotsU.resize(knotCountU);
    surface->knotsV.resize(knotCountV);
    surface->points.resize(4 * countU * countV);
    workspace.surfaces.push_back(std::move(surface));
    return workspace.surfaces.back().get();
}

int U_curcop(const IwBSplineCurve& source, NLibCurve& target)
{
    const Handle(Geom_BSplineCurve)& nurbs = OcctGeometry(source).Nurbs();
    NLibCurve copy;
    if (nurbs.IsNull() || !ToNLib(*nurbs, copy) || copy.controlCount != target.controlCount ||
        copy.degree != target.degree || copy.knots.size() != target.knots.size())
        return 1;
    target = std::move(copy);
    return 0;
}

int U_surcop(const IwBSplineSurface& source, NLibSurface& target)
{
    const Handle(Geom_BSplineSurface)& nurbs = OcctGeometry(source).Nurbs();
    NLibSurface copy;
    if (nurbs.IsNull() || !ToNLib(*nurbs, copy) || copy.countU != target.countU ||
        copy.countV != target.countV || copy.degreeU != target.degreeU || copy.degreeV != target.degreeV ||
        copy.knotsU.size() != target.knotsU.size() || copy.knotsV.size() != target.knotsV.size())
        return 1;
    target = std::move(copy);
    return 0;
}
