#include "factories/solids/CheckedBRep.h"

#include "kernel/BrepSewing.h"
#include "kernel/KernelParallelism.h"

#include "objects/BRep.h"
#include "objects/Face.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepCheck.h"
#include "platform/kernel/IwParallel.h"
#include "platform/kernel/IwTopology.h"

#include <future>
#include <iterator>
#include <map>
#include <tuple>

namespace
{
// Equivalent faces show the same side and have as many loops and edge uses and the same interval on their
// first edge: a cheap key that leaves few candidates for the full comparison. A face kept the other way round
// (a cutter's face bounding a void) shows its other side, so a cutter's faces are no candidates for the walls
// they cut (a face finds its side once for its whole B-rep).
using FaceKey = std::tuple<bool, size_t, size_t, double, double>;

// The arrays a face's loops and edge uses are read into, kept from one face to the next: every source and
// every result face is keyed, and allocating fresh arrays was much of a key's cost.
struct KeyScratch
{
    IwTArray<IwLoop*> loops;
    IwTArray<IwEdgeuse*> uses;
};

FaceKey KeyOf(const Face& face, KeyScratch& scratch)
{
    IwTArray<IwLoop*>& loops = scratch.loops;
    loops.RemoveAll();
    face.GetIwFace()->GetLoops(loops);
    FaceKey key{face.IsReversed(), loops.GetSize(), 0, 0, 0};
    for (size_t l = 0; l < loops.GetSize(); ++l)
    {
        IwTArray<IwEdgeuse*>& uses = scratch.uses;
        uses.RemoveAll();
        if (const IwLoopuse* use = loops[l]->GetLoopuse(IW_OT_SAME))
            use->GetEdgeuses(uses);
        std::get<2>(key) += uses.GetSize();
        if (l == 0 && uses.GetSize() > 0 && uses[0]->GetEdge())
        {
            const IwExtent1d interval = uses[0]->GetEdge()->GetInterval();
            std::get<3>(key) = interval.min;
            std::get<4>(key) = interval.max;
        }
    }
    return key;
}

// Comparisons of a face with its candidates (tens of thousands of instructions each) spread over the
// kernel's threads from this many on: fewer cost less than waking the threads on a busy machine.
constexpr std::ptrdiff_t c_ComparisonsToSpread = 64;

// For each face of the object, the meshed source face it is as it was (its mesh is shared), else null.
// The comparison is made here once, face by face, on the calculating thread's parallelism where there are
// many: it only reads both faces. The meshing takes the sources as found.
std::vector<const Face*> MeshSourcesOf(const BRep& object, const std::vector<const Face*>& sources)
{
    using Sources = std::multimap<FaceKey, const Face*>;
    Sources byKey;
    KeyScratch scratch;
    for (const Face* source : sources)
        if (source && source->GetIwFace() && source->HasMesh())
            byKey.emplace(KeyOf(*source, scratch), source);
    const std::vector<CRefPtr<Face>>& faces = object.GetFaces();
    std::vector<const Face*> found(faces.size(), nullptr);
    if (byKey.empty())
        return found;
    std::vector<std::pair<Sources::const_iterator, Sources::const_iterator>> candidates;
    std::ptrdiff_t comparisons = 0;
    for (const CRefPtr<Face>& face : faces)
    {
        const auto [from, to] = candidates.emplace_back(byKey.equal_range(KeyOf(*face, scratch)));
        comparisons += std::distance(from, to);
    }
    const auto compare = [&](int i)
    {
        for (auto it = candidates[i].first; it != candidates[i].second; ++it)
        {
            if (!AreFacesEquivalent(it->second->GetIwFace(), faces[i]->GetIwFace()))
                continue;
            found[i] = it->second;
            break;
        }
    };
    if (comparisons >= c_ComparisonsToSpread)
        IwParallelRun(static_cast<int>(faces.size()), compare);
    else
        for (int i = 0; i < static_cast<int>(faces.size()); ++i)
            compare(i);
    return found;
}

// The object's display meshes, face by face on the kernel's threads, and before them the faces that take a
// source's mesh: the calculating thread waits for them anyway, and they are the very meshes one thread
// makes. Only these steps are spread: fanning out the conversion of small operands to OCCT (a few edges
// each) cost ten times its work in waking threads on a busy machine.
void MeshOnTheMachinesCores(const BRep& object, const std::vector<const Face*>& sources,
                            std::future<void>* edgeCurvesMeasured)
{
    const OnTheMachinesCores parallelism;
    object.UpdateSharing(MeshSourcesOf(object, sources), edgeCurvesMeasured);
}

// Fewer edge curves than this are measured before the meshing: a thread of their own costs about as
// much as measuring them.
constexpr std::size_t c_EdgeCurvesToMeasureAside = 64;
}

CRefPtr<BRep> CreateCheckedBRep(IwBrep* brep, const BRep* properties, const std::vector<const Face*>& meshSources)
{
    if (!brep)
        return {};
    ResetTolerances(brep, 0, false);
    BRep::CreateOptions options;
    options.propertiesSource = properties;
    options.noMeshes = true;
    options.edgeCurvesMeasuredLater = true;
    CRefPtr<BRep> object(BRep::Create(brep, options));
    if (!object)
        return {};
    // The display meshes are made while OCCT's checker looks at the body: most results pass, and the two
    // together take little longer than the check alone.
    std::future<IwStatus> check = StartTopologyCheck(*object->GetIwBrep());
    // The edge curves are measured on a thread of their own beside the display meshes, whose last faces
    // (one with many holes above all) leave most of the kernel's threads idle: both only read the kernel
    // B-rep, and the box is taken from the curves once both are done.
    std::future<void> edgeCurvesMeasured;
    if (object->GetEdgeCurves().size() >= c_EdgeCurvesToMeasureAside)
        edgeCurvesMeasured = std::async(std::launch::async, [&object] { object->MeasureEdgeCurves(); });
    else
        object->MeasureEdgeCurves();
    // The sources lend the faces their meshes only: the result takes its properties by its own rules.
    MeshOnTheMachinesCores(*object, meshSources, edgeCurvesMeasured.valid() ? &edgeCurvesMeasured : nullptr);
    if (check.get() == IW_SUCCESS)
        return object;
    return {};
}
