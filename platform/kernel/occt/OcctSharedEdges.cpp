#include "platform/kernel/occt/OcctSharedEdges.h"

#include <TopoDS_Iterator.hxx>

#include <algorithm>

namespace
{
bool ByShape(const std::pair<const TopoDS_TShape*, TopLoc_Location>& a, const TopoDS_TShape* b)
{
    return a.first < b;
}
} // namespace

bool OcctEdgeSet::Contains(const TopoDS_Shape& edge) const
{
    const TopoDS_TShape* shape = edge.TShape().get();
    for (auto it = std::lower_bound(m_edges.begin(), m_edges.end(), shape, ByShape);
         it != m_edges.end() && it->first == shape; ++it)
        if (it->second == edge.Location())
            return true;
    return false;
}

std::vector<OcctEdgeSet> EdgesOfEarlierFaces(const std::vector<TopoDS_Face>& faces)
{
    // Every use of an edge by a wire of a face, in the faces' order, and then by shape: the uses of one shape
    // at one place after the first face's are held by later faces. The maps of shapes would allocate for each
    // use, an explorer for each face; an edge outside the wires is only left to be checked again.
    struct Use
    {
        const TopoDS_TShape* shape;
        std::size_t face;
        TopLoc_Location place;
    };
    std::vector<Use> uses;
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (TopoDS_Iterator w(faces[i]); w.More(); w.Next())
            for (TopoDS_Iterator e(w.Value()); w.Value().ShapeType() == TopAbs_WIRE && e.More(); e.Next())
                uses.push_back({e.Value().TShape().get(), i, e.Value().Location()});
    std::stable_sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) { return a.shape < b.shape; });
    std::vector<OcctEdgeSet> earlier(faces.size());
    for (std::size_t begin = 0, end = 0; begin < uses.size(); begin = end)
    {
        for (end = begin + 1; end < uses.size() && uses[end].shape == uses[begin].shape; ++end)
            ;
        for (std::size_t k = begin + 1; k < end; ++k)
        {
            // The first face holding the edge at this place (the uses of a shape are in the faces' order)
            // takes its steps; a seam met twice in its own face stays that face's.
            std::size_t first = begin;
            while (!(uses[first].place == uses[k].place))
                ++first;
            if (uses[first].face != uses[k].face)
                earlier[uses[k].face].m_edges.emplace_back(uses[k].shape, uses[k].place);
        }
    }
    // Each face's edges came in order of shape.
    return earlier;
}
