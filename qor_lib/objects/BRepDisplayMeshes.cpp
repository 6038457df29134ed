#include "objects/BRep.h"

#include "kernel/SurfaceUtilities.h"
#include "objects/Curve.h"
#include "objects/DisplayTessellation.h"
#include "objects/Face.h"
#include "objects/ObjectServices.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "runtime/DisplayMesh.h"
#include "runtime/Log.h"

#include <new>

namespace
{
// A B-rep shown again gets its meshes back.
const bool c_Installed = [] {
    GetObjectServices().ensureBRepMeshes = [](GeomObjectBase* object) {
        if (auto* brep = dynamic_cast<BRep*>(object))
            brep->EnsureMeshes();
    };
    return true;
}();

// The live face whose mesh this face may share: its source, when that still has a mesh
// and its kernel face is equivalent to this one.
const Face* ReusableSource(const Face& face)
{
    if (face.sourceFaceId.isNull())
        return nullptr;
    const auto* source = dynamic_cast<const Face*>(GeomObjectFromId(face.sourceFaceId));
    if (!source || source == &face || !source->HasMesh() ||
        !AreFacesEquivalent(source->GetIwFace(), face.GetIwFace()))
        return nullptr;
    return source;
}

bool CurvesMatch(const IwCurve* a, const IwCurve* b)
{
    return a && b ? AreCurvesEquivalent(a, b, false) : a == b;
}

void GetLoopEdgeuses(const IwLoop& loop, IwTArray<IwEdgeuse*>& uses)
{
    if (const IwLoopuse* use = loop.GetLoopuse(IW_OT_SAME))
        use->GetEdgeuses(uses);
}

// The loops' shape without their curves: as many loops, as many uses in each, and edges over the same
// intervals. It costs nothing next to the curves' exact forms, and tells most unlike faces apart.
bool LoopsAlike(const IwFace& f1, const IwFace& f2)
{
    IwTArray<IwLoop*> loops1, loops2;
    f1.GetLoops(loops1);
    f2.GetLoops(loops2);
    if (loops1.GetSize() != loops2.GetSize())
        return false;
    for (size_t l = 0; l < loops1.GetSize(); ++l)
    {
        IwTArray<IwEdgeuse*> uses1, uses2;
        GetLoopEdgeuses(*loops1[l], uses1);
        GetLoopEdgeuses(*loops2[l], uses2);
        if (uses1.GetSize() != uses2.GetSize())
            return false;
        for (size_t e = 0; e < uses1.GetSize(); ++e)
        {
            const IwEdge* edge1 = uses1[e]->GetEdge();
            const IwEdge* edge2 = uses2[e]->GetEdge();
            if (!edge1 || !edge2)
                return false;
            const IwExtent1d i1 = edge1->GetInterval();
            const IwExtent1d i2 = edge2->GetInterval();
            if (i1.min != i2.min || i1.max != i2.max)
                return false;
        }
    }
    return true;
}

// Of loops alike, whether every use's trim and edge curve are the same exactly.
bool LoopCurvesEquivalent(const IwFace& f1, const IwFace& f2)
{
    IwTArray<IwLoop*> loops1, loops2;
    f1.GetLoops(loops1);
    f2.GetLoops(loops2);
    for (size_t l = 0; l < loops1.GetSize(); ++l)
    {
        IwTArray<IwEdgeuse*> uses1, uses2;
        GetLoopEdgeuses(*loops1[l], uses1);
        GetLoopEdgeuses(*loops2[l], uses2);
        for (size_t e = 0; e < uses1.GetSize(); ++e)
            if (!CurvesMatch(uses1[e]->GetParameterSpaceCurve(), uses2[e]->GetParameterSpaceCurve()) ||
                !CurvesMatch(uses1[e]->GetEdge()->GetCurve(), uses2[e]->GetEdge()->GetCurve()))
                return false;
    }
    return true;
}
} // namespace

bool AreFacesEquivalent(const IwFace* f1, const IwFace* f2)
{
    if (!f1 || !f2)
        return false;
    if (f1 == f2)
        return true;
    if (!f1->GetSurface() || !f2->GetSurface())
        return false;
    // Each exact form is made once: making them costs far more than comparing them, so a first pass over
    // their structure alone would only make them twice.
    return LoopsAlike(*f1, *f2) && AreSurfacesEquivalent(f1->GetSurface(), f2->GetSurface(), false) &&
           LoopCurvesEquivalent(*f1, *f2);
}

