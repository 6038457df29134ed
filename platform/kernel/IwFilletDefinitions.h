#pragma once

// Fillet definitions: what a fillet operation is asked to do along each edge,
// recorded as given. The operation that reads them (the fillet driver's
// corners and filleting) arrives with the fillet command; until then these are
// definitions only.

#include "platform/kernel/IwObject.h"

#include <memory>
#include <optional>
#include <vector>

class IwBrep;
class IwBSplineCurve;
class IwEdgeuse;

// Generators of the fillet's cross-section, with their values as given.
class IwFilletSurfaceGenerator : public IwObject
{
public:
    using IwObject::IwObject;
};

class IwCircularCrossSectionFSG : public IwFilletSurfaceGenerator
{
public:
    IwCircularCrossSectionFSG(IwContext& context, bool flag1, double value, bool flag2, bool flag3)
        : IwFilletSurfaceGenerator(context), m_flag1(flag1), m_value(value), m_flag2(flag2), m_flag3(flag3)
    {
    }
    bool GetFlag1() const { return m_flag1; }
    double GetValue() const { return m_value; }
    bool GetFlag2() const { return m_flag2; }
    bool GetFlag3() const { return m_flag3; }

private:
    bool m_flag1;
    double m_value;
    bool m_flag2, m_flag3;
};

class IwLinearCrossSectionFSG : public IwFilletSurfaceGenerator
{
public:
    using IwFilletSurfaceGenerator::IwFilletSurfaceGenerator;
};

// A blend-curve cross-section of continuity order 1, 2 or 3 (G1, G2, G3) and a bulge.
class IwBlendCurveCrossSectionFSG : public IwFilletSurfaceGenerator
{
public:
    IwBlendCurveCrossSectionFSG(IwContext& context, unsigned continuity, double bulge)
        : IwFilletSurfaceGenerator(context), m_continuity(continuity), m_bulge(bulge)
    {
    }
    unsigned GetContinuity() const { return m_continuity; }
    double GetBulge() const { return m_bulge; }

private:
    unsigned m_continuity;
    double m_bulge;
};

// A radius along an edge: the values at increasing parameters, over the
// interval from the first to the last parameter.
class IwBSplineFilletLaw : public IwObject
{
public:
    IwBSplineFilletLaw(IwContext& context, std::vector<double> parameters, std::vector<double> radii)
        : IwObject(context), m_parameters(std::move(parameters)), m_radii(std::move(radii))
    {
    }
    const std::vector<double>& GetParameters() const { return m_parameters; }
    const std::vector<double>& GetRadii() const { return m_radii; }
    IwExtent1d GetInterval() const { return {m_parameters.front(), m_parameters.back()}; }

private:
    std::vector<double> m_parameters, m_radii;
};

// What to fillet along one edge use: a tolerance, the two angle values and the
// size of the fillet as given.
class IwFilletSolver : public IwObject
{
public:
    IwFilletSolver(IwContext& context, double tolerance, double angle1, double angle2, IwEdgeuse* edgeuse)
        : IwObject(context), m_tolerance(tolerance), m_angle1(angle1), m_angle2(angle2), m_edgeuse(edgeuse)
    {
    }
    double GetTolerance() const { return m_tolerance; }
    double GetAngle1() const { return m_angle1; }
    double GetAngle2() const { return m_angle2; }
    IwEdgeuse* GetEdgeuse() const { return m_edgeuse; }

private:
    double m_tolerance, m_angle1, m_angle2;
    IwEdgeuse* m_edgeuse;
};

class IwConstantDistanceFS : public IwFilletSolver
{
public:
    IwConstantDistanceFS(IwContext& context, double tolerance, double angle1, double angle2, double distance,
                         IwEdgeuse* edgeuse)
        : IwFilletSolver(context, tolerance, angle1, angle2, edgeuse), m_distance(distance)
    {
    }
    double GetDistance() const { return m_distance; }

private:
    double m_distance;
};

class IwConstantRadiusFS : public IwFilletSolver
{
public:
    IwConstantRadiusFS(IwContext& context, double tolerance, double angle1, double angle2, double radius,
                       IwEdgeuse* edgeuse, std::optional<double> second)
        : IwFilletSolver(context, tolerance, angle1, angle2, edgeuse), m_radius(radius), m_second(second)
    {
    }
    double GetRadius() const { return m_radius; }
    std::optional<double> GetSecondValue() const { return m_second; }

private:
    double m_radius;
    std::optional<double> m_second;
};

// A radius that follows a law along the edge; the law stays the caller's.
class IwVariableRadiusFS : public IwFilletSolver
{
public:
    IwVariableRadiusFS(IwContext& context, double tolerance, double angle1, double angle2, double value,
                       IwEdgeuse* edgeuse, IwBSplineFilletLaw* law, long flag)
        : IwFilletSolver(context, tolerance, angle1, angle2, edgeuse), m_value(value), m_law(law),
          m_flag(flag)
    {
    }
    double GetValue() const { return m_value; }
    IwBSplineFilletLaw* GetLaw() const { return m_law; }
    long GetFlag() const { return m_flag; }

private:
    double m_value;
    IwBSplineFilletLaw* m_law;
    long m_flag;
};

// The fillet driver of one B-rep: collects the definitions to run together.
class IwFilletExecutive : public IwObject
{
public:
    IwFilletExecutive(IwContext& context, IwBrep& brep, long mode)
        : IwObject(context), m_brep(&brep), m_mode(mode)
    {
    }
    IwBrep* GetBrep() const { return m_brep; }
    long GetMode() const { return m_mode; }
    // Takes the definition over.
    void LoadFilletSolver(IwFilletSolver* solver) { m_solvers.emplace_back(solver); }
    std::size_t GetSolverCount() const { return m_solvers.size(); }
    IwFilletSolver* GetSolver(std::size_t index) const { return m_solvers[index].get(); }

private:
    IwBrep* m_brep;
    long m_mode;
    std::vector<std::unique_ptr<IwFilletSolver>> m_solvers;
};
