#pragma once

// The fitting library: plain records of B-spline curves and surfaces and the
// calls that work on them. Every use runs between N_inurbs and N_enurbs on a
// workspace of its own; records taken from a workspace die with it, so results
// are copied out first. Calls return 0 for success and 1 for failure.

#include <memory>
#include <vector>

class IwBSplineCurve;
class IwBSplineSurface;

// A B-spline curve: `controlCount` homogeneous control points (x·w, y·w, z·w, w),
// the full knot vector of controlCount + degree + 1 values ("natural knots").
struct NLibCurve
{
    long controlCount = 0;
    long degree = 0;
    std::vector<double> knots;
    std::vector<double> points; // 4 per control point
    bool rational = false;
};

// A B-spline surface: the control net u index fastest, homogeneous as for curves.
struct NLibSurface
{
    long countU = 0, countV = 0;
    long degreeU = 0, degreeV = 0;
    std::vector<double> knotsU, knotsV;
    std::vector<double> points; // 4 per control point, index (i + countU·j)
    bool rational = false;
};

struct NLibWorkspace
{
    std::vector<std::unique_ptr<NLibCurve>> curves;
    std::vector<std::unique_ptr<NLibSurface>> surfaces;
};

int N_inurbs(NLibWorkspace& workspace);
int N_enurbs(NLibWorkspace& workspace);

// Records sized for the counts; null when a count is impossible.
NLibCurve* S_getcur(NLibWorkspace& workspace, long controlCount, long degree, long knotCount);
NLibSurface* S_getsur(NLibWorkspace& workspace, long countU, long countV, long degreeU, long degreeV,
                      long knotCountU, long knotCountV);

// Copies a kernel curve or surface into a record of the same size.
int U_curcop(const IwBSplineCurve& source, NLibCurve& target);
int U_surcop(const IwBSplineSurface& source, NLibSurface& target);

// Unclamps the knot vector at both ends (the curve keeps its shape over its interval).
int N_curunc(NLibCurve& curve);
// Clamps the curve to [start, end] (end knots of full multiplicity).
int N_igsccp(NLibCurve& curve, double start, double end);
// Unclamps a surface in direction 1 (u), 2 (v) or 3 (both).
int N_surunc(NLibSurface& surface, int direction);
// Clamps the surface to [u0, u1] × [v0, v1].
int N_igsscp(NLibSurface& surface, double u0, double u1, double v0, double v1);

// Reweights the curve over its interval [start, end] (a rational reparametrization:
// the shape and the control points stay) so that its end weights become the given ones.
int N_gprcew(NLibCurve& curve, double start, double end, double weight);
int N_gprsew(NLibCurve& curve, double start, double end, double startWeight, double endWeight);

// Points are given as 3 doubles each.

// Parameters of the points in [0, 1]: method 1 chord length, 2 centripetal, 3 uniform.
int N_fitcpa(const double* points, long count, int method, std::vector<double>& parameters);
// Knots for interpolating at the parameters with the degree (averaging).
int N_fitkni(const std::vector<double>& parameters, long degree, std::vector<double>& knots);
// The curve of the degree and knots through the points at the parameters.
int N_fitciu(NLibWorkspace& workspace, const double* points, const std::vector<double>& parameters,
             const std::vector<double>& knots, long degree, NLibCurve*& curve);
// The curve through the points with the given end derivatives (either may be
// null), its knots chosen here.
int N_fitcik(NLibWorkspace& workspace, const double* points, const std::vector<double>& parameters, long degree,
             const double* startTangent, const double* endTangent, NLibCurve*& curve);
// Knots for a least-squares fit with `controlCount` control points.
int N_fitkna(const std::vector<double>& parameters, long controlCount, long degree, std::vector<double>& knots);
// Weighted least-squares fit; a point weight of −1 holds that point exactly
// (only the first and the last point may be held). With derivatives (one per
// point, 3 doubles each) the curve's first derivatives are fitted too, with the
// point's weight; at a held end the derivative is held as well.
int N_fitcwu(NLibWorkspace& workspace, const double* points, const std::vector<double>& weights,
             const std::vector<double>& parameters, const std::vector<double>& knots, long degree,
             NLibCurve*& curve, const double* derivatives = nullptr);
// The least-squares plane a·x + b·y + c·z + d = 0 with (a, b, c) of unit length.
int G_lsqpln(const double* points, long count, double plane[4]);
// Knots for interpolating points and a derivative at every point (degree 2 or 3).
int N_fitkad(const std::vector<double>& parameters, long degree, std::vector<double>& knots);
// The curve through the points with the derivatives (3 doubles each) at the parameters.
int N_fitcfu(NLibWorkspace& workspace, const double* points, const double* derivatives,
             const std::vector<double>& parameters, const std::vector<double>& knots, long degree,
             NLibCurve*& curve);

