#include "factories/solids/OperandTolerances.h"

#include "kernel/KernelTolerance.h"
#include "platform/kernel/IwBrep.h"

#include <unordered_map>

namespace
{
// A value holds while the B-rep at its address still has the tolerance and the element counts it had, so
// that another B-rep made there after the first was let go of is worked out anew.
struct Known
{
    double whole = 0;
    double tolerance = 0;
    size_t faces = 0, edges = 0, vertices = 0;
};

using KnownTolerances = std::unordered_map<const IwBrep*, Known>;
thread_local KnownTolerances* t_Known = nullptr;

Known Describe(const IwBrep& brep, double whole)
{
    IwTArray<IwFace*> faces;
    IwTArray<IwEdge*> edges;
    IwTArray<IwVertex*> vertices;
    brep.GetFaces(faces);
    brep.GetEdges(edges);
    brep.GetVertices(vertices);
    return {whole, brep.GetTolerance(), faces.GetSize(), edges.GetSize(), vertices.GetSize()};
}

bool StillHolds(const IwBrep& brep, const Known& known)
{
    const Known now = Describe(brep, known.whole);
    return now.tolerance == known.tolerance && now.faces == known.faces && now.edges == known.edges &&
           now.vertices == known.vertices;
}
} // namespace

OperandTolerances::OperandTolerances()
{
    if (!t_Known)
    {
        t_Known = new KnownTolerances;
        m_owner = true;
    }
}

OperandTolerances::~OperandTolerances()
{
    if (!m_owner)
        return;
    delete t_Known;
    t_Known = nullptr;
}

double OperandTolerance(const IwBrep* brep)
{
    if (!brep || !t_Known)
        return GetRelativeTolerance(brep, false);
    const auto found = t_Known->find(brep);
    if (found != t_Known->end() && StillHolds(*brep, found->second))
        return found->second.whole;
    const double whole = GetRelativeTolerance(brep, false);
    (*t_Known)[brep] = Describe(*brep, whole);
    return whole;
}

double OperandToleranceWithEdges(const IwBrep* brep)
{
    return brep ? GetRelativeTolerance(brep, true, OperandTolerance(brep)) : GetRelativeTolerance(brep, true);
}

void RememberCopy(const IwBrep* copy, const IwBrep* source)
{
    if (copy && t_Known)
        (*t_Known)[copy] = Describe(*copy, OperandTolerance(source));
}

void ForgetOperand(const IwBrep* brep)
{
    if (t_Known)
        t_Known->erase(brep);
}
