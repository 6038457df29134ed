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
// (only the first and the last point may be held).
int N_fitcwu(NLibWorkspace& workspace, const double* points, const std::vector<double>& weights,
             const std::vector<double>& parameters, const std::vector<double>& knots, long degree,
             NLibCurve*& curve);
// The least-squares plane a·x + b·y + c·z + d = 0 with (a, b, c) of unit length.
int G_lsqpln(const double* points, long count, double plane[4]);
// Knots for interpolating points and a derivative at every point (degree 2 or 3).
int N_fitkad(const std::vector<double>& parameters, long degree, std::vector<double>& knots);
// The curve through the points with the derivatives (3 doubles each) at the parameters.
int N_fitcfu(NLibWorkspace& workspace, const double* points, const double* derivatives,
             const std::vector<double>& parameters, const std::vector<double>& knots, long degree,
             NLibCurve*& curve);
