#include "platform/kernel/occt/OcctShellOrientation.h"

#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <vector>

namespace
{
bool IsOriented(const TopoDS_Shape& shape)
{
    return shape.Orientation() == TopAbs_FORWARD || shape.Orientation() == TopAbs_REVERSED;
}

// A shape as the checker keys it: by its shape and place, whatever its orientation.
struct Key
{
    const TopoDS_TShape* shape;
    TopLoc_Location place;
};

bool ByShape(const Key& a, const Key& b)
{
    return a.shape < b.shape;
}
} // namespace

bool IsPlainlyOriented(const TopoDS_Shell& shell)
{
    // Every use of an edge by a face, each as the step meets it (the face as the shell's explorer gives it,
    // the edge as the face's explorer does), then gathered by the edge's shape. Plain records: the maps of
    // shapes would allocate for each use.
    struct Use
    {
        Key edge;
        std::size_t face;
        TopAbs_Orientation orientation;
    };
    std::vector<Use> uses;
    std::vector<Key> faces;
    for (TopExp_Explorer f(shell, TopAbs_FACE); f.More(); f.Next())
    {
        if (!IsOriented(f.Current()))
            return false;
        faces.push_back({f.Current().TShape().get(), f.Current().Location()});
        for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next())
        {
            // Degenerated edges are passed over by the step.
            if (!IsOriented(e.Current()))
                return false;
            if (!BRep_Tool::Degenerated(TopoDS::Edge(e.Current())))
                uses.push_back({{e.Current().TShape().get(), e.Current().Location()}, faces.size() - 1,
                                e.Current().Orientation()});
        }
    }
    // No face met twice.
    std::stable_sort(faces.begin(), faces.end(), ByShape);
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (std::size_t k = i + 1; k < faces.size() && faces[k].shape == faces[i].shape; ++k)
            if (faces[k].place == faces[i].place)
                return false;
    std::stable_sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) { return ByShape(a.edge, b.edge); });
    for (std::size_t begin = 0, end = 0; begin < uses.size(); begin = end)
    {
        for (end = begin + 1; end < uses.size() && uses[end].edge.shape == uses[begin].edge.shape; ++end)
            ;
        // The uses of one shape at one place are one edge's; a shape has few places.
        for (std::size_t i = begin; i < end; ++i)
        {
            std::size_t count = 0, earlier = 0, other = i;
            for (std::size_t k = begin; k < end; ++k)
                if (uses[k].edge.place == uses[i].edge.place)
                {
                    ++count;
                    if (k < i)
                        ++earlier;
                    else if (k > i)
                        other = k;
                }
            if (count > 2)
                return false;
            // Two faces holding the edge run it opposite ways; one face holding it twice is a seam.
            if (count == 2 && earlier == 0 && uses[other].face != uses[i].face &&
                uses[other].orientation == uses[i].orientation)
                return false;
        }
    }
    return true;
}
