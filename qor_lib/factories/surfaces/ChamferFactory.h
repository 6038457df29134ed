#pragma once

// "chamfer": bevels the edges of solids and polysurfaces by two distances.  Distance B lies on the faces the
// user designated by picking them or the edges around them, distance A on the others.

#include "factories/surfaces/FilletFactoryBase.h"

#include <set>

class IwFace;

class ChamferFactory : public FilletFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"chamfer"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;

    // The faces of the B-rep's working copy that carry distance B, as the last calculation found them.
    const std::set<const IwAObject*>& GetDesignatedFaces() const { return m_DesignatedFaces; }

protected:
    double GetToleranceRadius() const override;
    bool GetParameters() override;
    void PreprocessEdges(const IwBrep* source, const std::vector<IwEdge*>& edges, IwBrep* copy,
                         const std::vector<IwEdge*>& copyEdges) override;
    IwFilletSurfaceGenerator* CreateFilletSurfaceGenerator() override;
    IwFilletSolver* CreateFilletRailGenerator(IwEdgeuse* use, std::vector<std::unique_ptr<IwFilletLaw>>& laws) override;
    bool GetSurfaceSurfaceParams(std::vector<double>& first, std::vector<double>& second, unsigned long& a,
                                 unsigned long& b, double& c, unsigned long& d) override;
    void GetCurveFilletSolutions(CurvePair curves, bool meets, const double params[2],
                                 std::vector<CurveFilletInfo>& solutions) override;
    bool GetCurveKeepHalf(CurvePair curves, bool meets, const double params[2], const CurveFilletInfo& solution,
                          KeepHalf_Type keep[2], BaseParamPlane<double>& plane) override;
    Curve* CreateFilletCurve(const BaseParamPlane<double>& plane, const CurveFilletInfo& solution, CurvePair curves,
                             const KeepHalf_Type keep[2]) override;

private:
    double m_DistanceA = 0, m_DistanceB = 0;
    std::set<const IwAObject*> m_DesignatedFaces;
};
