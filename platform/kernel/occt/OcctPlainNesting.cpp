#include "platform/kernel/occt/OcctPlainNesting.h"

#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Lin2d.hxx>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// The fewest steps the classifier samples a circular trim's range in.
constexpr int c_LeastSteps = 40;
// The most samples it takes of one trim: four times the most its adaptor gives (300).
constexpr double c_MostSamples = 1200;
// Wires of more edges are left to the classifier: the walk below pairs every end with every start.
constexpr std::size_t c_MostEdges = 64;
// The most chords an arc is cut into for its crossings: a point closer to the arc is left to the classifier.
constexpr int c_MostPieces = 4096;
// The margin above rounding that every distance kept apart here clears, against the coordinates' size.
constexpr double c_Rounding = 1e-9;

double Cross(const gp_XY& a, const gp_XY& b)
{
    return a.X() * b.Y() - a.Y() * b.X();
}

// One edge's trim as the wire runs it, from `from` to `to` (decreasing where the edge is reversed).
struct Trim
{
    std::optional<gp_Lin2d> line;
    std::optional<gp_Circ2d> circle;
    double from = 0, to = 0;
    gp_XY start, end;
    TopoDS_Vertex first, last;
    // How far a side between two of the classifier's samples of the trim strays from it, and how far a sample
    // strays from the line through its neighbours (the classifier's own tolerance, its "fleche").
    double sagitta = 0, fleche = 0;
    double length = 0;

    gp_XY Value(double t) const { return (line ? ElCLib::Value(t, *line) : ElCLib::Value(t, *circle)).XY(); }

    double Distance(const gp_XY& p) const
    {
        if (line)
        {
            const gp_XY along = end - start;
            const double t = std::clamp((p - start).Dot(along) / along.SquareModulus(), 0.0, 1.0);
            return (p - (start + t * along)).Modulus();
        }
        const gp_XY centre = circle->Location().XY();
        const double radius = circle->Radius(), fromCentre = (p - centre).Modulus();
        if (fromCentre <= 0)
            return radius;
        const double low = std::min(from, to), high = std::max(from, to);
        const double at = ElCLib::InPeriod(ElCLib::Parameter(*circle, gp_Pnt2d(p)), low, low + 2 * M_PI);
        return at <= high ? std::abs(radius - fromCentre)
                          : std::min((p - start).Modulus(), (p - end).Modulus());
    }

    // Adds to `winding` the crossings of a ray from p, which lies `distance` from the trim, by the trim's
    // chords, each counted by the way it crosses: the chords of all trims and the gaps between them close a
    // polygon, whose crossings sum to its winding about p. On an arc, the chords are short enough that p lies
    // outside the sliver between each and its piece of arc, so that each winds about p as its piece does.
    // False where that takes too many chords.
    bool AddCrossings(const gp_XY& p, double distance, int& winding) const
    {
        int pieces = 1;
        if (circle)
        {
            const double radius = circle->Radius();
            // Pieces of at most half a turn, so that each sliver is the segment its chord cuts off.
            const double widest = std::min(M_PI, 2 * std::acos(std::max(-1.0, 1 - distance / (2 * radius))));
            const double needed = std::ceil(std::abs(to - from) / widest);
            if (!(needed <= c_MostPieces))
                return false;
            pieces = std::max(1, static_cast<int>(needed));
        }
        gp_XY a = start;
        for (int k = 1; k <= pieces; ++k)
        {
            const gp_XY b = k == pieces ? end : Value(from + (to - from) * k / pieces);
            AddCrossing(a, b, p, winding);
            a = b;
        }
        return true;
    }

    // The chord a to b crossing the ray from p along +u: upwards with p on its left, or downwards with p on
    // its right, each end counted on one side only.
    static void AddCrossing(const gp_XY& a, const gp_XY& b, const gp_XY& p, int& winding)
    {
        if (a.Y() <= p.Y())
        {
            if (b.Y() > p.Y() && Cross(b - a, p - a) > 0)
                ++winding;
        }
        else if (b.Y() <= p.Y() && Cross(b - a, p - a) < 0)
            --winding;
    }

    // Twice the area (x dy - y dx) / 2 swept along the trim about the origin.
    double Swept() const
    {
        if (line)
            return Cross(start, end);
        const gp_Ax22d& axes = circle->Axis();
        const double turn = Cross(axes.XDirection().XY(), axes.YDirection().XY());
        const double radius = circle->Radius();
        return Cross(circle->Location().XY(), end - start) + radius * radius * turn * (to - from);
    }
};

