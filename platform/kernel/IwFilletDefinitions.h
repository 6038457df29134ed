#pragma once

// Fillet definitions: what a fillet operation is asked to do along each edge,
// recorded as given, and the fillet driver that runs them together on one
// B-rep (IwFilletExecutive.cpp).

#include "platform/kernel/IwObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IwBrep;
class IwBSplineCurve;
class IwEdgeuse;
class IwFace;
class IwVertex;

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

// The class code of radius laws: the kernel's plain object code.
constexpr long IW_TYPE_FILLET_LAW = 11001;

// A radius along an edge, asked at edge parameters.
class IwFilletLaw : public IwObject
{
public:
    using IwObject::IwObject;
    long GetType() const override { return IW_TYPE_FILLET_LAW; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_FILLET_LAW || IwObject::IsKindOf(type); }
    // The radius at t of the edge's interval (out[0]) and its first and second
    // derivatives by the interval's normalised parameter (out[1], out[2]);
    // `reversed` runs the law from the interval's end. IW_SUCCESS, or
    // IW_ERR_GENERAL where the law has no value.
    virtual IwStatus Evaluate(double t, const IwExtent1d& interval, bool reversed, double out[3]) const = 0;
    // A radius that changes linearly from start to end, which the fillet keeps exact.
    virtual bool IsLinearLaw() const { return false; }
};

// The normalised parameter of t in the interval: exactly 0 and 1 at its ends.
inline double IwFilletLawParameter(double t, const IwExtent1d& interval, bool reversed)
{
    double u = t == interval.min ? 0 : t == interval.max ? 1 : (t - interval.min) / interval.GetLength();
    return reversed ? 1 - u : u;
}

class IwLinearFilletLaw : public IwFilletLaw
{
public:
    IwLinearFilletLaw(IwContext& context, double start, double end) : IwFilletLaw(context), m_start(start), m_end(end)
    {
    }
    IwStatus Evaluate(double t, const IwExtent1d& interval, bool reversed, double out[3]) const override;
    bool IsLinearLaw() const override { return true; }
    double GetStartRadius() const { return m_start; }
    double GetEndRadius() const { return m_end; }

private:
    double m_start, m_end;
};

// A radius along an edge: the values at increasing parameters, over the
// interval from the first to the last parameter, which is laid onto the edge's
// interval; straight between the values.
class IwBSplineFilletLaw : public IwFilletLaw
{
public:
    IwBSplineFilletLaw(IwContext& context, std::vector<double> parameters, std::vector<double> radii)
        : IwFilletLaw(context), m_parameters(std::move(parameters)), m_radii(std::move(radii))
    {
    }
    const std::vector<double>& GetParameters() const { return m_parameters; }
    const std::vector<double>& GetRadii() const { return m_radii; }
    IwExtent1d GetInterval() const { return {m_parameters.front(), m_parameters.back()}; }
    IwStatus Evaluate(double t, const IwExtent1d& interval, bool reversed, double out[3]) const override;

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
    // The cross-section the fillet has along the edge; stays the caller's.
    // None is a circular section.
    void SetSurfaceGenerator(IwFilletSurfaceGenerator* generator) { m_generator = generator; }
    IwFilletSurfaceGenerator* GetSurfaceGenerator() const { return m_generator; }

private:
    double m_tolerance, m_angle1, m_angle2;
    IwEdgeuse* m_edgeuse;
    IwFilletSurfaceGenerator* m_generator = nullptr;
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
                       IwEdgeuse* edgeuse, IwFilletLaw* law, long flag)
        : IwFilletSolver(context, tolerance, angle1, angle2, edgeuse), m_value(value), m_law(law),
          m_flag(flag)
    {
    }
    double GetValue() const { return m_value; }
    IwFilletLaw* GetLaw() const { return m_law; }
    long GetFlag() const { return m_flag; }

private:
    double m_value;
    IwFilletLaw* m_law;
    long m_flag;
};

// A vertex where edges filleted together meet. A straight corner is not
// rounded by a corner patch: the edges meeting there are filleted one after
// another, each later fillet cutting through the earlier ones.
struct IwFilletCorner
{
    IwVertex* vertex = nullptr;
    bool straight = false;
};

// The faces one fillet run made: a round along each filleted edge (a strip between the two faces it
// touches), and a corner patch where rounds meet at a vertex.
struct IwFilletRounds
{
    std::vector<IwFace*> rounds;
    std::vector<IwFace*> corners;
};

// The fillet driver of one B-rep: collects the definitions to run together and
// fillets the B-rep in place.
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

    // One corner for each vertex that two or more loaded edges share, in the
    // order the edges were loaded. IW_ERR_GENERAL when a definition has no
    // edge use of this B-rep.
    IwStatus CreateFilletCorners();
    std::vector<IwFilletCorner>& GetCorners() { return m_corners; }

    // Fillets every loaded edge at once and replaces the B-rep's contents by
    // the result (see the kernel README, "Fillets"). The B-rep is unchanged on
    // failure: IW_ERR_GENERAL when there is nothing to fillet, the definitions
    // ask for what cannot be honoured (blend sections, a radius law on a chain
    // of several edges, sizes at or below the B-rep's tolerance), or OCCT
    // cannot fillet the edges or leaves an invalid shape.
    IwStatus DoFilleting();

    // What DoFilleting does to the rounds of each fillet run before it combines the runs (straight
    // corners) or takes the run as the result: called with the run as a B-rep whose elements carry the
    // attributes of the ones they came from, and the faces the run made; false fails the filleting, and
    // so does a run the finisher leaves invalid (DoFilleting checks each finished run). With split
    // corners, each corner patch reaches the finisher cut into four-sided pieces, from a point inside it
    // to the middle of each of its sides (the sides cut there too); the corners listed are then the pieces.
    using RoundFinisher = std::function<bool(IwBrep& run, const IwFilletRounds& made)>;
    void SetRoundFinisher(RoundFinisher finisher, bool splitCorners = false)
    {
        m_finisher = std::move(finisher);
        m_splitCorners = splitCorners;
    }

private:
    IwBrep* m_brep;
    long m_mode;
    RoundFinisher m_finisher;
    bool m_splitCorners = false;
    std::vector<std::unique_ptr<IwFilletSolver>> m_solvers;
    std::vector<IwFilletCorner> m_corners;
};