void BRep::Update(std::vector<DisplayMeshList>* meshes) const
{
    if (meshes && meshes->size() == m_faces.size())
    {
        for (size_t i = 0; i < m_faces.size(); ++i)
            m_faces[i]->AssignMesh((*meshes)[i]);
    }
    else
    {
        if (meshes)
            meshes->clear();
        BuildMeshes(nullptr);
    }
    CalculateBBox();
    ObjectService::ObjectDisplayMeshChanged(const_cast<BRep*>(this));
}

void BRep::UpdateSharing(const std::vector<const Face*>& sources, std::future<void>* edgeCurvesMeasured) const
{
    BuildMeshes(&sources);
    if (edgeCurvesMeasured)
        edgeCurvesMeasured->get();
    CalculateBBox();
    ObjectService::ObjectDisplayMeshChanged(const_cast<BRep*>(this));
}

void BRep::BuildMeshes(const std::vector<const Face*>* sources) const
{
    std::vector<Face*> targets;
    std::vector<IwFace*> kernelFaces;
    for (size_t i = 0; i < m_faces.size(); ++i)
    {
        const CRefPtr<Face>& face = m_faces[i];
        const Face* given = sources && i < sources->size() ? (*sources)[i] : nullptr;
        if (const Face* source = given ? given : ReusableSource(*face))
        {
            face->ShareMesh(*source);
            continue;
        }
        targets.push_back(face.Get());
        kernelFaces.push_back(face->GetIwFace());
    }
    if (targets.empty())
        return;
    std::vector<Mesh> records(targets.size());
    // Each face's display buffers are its own: they are filled as soon as its mesh is made, on the thread
    // that made it, beside the meshing of the other faces.
    const auto assign = [&](size_t i)
    {
        Mesh& mesh = records[i];
        DisplayMeshList list;
        if (mesh.vertexCount > 0 && mesh.triangleCount > 0)
            CreateMeshes(mesh.vertexCount, mesh.triangleCount, mesh.positions.get(), mesh.normals.get(),
                         mesh.texturePoints.get(), mesh.triangles.get(), true, list);
        targets[i]->AssignMesh(list);
        mesh.Clear();
    };
    DisplayTessellateFaces(m_brep, kernelFaces.data(), kernelFaces.size(), records.data(), assign);
}

void BRep::EnsureMeshes() const
{
    for (const CRefPtr<Face>& face : m_faces)
    {
        if (face->HasMesh())
            continue;
        try
        {
            Update(nullptr);
        }
        catch (const std::bad_alloc&)
        {
            // Faces already meshed keep their meshes; the rest are built when the B-rep is next shown.
            QorNSLog("Not enough memory to build the display meshes of a surface; it is drawn without them.");
        }
        return;
    }
}

void BRep::ClearMeshes() const
{
    for (const CRefPtr<Face>& face : m_faces)
        face->ClearMesh();
    ObjectService::ObjectDisplayMeshChanged(const_cast<BRep*>(this));
}

void BRep::CopyFaceMeshes(std::vector<DisplayMeshList>& meshes) const
{
    EnsureMeshes();
    meshes.clear();
    meshes.reserve(m_faces.size());
    for (const CRefPtr<Face>& face : m_faces)
    {
        if (face->GetMeshes())
            meshes.push_back(*face->GetMeshes());
        else
            meshes.emplace_back();
    }
}

void BRep::CalculateBBox() const
{
    BoundingBox box;
    for (const CRefPtr<Face>& face : m_faces)
    {
        // A face without display mesh still takes up its room: the box is left to the kernel,
        // asked when the box is first wanted.
        if (!face->HasMesh() || !face->GetMeshBoundingBox().valid)
        {
            m_boundingBox.valid = false;
            return;
        }
        box.Union(face->GetMeshBoundingBox());
    }
    BoundingBox part;
    for (const CRefPtr<Curve>& curve : m_edgeCurves)
        if (curve->GetBoundingBox(part) && part.valid)
            box.Union(part);
    if (box.valid)
        box.UpdateBoxPoints();
    else
        box.min = box.max = {0, 0, 0};
    m_boundingBox = box;
}
