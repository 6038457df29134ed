#include "platform/kernel/occt/OcctBSplineForm.h"

#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <GeomEvaluator_OffsetSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_UndefinedValue.hxx>
#include <Standard_Failure.hxx>

#include <memory>

namespace
{

// Where the basis has no normal at a point, OCCT's offset evaluation evaluates the basis again at points
// stepped toward the middle of the domain, each step twice the last from 1e-9, until one has a normal.
// Beside a collapsed row that takes a step or two. Where the basis has no normal over much of a large
// domain it takes a hundred steps per point, each with the basis' higher derivatives and a thrown
// exception, and the approximation asks thousands of points: minutes for one surface. Past this many
// steps in one approximation the offset counts as having no normal.
constexpr long long kShiftBudget = 4096;

// What one approximation's adaptor and the trims it makes share.
struct ApproximationState
{
    bool failed = false;
    long long evaluations = 0;      // of the offset
    long long basisEvaluations = 0; // one per evaluation, and one more per step off a point without a normal
};

// The basis as OCCT's offset evaluator reads it, counting its evaluations. The evaluator reads the basis'
// first derivatives once per point it tries, so the evaluations beyond one per offset evaluation are the
// steps; past the budget the next one throws, which ends the offset evaluation as a point without a
// normal would.
class CountedBasis : public GeomAdaptor_Surface
{
  public:
    CountedBasis(const Handle(Geom_Surface) & basis, double u0, double u1, double v0, double v1, double tolU,
                 double tolV, std::shared_ptr<ApproximationState> state)
        : GeomAdaptor_Surface(basis, u0, u1, v0, v1, tolU, tolV), m_state(std::move(state))
    {
    }

    void D1(double u, double v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv) const override
    {
        Count();
        GeomAdaptor_Surface::D1(u, v, p, du, dv);
    }

    void D2(double u, double v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu, gp_Vec& dvv,
            gp_Vec& duv) const override
    {
        Count();
        GeomAdaptor_Surface::D2(u, v, p, du, dv, duu, dvv, duv);
    }

    void D3(double u, double v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu, gp_Vec& dvv, gp_Vec& duv,
            gp_Vec& duuu, gp_Vec& dvvv, gp_Vec& duuv, gp_Vec& duvv) const override
    {
        Count();
        GeomAdaptor_Surface::D3(u, v, p, du, dv, duu, dvv, duv, duuu, dvvv, duuv, duvv);
    }

  private:
    void Count() const
    {
        if (++m_state->basisEvaluations - m_state->evaluations > kShiftBudget)
            throw Standard_Failure("the offset's basis has no normal over too much of its domain");
    }

    std::shared_ptr<ApproximationState> m_state;
};

// Evaluates as GeomAdaptor_Surface does until an evaluation fails; that is noted, and from then on
// every evaluation gives zeros, so the approximation, whose result is thrown away, meets a constant
// and ends at once instead of cutting toward its patch limit. The approximation trims its adaptor to
// each patch it works on, so trims stay guarded and share the note. The offset is evaluated by the
// evaluator GeomAdaptor_Surface makes for it, over a counted basis, so its steps are bounded.
class GuardedSurface : public GeomAdaptor_Surface
{
  public:
    GuardedSurface(const Handle(Geom_Surface) & surface, std::shared_ptr<ApproximationState> state)
        : GeomAdaptor_Surface(surface), m_state(std::move(state))
    {
        CountBasis();
    }

    Handle(Adaptor3d_Surface) UTrim(double first, double last, double tolerance) const override
    {
        return new GuardedSurface(*this, first, last, myVFirst, myVLast, tolerance, myTolV);
    }

    Handle(Adaptor3d_Surface) VTrim(double first, double last, double tolerance) const override
    {
        return new GuardedSurface(*this, myUFirst, myULast, first, last, myTolU, tolerance);
    }

    gp_Pnt Value(double u, double v) const override
    {
        gp_Pnt p;
        D0(u, v, p);
        return p;
    }

    void D0(double u, double v, gp_Pnt& p) const override
    {
        Guarded([&] { GeomAdaptor_Surface::D0(u, v, p); }, p);
    }

