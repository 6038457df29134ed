#include "platform/kernel/IwBrepPointLocator.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctAffineSurface.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_ExtPC.hxx>
#include <BRepExtrema_ExtPF.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace
{
// A face or edge with its box and its projection set-up, made when first needed.
template <class Extrema> struct Element
{
    TopoDS_Shape shape;
    IwTopology* kernel = nullptr;
    Bnd_Box box;
    std::unique_ptr<Extrema> extrema;
};

// A face also knows, once asked, whether its surface is an affine image of its parameters: a point's foot
// on such a face is then found without a search.
struct FaceElement : Element<BRepExtrema_ExtPF>
{
    bool surfaceKnown = false;
    std::optional<OcctAffineSurface> affine;
};

double BoxDistance(const Bnd_Box& box, const gp_Pnt& p)
{
    if (box.IsVoid())
        return std::numeric_limits<double>::infinity();
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const double dx = std::max({x0 - p.X(), 0.0, p.X() - x1});
    const double dy = std::max({y0 - p.Y(), 0.0, p.Y() - y1});
    const double dz = std::max({z0 - p.Z(), 0.0, p.Z() - z1});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

template <class E> std::vector<E> Elements(const IwOcctShape& cached, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape shapes;
    TopExp::MapShapes(cached.shape, kind, shapes);
    std::vector<E> out;
    for (int i = 1; i <= shapes.Extent(); ++i)
    {
        E element;
        element.shape = shapes(i);
        element.kernel = cached.map.Find(shapes(i));
        if (!element.kernel || (kind == TopAbs_EDGE && BRep_Tool::Degenerated(TopoDS::Edge(shapes(i)))))
            continue;
        BRepBndLib::Add(shapes(i), element.box, false);
        out.push_back(std::move(element));
    }
    return out;
}

// How far inside a solid a point must lie to count as inside it, as the distance query takes it.
constexpr double c_InsideTolerance = 0.001;

int Rank(const IwSolution& solution)
{
    const long type = solution.element->GetType();
    return type == IW_TYPE_VERTEX ? 0 : type == IW_TYPE_EDGE ? 1 : 2;
}
} // namespace

struct IwBrepPointLocator::Impl
{
    std::shared_ptr<const IwOcctShape> cached;
    double tolerance = 0;
    std::vector<std::pair<Bnd_Box, std::unique_ptr<BRepClass3d_SolidClassifier>>> solids;
    std::vector<std::pair<gp_Pnt, IwTopology*>> vertices;
    std::vector<Element<BRepExtrema_ExtPC>> edges;
    std::vector<FaceElement> faces;
};

IwBrepPointLocator::IwBrepPointLocator(const IwBrep& brep, double tolerance) : m_impl(std::make_unique<Impl>())
{
    m_impl->tolerance = std::max(tolerance, 1e-12);
    if (brep.CheckLinks() != IW_SUCCESS)
        return;
    try
    {
        m_impl->cached = CachedOcctShape(brep);
        const IwOcctShape& cached = *m_impl->cached;
        if (cached.shape.IsNull())
            return;
        // The distance query tests insideness only when the whole shape is one solid.
        TopTools_IndexedMapOfShape solids;
        if (cached.shape.ShapeType() == TopAbs_SOLID)
            solids.Add(cached.shape);
        for (int i = 1; i <= solids.Extent(); ++i)
        {
            Bnd_Box box;
            BRepBndLib::Add(solids(i), box, false);
            m_impl->solids.emplace_back(box, std::make_unique<BRepClass3d_SolidClassifier>(solids(i)));
        }
        TopTools_IndexedMapOfShape vertices;
        TopExp::MapShapes(cached.shape, TopAbs_VERTEX, vertices);
        for (int i = 1; i <= vertices.Extent(); ++i)
            if (IwTopology* kernel = cached.map.Find(vertices(i)))
                m_impl->vertices.emplace_back(BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))), kernel);
        m_impl->edges = Elements<Element<BRepExtrema_ExtPC>>(cached, TopAbs_EDGE);
        m_impl->faces = Elements<FaceElement>(cached, TopAbs_FACE);
    }
    catch (const Standard_Failure&)
    {
        m_impl->solids.clear();
        m_impl->vertices.clear();
        m_impl->edges.clear();
        m_impl->faces.clear();
    }
}

IwBrepPointLocator::~IwBrepPointLocator() = default;