// Parameters of a grid of nu × nv points (rows of nu, u fastest) in [0, 1]:
// each direction's values are the averages of its rows' (or columns') parameters
// by the method.
int N_fitspa(const double* points, long nu, long nv, int method, std::vector<double>& u,
             std::vector<double>& v);
// The surface of the degrees and knots through the grid at the parameters.
int N_fitsiu(NLibWorkspace& workspace, const double* points, const std::vector<double>& u,
             const std::vector<double>& v, const std::vector<double>& knotsU,
             const std::vector<double>& knotsV, long degreeU, long degreeV, NLibSurface*& surface);

// Boundary tangents of a grid (3 doubles each, null for a list not given):
// uStart and uEnd one per row (nv) for the u boundaries, vStart and vEnd one
// per column (nu) for the v boundaries. Mode 1 takes them as derivatives by the
// parameter; mode 2 as directions, scaled by the length of their row or column
// per parameter. A zero vector in a given list is estimated from its row or column.
struct NLibGridTangents
{
    const double* uStart = nullptr;
    const double* uEnd = nullptr;
    const double* vStart = nullptr;
    const double* vEnd = nullptr;
    int mode = 1;
};
// The surface through the grid with the boundary tangents, knots chosen here
// (the corners' cross derivatives are zero).
int N_fitsit(NLibWorkspace& workspace, const double* points, const std::vector<double>& u,
             const std::vector<double>& v, long degreeU, long degreeV, const NLibGridTangents& tangents,
             NLibSurface*& surface);

// Shapes the curve so that each constraint group holds: at group g's parameter,
// the derivatives of the listed orders (0 the point itself) change by the listed
// vectors. Group g's orders and vectors start at starts[g] and number
// extraCounts[g] + 1. Only control points whose free flag is 1 move; the change
// is the smallest that meets the constraints. Orders above 2 are refused.
int N_shacca(NLibCurve& curve, const std::vector<int>& freeFlags, const std::vector<double>& parameters,
             const std::vector<long>& starts, const std::vector<long>& extraCounts, const std::vector<int>& orders,
             const std::vector<double>& changes);
// The same for a surface: constraint k at (u[k], v[k]) with orders (orderU[k],
// orderV[k]) changes by changes[3k..3k+2]; free flags per row (u index) and per
// column (v index). Mixed orders on rational surfaces are refused.
int N_shasca(NLibSurface& surface, const std::vector<int>& freeU, const std::vector<int>& freeV,
             const std::vector<double>& u, const std::vector<double>& v, const std::vector<int>& orderU,
             const std::vector<int>& orderV, const std::vector<double>& changes);
// Extends the surface past one of its ends (direction 1 u, 2 v; end 1 start, 2 end) by a length.
int N_surxsr(NLibSurface& surface, int direction, int end, int mode, double length);
// The point and the partial derivatives up to order 2 at (u, v), which may lie
// outside the domain (the end spans continue): out[0] S, [1] Su, [2] Sv, [3] Suu,
// [4] Suv, [5] Svv, 3 doubles each.
int N_sureve(const NLibSurface& surface, double u, double v, int order, int mode, double out[18]);

// Whether the curves share degree and knots (within 1e-12 of the first curve's interval length).
int U_arecco(const std::vector<NLibCurve*>& curves, int& compatible);
// Changes the clamped curves, which share one parameter interval, in place so
// that they share degree and knots, their shapes kept within the tolerance.
int N_tooacc(NLibWorkspace& workspace, std::vector<NLibCurve*>& curves, double tolerance);
// The same for clamped surfaces in direction 1 (u), 2 (v) or 3 (both); their
// ranges in the chosen directions must agree.
int N_toosco(NLibWorkspace& workspace, std::vector<NLibSurface*>& surfaces, int direction);
// The surface through compatible sections at the loft parameters, with the knots
// and degree across them: direction 1 across u (the sections lie along v), 2 across v.
int N_ascgsu(NLibWorkspace& workspace, const std::vector<const NLibCurve*>& sections,
             const std::vector<double>& parameters, const std::vector<double>& knots, long degree, int direction,
             NLibSurface*& surface);

// A non-rational curve through `pointCount` points of the arc of `radius` about
// `centre` from centre + radius·x to centre + radius·(cos(angle)·x + sin(angle)·y)
// (x, y orthonormal, angle in radians); `mode` 3: a cubic.
int N_appcu2(NLibWorkspace& workspace, const double centre[3], const double x[3], const double y[3], double radius,
             double angle, long pointCount, int mode, NLibCurve*& curve);
// Records a fitting-library error of a routine in the host's log.
void E_seterr(int code, const char* routine);
