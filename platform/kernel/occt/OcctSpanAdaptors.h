#pragma once

// OCCT's surface adaptor keeps the polynomial of the last B-spline span it met, and setting one up costs as
// much as a few dozen evaluations through it. Edges' measures and the pacing of their trims sweep along the
// same surfaces again and again, every round of pacing over the whole edge, and the edges of a face along the
// spans of its surface they share: these keep one adaptor for each span met, each asked only at points OCCT
// locates in its span, so that each is set up once for all the sweeps. Every value is then the one a fresh
// adaptor gives, whatever was evaluated before (a point within a rounding below a knot OCCT takes in the span
// above, and sets that span up again where an adaptor has another). A curve's spans cost less to set up again
// than an adaptor of their own costs to make and drop. Only kernel sources include this.

#include <BSplCLib_CacheParams.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Surface.hxx>
#include <Standard_Transient.hxx>

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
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

    // Whether every value is a fresh adaptor's whatever was evaluated before: not for a surface that evaluates
    // through B-splines these do not locate spans of (an offset surface, a sweep of an offset curve).
    bool Shareable() const { return m_shareable; }

private:
    const GeomAdaptor_Surface& Find(double u, double v);

    // How OCCT's cache locates spans along u (0) and v (1), and the knots it locates them among (held with
    // their B-spline); none in a direction without spans to set up.
    struct Spans
    {
        Handle(Standard_Transient) bspline;
        const TColStd_Array1OfReal* flatKnots = nullptr;
        std::optional<BSplCLib_CacheParams> locate;
    };
    void Locate(int along, const Handle(Standard_Transient) & bspline, int degree, bool periodic,
                const TColStd_Array1OfReal& flatKnots);

    Handle(Geom_Surface) m_surface;
    Spans m_spans[2];
    bool m_shareable = true;
    std::unordered_map<std::size_t, std::unique_ptr<GeomAdaptor_Surface>> m_adaptors;
    // The adaptor made to learn the surface's type, for the first span met.
    std::unique_ptr<GeomAdaptor_Surface> m_unused;
    // The adaptor last given and where OCCT surely locates points in its spans.
    const GeomAdaptor_Surface* m_last = nullptr;
    double m_low[2] = {1, 1}, m_high[2] = {0, 0};
};

// The surface adaptors an edge's work evaluates through, by the surface (held, so that none is taken for
// another made where it was). For one thread at a time.
class SpanAdaptorPool
{
public:
    SpanSurfaceAdaptors& Of(const Handle(Geom_Surface) & surface);

    // Drops the adaptors of the surfaces whose values depend on what was evaluated before, for the next edge.
    void EndEdge() { m_ownHistory.clear(); }

private:
    using Held = std::pair<Handle(Geom_Surface), std::unique_ptr<SpanSurfaceAdaptors>>;
    std::unordered_map<const Geom_Surface*, Held> m_shared;
    std::vector<Held> m_ownHistory;
};

// Pools for the edges of one loop, one lent to each edge while its work runs, so that the edges on a thread,
// a face's among them, share the spans they meet: which edges came before does not change a value.
class SpanAdaptorPools
{
public:
    class Lent
    {
    public:
        explicit Lent(SpanAdaptorPools& pools);
        ~Lent();
        Lent(const Lent&) = delete;
        Lent& operator=(const Lent&) = delete;
        SpanAdaptorPool& operator*() const { return *m_pool; }

    private:
        SpanAdaptorPools& m_pools;
        std::unique_ptr<SpanAdaptorPool> m_pool;
    };

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<SpanAdaptorPool>> m_free;
};
