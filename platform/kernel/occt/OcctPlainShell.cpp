#include "platform/kernel/occt/OcctPlainShell.h"

#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <numeric>
#include <vector>

namespace
{
bool IsOriented(const TopoDS_Shape& shape)
{
    return shape.Orientation() == TopAbs_FORWARD || shape.Orientation() == TopAbs_REVERSED;
}

int Root(std::vector<int>& parent, int i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}
} // namespace

bool IsPlainClosedShell(const TopoDS_Shell& shell)
{
    // Each use of an edge by a face's wire, with its orientation as the check meets it there (the iterators
    // compose orientations and places as its explorers do).
    struct Use
    {
        const TopoDS_TShape* shape;
        TopLoc_Location place;
        TopAbs_Orientation orientation;
        int face;
        bool degenerated;
    };
    std::vector<Use> uses;
    std::vector<const TopoDS_TShape*> faces;
    int count = 0;
    for (TopoDS_Iterator f(shell); f.More(); f.Next(), ++count)
    {
        const TopoDS_Shape& face = f.Value();
        if (face.ShapeType() != TopAbs_FACE || !IsOriented(face))
            return false;
        faces.push_back(face.TShape().get());
        for (TopoDS_Iterator w(face); w.More(); w.Next())
        {
            if (w.Value().ShapeType() != TopAbs_WIRE)
                return false;
            for (TopoDS_Iterator e(w.Value()); e.More(); e.Next())
            {
                if (e.Value().ShapeType() != TopAbs_EDGE || !IsOriented(e.Value()))
                    return false;
                uses.push_back({e.Value().TShape().get(), e.Value().Location(), e.Value().Orientation(),
                                count, BRep_Tool::Degenerated(TopoDS::Edge(e.Value()))});
            }
        }
    }
    // Faces told apart by shape alone: a face met twice, at one place or two, is left to the check.
    std::sort(faces.begin(), faces.end());
    if (count == 0 || std::adjacent_find(faces.begin(), faces.end()) != faces.end())
        return false;
    std::sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) { return a.shape < b.shape; });
    std::vector<int> parent(static_cast<std::size_t>(count));
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t begin = 0, end = 0; begin < uses.size(); begin = end)
    {
        for (end = begin + 1; end < uses.size() && uses[end].shape == uses[begin].shape; ++end)
            ;
        // One edge at one place, as the check keys its edges: an edge placed twice is left to it.
        for (std::size_t k = begin + 1; k < end; ++k)
            if (!(uses[k].place == uses[begin].place))
                return false;
        if (uses[begin].degenerated
                ? end - begin > 2
                : end - begin != 2 || uses[begin].orientation == uses[begin + 1].orientation)
            return false;
        for (std::size_t k = begin + 1; k < end; ++k)
            parent[Root(parent, uses[k].face)] = Root(parent, uses[begin].face);
    }
    for (int i = 0; i < count; ++i)
        if (Root(parent, i) != Root(parent, 0))
            return false;
    return true;
}