    void D1(double u, double v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv) const override
    {
        Guarded([&] { GeomAdaptor_Surface::D1(u, v, p, du, dv); }, p, du, dv);
    }

    void D2(double u, double v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu, gp_Vec& dvv,
            gp_Vec& duv) const override
    {
        Guarded([&] { GeomAdaptor_Surface::D2(u, v, p, du, dv, duu, dvv, duv); }, p, du, dv, duu, dvv, duv);
    }

    void D3(double u, double v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu, gp_Vec& dvv, gp_Vec& duv,
            gp_Vec& duuu, gp_Vec& dvvv, gp_Vec& duuv, gp_Vec& duvv) const override
    {
        Guarded([&] { GeomAdaptor_Surface::D3(u, v, p, du, dv, duu, dvv, duv, duuu, dvvv, duuv, duvv); }, p, du,
                dv, duu, dvv, duv, duuu, dvvv, duuv, duvv);
    }

    gp_Vec DN(double u, double v, int nu, int nv) const override
    {
        gp_Vec d;
        Guarded([&] { d = GeomAdaptor_Surface::DN(u, v, nu, nv); }, d);
        return d;
    }

  private:
    GuardedSurface(const GuardedSurface& source, double u0, double u1, double v0, double v1, double tolU,
                   double tolV)
        : GeomAdaptor_Surface(source.mySurface, u0, u1, v0, v1, tolU, tolV), m_state(source.m_state)
    {
        CountBasis();
    }

    // The evaluator GeomAdaptor_Surface loads for an offset, made the same way over a counted basis.
    void CountBasis()
    {
        const Handle(Geom_OffsetSurface) offset = Handle(Geom_OffsetSurface)::DownCast(mySurface);
        if (offset.IsNull() || mySurfaceType != GeomAbs_OffsetSurface)
            return;
        myNestedEvaluator = new GeomEvaluator_OffsetSurface(
            new CountedBasis(offset->BasisSurface(), myUFirst, myULast, myVFirst, myVLast, myTolU, myTolV, m_state),
            offset->Offset(), offset->OsculatingSurface());
    }

    template <typename Evaluation, typename... Outputs>
    void Guarded(Evaluation evaluate, Outputs&... outputs) const
    {
        if (!m_state->failed)
        {
            ++m_state->evaluations;
            try
            {
                evaluate();
                return;
            }
            catch (const Standard_Failure&)
            {
                m_state->failed = true;
            }
        }
        ((outputs = Outputs()), ...);
    }

    std::shared_ptr<ApproximationState> m_state;
};

// GeomConvert's own approximation of a trimmed surface it has no exact form for: the same tolerance,
// continuities, degrees and patch count, so that a surface defined everywhere gets the same net.
Handle(Geom_BSplineSurface) GuardedApproximation(const Handle(Geom_RectangularTrimmedSurface) & surface)
{
    const GeomAdaptor_Surface adaptor(surface);
    const GeomAbs_Shape continuity =
        adaptor.NbUIntervals(GeomAbs_C2) > 1 || adaptor.NbVIntervals(GeomAbs_C2) > 1 ? GeomAbs_C1 : GeomAbs_C2;
    const int maxSegments = 4 * (adaptor.NbUIntervals(GeomAbs_CN) + 1) * (adaptor.NbVIntervals(GeomAbs_CN) + 1);
    auto state = std::make_shared<ApproximationState>();
    Handle(Geom_BSplineSurface) nurbs;
    {
        const GeomConvert_ApproxSurface approximation(new GuardedSurface(surface, state), 1e-4, continuity,
                                                      continuity, 14, 14, maxSegments, 1);
        nurbs = approximation.Surface();
    }
    if (state->failed)
        throw Geom_UndefinedValue("the offset surface has a point without a normal");
    return nurbs;
}

} // namespace

Handle(Geom_BSplineSurface) OcctBSplineForm(const Handle(Geom_RectangularTrimmedSurface) & surface)
{
    const Handle(Geom_OffsetSurface) offset = Handle(Geom_OffsetSurface)::DownCast(surface->BasisSurface());
    if (!offset.IsNull() && offset->Surface().IsNull())
        return GuardedApproximation(surface);
    return GeomConvert::SurfaceToBSplineSurface(surface);
}
