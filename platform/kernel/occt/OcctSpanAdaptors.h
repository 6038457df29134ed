#pragma once

// OCCT's surface adaptor keeps the polynomial of the last B-spline span it met, and setting one up costs as
// much as a few dozen evaluations through it. An edge's measures and the pacing of its trims sweep along the
// same surfaces again and again, every round of pacing over the whole edge: these keep one adaptor for each
// span met, so that each is set up once for all the sweeps. Every value is still an adaptor's own: a span's
// polynomial does not depend on the parameters it was set up from (only within a rounding below a knot does
// an adaptor's value depend on which of the two spans it set up last, as with one adaptor for all). A curve's
// spans cost less to set up again than an adaptor of their own costs to make and drop. Only kernel sources
// include this.

#include <GeomAdaptor_Surface.hxx>
#include <Geom_Surface.hxx>

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// A surface's adaptors, one for each pair of spans of its B-spline (or of the B-spline curve it sweeps) met.
class SpanSurfaceAdaptors
{
public:
    explicit SpanSurfaceAdaptors(const Handle(Geom_Surface) & surface);

    // The adaptor to evaluate at (u, v).
    const GeomAdaptor_Surface& At(double u, double v)
    {
        if (u >= m_low[0] && u < m_high[0] && v >= m_low[1] && v < m_high[1])
            return *m_last;
        return Find(u, v);
    }

private:
    const GeomAdaptor_Surface& Find(double u, double v);

    Handle(Geom_Surface) m_surface;
    // The distinct knots in u and v; empty in a direction without spans to set up.
    std::vector<double> m_knots[2];
    std::unordered_map<std::size_t, std::unique_ptr<GeomAdaptor_Surface>> m_spans;
    // The adaptor last given and the spans it was given for.
    const GeomAdaptor_Surface* m_last = nullptr;
    double m_low[2] = {1, 1}, m_high[2] = {0, 0};
};

// The surface adaptors one edge's work evaluates through, by the surface (held, so that none is taken for
// another made where it was). For one thread.
class SpanAdaptorPool
{
public:
    SpanSurfaceAdaptors& Of(const Handle(Geom_Surface) & surface);

private:
    std::vector<std::pair<Handle(Geom_Surface), std::unique_ptr<SpanSurfaceAdaptors>>> m_surfaces;
};