// The edge's trim on the forward face; nothing where it is not a line or a circle the classifier samples as
// assumed above.
std::optional<Trim> TrimOf(const TopoDS_Shape& shape, const TopoDS_Face& forward)
{
    if (shape.ShapeType() != TopAbs_EDGE ||
        (shape.Orientation() != TopAbs_FORWARD && shape.Orientation() != TopAbs_REVERSED))
        return std::nullopt;
    const TopoDS_Edge& edge = TopoDS::Edge(shape);
    if (BRep_Tool::Degenerated(edge))
        return std::nullopt;
    double first = 0, last = 0;
    const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, forward, first, last);
    if (curve.IsNull() || Precision::IsInfinite(first) || Precision::IsInfinite(last) ||
        !(last - first > 1e-6))
        return std::nullopt;
    const Geom2dAdaptor_Curve adaptor(curve, first, last);
    Trim trim;
    if (adaptor.GetType() == GeomAbs_Line)
        trim.line = adaptor.Line();
    else if (adaptor.GetType() == GeomAbs_Circle && last - first <= 2 * M_PI + Precision::PConfusion())
        trim.circle = adaptor.Circle();
    else
        return std::nullopt;
    const bool reversed = edge.Orientation() == TopAbs_REVERSED;
    trim.from = reversed ? last : first;
    trim.to = reversed ? first : last;
    trim.start = trim.Value(trim.from);
    trim.end = trim.Value(trim.to);
    TopExp::Vertices(edge, trim.first, trim.last, Standard_True);
    if (trim.first.IsNull() || trim.last.IsNull())
        return std::nullopt;
    if (trim.circle)
    {
        const double radius = trim.circle->Radius(), span = last - first;
        trim.length = radius * span;
        trim.sagitta = radius * (1 - std::cos(span / (2 * c_LeastSteps)));
        trim.fleche = radius * (1 - std::cos(span / c_LeastSteps));
    }
    else
        trim.length = (trim.end - trim.start).Modulus();
    // The classifier drops a sample within Precision::Confusion of the one before in space, which the plane,
    // placed without scaling, keeps as in its parameters.
    if (!(trim.length / c_MostSamples > 2 * Precision::Confusion()))
        return std::nullopt;
    return trim;
}

// The trims in the order the wire runs them, each vertex starting one edge: the classifier's polygon runs
// them so, whichever edge its explorer starts with. Nothing where the edges do not follow one another in one
// cycle.
std::optional<std::vector<Trim>> Cycle(const TopoDS_Wire& outer, const TopoDS_Face& forward)
{
    std::vector<Trim> trims;
    std::vector<TopoDS_Shape> edges;
    for (TopoDS_Iterator e(outer); e.More(); e.Next())
    {
        if (edges.size() == c_MostEdges ||
            std::any_of(edges.begin(), edges.end(),
                        [&](const TopoDS_Shape& met) { return met.IsSame(e.Value()); }))
            return std::nullopt;
        std::optional<Trim> trim = TrimOf(e.Value(), forward);
        if (!trim)
            return std::nullopt;
        edges.push_back(e.Value());
        trims.push_back(std::move(*trim));
    }
    std::vector<std::size_t> order;
    std::size_t at = 0;
    do
    {
        order.push_back(at);
        std::size_t next = trims.size();
        for (std::size_t j = 0; j < trims.size(); ++j)
            if (trims[j].first.IsSame(trims[at].last))
            {
                if (next != trims.size())
                    return std::nullopt;
                next = j;
            }
        if (next == trims.size())
            return std::nullopt;
        at = next;
    } while (at != 0 && order.size() < trims.size());
    if (at != 0 || order.size() != trims.size())
        return std::nullopt;
    std::vector<Trim> walked;
    walked.reserve(trims.size());
    for (const std::size_t i : order)
        walked.push_back(std::move(trims[i]));
    return walked;
}

bool OnUnscaledPlane(const TopoDS_Face& forward)
{
    TopLoc_Location placement;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(forward, placement);
    return !surface.IsNull() && surface->DynamicType() == STANDARD_TYPE(Geom_Plane) &&
           std::abs(placement.Transformation().ScaleFactor()) == 1;
}
} // namespace

bool IsSurelyInsideOuterWire(const TopoDS_Face& forward, const TopoDS_Wire& outer,
                             const std::vector<gp_Pnt2d>& points)
{
    if (!OnUnscaledPlane(forward))
        return false;
    const std::optional<std::vector<Trim>> cycle = Cycle(outer, forward);
    if (!cycle)
        return false;
    const std::vector<Trim>& trims = *cycle;
    const double count = static_cast<double>(trims.size());
    // The widest gap between a trim's end and the next one's start, which a side of the polygon may cross;
    // the area the trims go about with those gaps closed, and their length; the largest coordinate.
    double gap = 0, swept = 0, length = 0, size = 1, fleche = Precision::PConfusion(), strays = 0;
    for (std::size_t i = 0; i < trims.size(); ++i)
    {
        const Trim& trim = trims[i];
        const gp_XY& next = trims[(i + 1) % trims.size()].start;
        gap = std::max(gap, (next - trim.end).Modulus());
        swept += trim.Swept() + Cross(trim.end, next);
        length += trim.length;
        fleche = std::max(fleche, trim.fleche);
        strays += trim.sagitta * trim.length;
        for (const gp_XY& p : {trim.start, trim.end})
            size = std::max({size, std::abs(p.X()), std::abs(p.Y())});
        if (trim.circle)
            size = std::max({size, std::abs(trim.circle->Location().X()) + trim.circle->Radius(),
                             std::abs(trim.circle->Location().Y()) + trim.circle->Radius()});
    }
    // The polygon's area differs from the trims' by the slivers between its sides and their arcs and by the
    // triangles across the gaps. It must keep the trims' turn, and its area against its perimeter must stay
    // above the classifier's tolerance, or it samples the wire again.
    const double area = 0.5 * swept, clear = area - strays - count * gap * length;
    if (!(clear > 0) || !(fleche <= clear / (length + count * gap)))
        return false;
    for (const gp_Pnt2d& point : points)
    {
        const gp_XY p = point.XY();
        const double margin =
            2 * fleche + gap + c_Rounding * std::max({size, std::abs(p.X()), std::abs(p.Y())});
        int winding = 0;
        for (std::size_t i = 0; i < trims.size(); ++i)
        {
            const double distance = trims[i].Distance(p);
            if (!(distance - trims[i].sagitta > margin) || !trims[i].AddCrossings(p, distance, winding))
                return false;
            Trim::AddCrossing(trims[i].end, trims[(i + 1) % trims.size()].start, p, winding);
        }
        if (winding != 1)
            return false;
    }
    return true;
}
