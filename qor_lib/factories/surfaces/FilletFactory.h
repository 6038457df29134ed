#pragma once

// "fillet": rounds the edges of solids and polysurfaces with a constant radius, a radius that varies
// through point sets along the edges, a constant distance between the round's contact lines, or blend
// cross-sections.  Inputs after the declared six describe point sets in triples: the points, their radius
// and a text that makes the set linear when it contains "linear".

#include "factories/surfaces/CubicBlendFilletLaw.h"
#include "factories/surfaces/FilletFactoryBase.h"
#include "runtime/Point.h"

#include <vector>

class FilletFactory : public FilletFactoryBase
{
public:
    struct PointSet
    {
        double radius = 0;
        bool linear = false;
        std::vector<BasePoint3D<double>> points;
    };

    static const wchar_t* GetFactoryName() { return L"fillet"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;

    // The radius stations of one edge (parameter 0 at its start, 1 at its end) before the radius law is
    // chosen from them; empty for an edge no point set lies on.  Sizes and points are taken as given.
    std::vector<RadiusStation> GetRadiusStations(const IwEdge* edge, double radius, bool& linear) const;
    const std::vector<PointSet>& GetPointSets() const { return m_PointSets; }

protected:
    double GetToleranceRadius() const override { return m_Radius; }
    bool GetParameters() override;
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
    void GetPointSetPoints(size_t k, std::vector<BasePoint3D<double>>& points) const override;

private:
    std::vector<PointSet> ReadPointSets() const;
    // "G1", "G2", "G3" as 1, 2, 3; 0 for any other shape.
    unsigned GetBlendContinuity() const;
    bool IsConstantDistance() const;

    double m_Radius = 0;
    std::vector<PointSet> m_PointSets;
};
