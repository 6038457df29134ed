#include "platform/kernel/occt/OcctSharedWires.h"

#include "platform/kernel/occt/OcctPlainClosure.h"

#include <BRep_TFace.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cstddef>

namespace
{
// Whether the two faces are alike for their wires' steps in them: the same surface, placed alike, with the same
// tolerance, restriction and orientation.
bool AlikeForTheirWires(const TopoDS_Face& a, const TopoDS_Face& b)
{
    const auto* ta = static_cast<const BRep_TFace*>(a.TShape().get());
    const auto* tb = static_cast<const BRep_TFace*>(b.TShape().get());
    return ta->Surface() == tb->Surface() && ta->Location().IsEqual(tb->Location()) &&
           a.Location().IsEqual(b.Location()) && ta->Tolerance() == tb->Tolerance() &&
           ta->NaturalRestriction() == tb->NaturalRestriction() && a.Orientation() == b.Orientation();
}

// Whether the two wires hold the same children, each placed and turned alike, and are placed and turned alike.
bool SameEdges(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    if (!a.Location().IsEqual(b.Location()) || a.Orientation() != b.Orientation())
        return false;
    TopoDS_Iterator i(a, Standard_False, Standard_False);
    TopoDS_Iterator j(b, Standard_False, Standard_False);
    for (; i.More() && j.More(); i.Next(), j.Next())
        if (!i.Value().IsEqual(j.Value()))
            return false;
    return !i.More() && !j.More();
}

// A wire of a face, found by its first child's shape.
struct Held
{
    const void* firstChild;
    std::size_t face;
    TopoDS_Shape wire;
};
} // namespace

std::vector<std::vector<TopoDS_Shape>> WiresOfEarlierFaces(const std::vector<TopoDS_Face>& faces)
{
    // Only faces on a surface that another face lies on too may share a wire with it.
    std::vector<const void*> surfaces;
    for (const TopoDS_Face& face : faces)
        surfaces.push_back(static_cast<const BRep_TFace*>(face.TShape().get())->Surface().get());
    std::vector<const void*> shared = surfaces;
    std::sort(shared.begin(), shared.end());
    std::vector<Held> held;
    for (std::size_t f = 0; f < faces.size(); ++f)
    {
        const auto [from, to] = std::equal_range(shared.begin(), shared.end(), surfaces[f]);
        if (to - from < 2)
            continue;
        for (TopoDS_Iterator w(faces[f]); w.More(); w.Next())
            if (w.Value().ShapeType() == TopAbs_WIRE)
                if (TopoDS_Iterator first(w.Value()); first.More())
                    held.push_back({first.Value().TShape().get(), f, w.Value()});
    }
    // By first child and then in the faces' order: the wires that may match sit side by side, the first face's
    // first.
    std::stable_sort(held.begin(), held.end(),
                     [](const Held& a, const Held& b) { return a.firstChild < b.firstChild; });
    std::vector<std::vector<TopoDS_Shape>> earlier(faces.size());
    // Whether each face meets no edge twice: 1 yes, 0 no, -1 not asked yet.
    std::vector<int> plain(faces.size(), -1);
    auto isPlain = [&](std::size_t f) {
        if (plain[f] < 0)
            plain[f] = HasNoEdgeMetTwice(faces[f]) ? 1 : 0;
        return plain[f] == 1;
    };
    for (std::size_t begin = 0, end = 0; begin < held.size(); begin = end)
    {
        for (end = begin + 1; end < held.size() && held[end].firstChild == held[begin].firstChild; ++end)
            ;
        for (std::size_t k = begin + 1; k < end; ++k)
        {
            const Held& later = held[k];
            for (std::size_t first = begin; first < k; ++first)
            {
                const Held& taker = held[first];
                if (taker.face == later.face || !AlikeForTheirWires(faces[taker.face], faces[later.face]) ||
                    !SameEdges(taker.wire, later.wire))
                    continue;
                // Alike faces and wires are alike to each other: the first found is the first face holding the
                // wire, which takes its steps for every later one.
                if (isPlain(taker.face) && isPlain(later.face))
                    earlier[later.face].push_back(later.wire);
                break;
            }
        }
    }
    return earlier;
}