IwStatus IwBrepPointLocator::Locate(const IwPoint3d& point, std::vector<IwSolution>& solutions, double maxDistance)
{
    solutions.clear();
    Impl& impl = *m_impl;
    const double eps = impl.tolerance;
    const gp_Pnt p = ToOcct(point);
    // Each answer with its element's place in the locator's lists, which orders answers of one kind.
    std::vector<std::pair<std::size_t, IwSolution>> found;
    double best = std::numeric_limits<double>::infinity();
    const auto add = [&](std::size_t place, IwTopology* element, double distance, std::vector<double> params) {
        if (distance > best + eps)
            return;
        best = std::min(best, distance);
        IwSolution solution;
        solution.element = element;
        solution.distance = distance;
        solution.params = std::move(params);
        found.emplace_back(place, std::move(solution));
    };
    try
    {
        // Inside material the solver's answer is the solid itself, which is no element: nothing is found.
        for (const auto& [box, classifier] : impl.solids)
            if (BoxDistance(box, p) == 0)
            {
                classifier->Perform(p, c_InsideTolerance);
                if (classifier->State() == TopAbs_IN)
                    return IW_ERR_GENERAL;
            }
        // Vertices first: they are cheap and bound the search of the rest; then faces, so that a point on a
        // face skips the edges farther off than it. The answer does not depend on the order: an element
        // is passed over only when its box lies beyond the best distance so far.
        for (std::size_t i = 0; i < impl.vertices.size(); ++i)
            add(i, impl.vertices[i].second, p.Distance(impl.vertices[i].first), {});
        const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(p).Vertex();
        // The faces nearest by their boxes first: the face the point lies on soon bounds the rest.
        std::vector<std::pair<double, std::size_t>> near;
        for (std::size_t i = 0; i < impl.faces.size(); ++i)
            if (const double distance = BoxDistance(impl.faces[i].box, p); distance <= best + eps)
                near.emplace_back(distance, i);
        std::sort(near.begin(), near.end());
        for (const auto& [boxDistance, place] : near)
        {
            if (boxDistance > best + eps)
                break;
            FaceElement& face = impl.faces[place];
            const TopoDS_Face& occtFace = TopoDS::Face(face.shape);
            if (!face.surfaceKnown)
            {
                face.affine = OcctAffineSurface::Of(BRep_Tool::Surface(occtFace));
                face.surfaceKnown = true;
            }
            if (face.affine)
            {
                // The plane's one extremum is the foot, kept inside the face or on its boundary as the
                // projection keeps it.
                const gp_Pnt2d uv = face.affine->Parameters(p);
                const TopAbs_State state =
                    BRepClass_FaceClassifier(occtFace, uv, BRep_Tool::Tolerance(occtFace)).State();
                if (state == TopAbs_IN || state == TopAbs_ON)
                    add(place, face.kernel, face.affine->Distance(p), {uv.X(), uv.Y()});
                continue;
            }
            if (!face.extrema)
                face.extrema = std::make_unique<BRepExtrema_ExtPF>(vertex, occtFace, Extrema_ExtFlag_MIN, Extrema_ExtAlgo_Tree);
            else
                face.extrema->Perform(vertex, occtFace);
            if (!face.extrema->IsDone())
                continue;
            for (int i = 1; i <= face.extrema->NbExt(); ++i)
            {
                double u = 0, v = 0;
                face.extrema->Parameter(i, u, v);
                add(place, face.kernel, std::sqrt(face.extrema->SquareDistance(i)), {u, v});
            }
        }
        for (std::size_t place = 0; place < impl.edges.size(); ++place)
        {
            Element<BRepExtrema_ExtPC>& edge = impl.edges[place];
            if (BoxDistance(edge.box, p) > best + eps)
                continue;
            if (!edge.extrema)
                edge.extrema = std::make_unique<BRepExtrema_ExtPC>(vertex, TopoDS::Edge(edge.shape));
            else
                edge.extrema->Perform(vertex);
            if (!edge.extrema->IsDone())
                continue;
            for (int i = 1; i <= edge.extrema->NbExt(); ++i)
                if (edge.extrema->IsMin(i))
                    add(place, edge.kernel, std::sqrt(edge.extrema->SquareDistance(i)), {edge.extrema->Parameter(i)});
        }
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
    if (!(best <= maxDistance))
        return IW_ERR_GENERAL;
    // Vertices before edges before faces, each kind in the order of its list.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::pair(Rank(a.second), a.first) < std::pair(Rank(b.second), b.first);
    });
    // Every answer within the tolerance of the least distance counts as lying at it.
    for (auto& [place, solution] : found)
        if (solution.distance <= best + eps)
        {
            solution.distance = best;
            solutions.push_back(std::move(solution));
        }
    solutions.erase(std::unique(solutions.begin(), solutions.end(),
                                [](const IwSolution& a, const IwSolution& b) { return a.element == b.element; }),
                    solutions.end());
    return solutions.empty() ? IW_ERR_GENERAL : IW_SUCCESS;
}
