// Closest points, accurate boxes and the depth bias of a B-rep.

#include "objects/BRep.h"
#include "objects/BRepBoxes.h"
#include "objects/Face.h"
#include "objects/FaceClosestPoint.h"
#include "runtime/TightBoundingBox.h"

#include "kernel/KernelAttributes.h"
#include "platform/kernel/IwBrep.h"

namespace
{
// The first face around the element a closest point lies on.
IwFace* FaceAround(IwTopology* element)
{
    if (!element)
        return nullptr;
    IwTArray<IwFace*> faces;
    switch (element->GetType())
    {
    case IW_TYPE_FACE:
        return static_cast<IwFace*>(element);
    case IW_TYPE_EDGE:
        static_cast<IwEdge*>(element)->GetFaces(faces);
        break;
    case IW_TYPE_VERTEX:
    {
        IwTArray<IwEdge*> edges;
        static_cast<IwVertex*>(element)->GetEdges(edges);
        for (const IwEdge* edge : edges)
        {
            edge->GetFaces(faces);
            if (!faces.IsEmpty())
                break;
        }
        break;
    }
    default:
        break;
    }
    return faces.IsEmpty() ? nullptr : faces[0];
}
} // namespace

bool BRep::GetClosestPoint(const BasePoint3D<double>& point, BasePoint3D<double>& closest, IwPoint2d& uv,
                           Face*& face) const
{
    face = nullptr;
    IwTopology* element = nullptr;
    bool onFace = false;
    if (!::GetClosestPoint(m_brep, point, closest, &uv, &onFace, &element))
        return false;
    IwFace* kernelFace = FaceAround(element);
    auto* found = kernelFace ? dynamic_cast<Face*>(GetQorPointer(kernelFace)) : nullptr;
    if (!found || found->GetParentBRep() != this)
        return false;
    face = found;
    if (onFace)
        return true;
    // On an edge or vertex: the (u, v) comes from the face chosen for it.
    BasePoint3D<double> onChosen;
    return ::GetClosestPoint(kernelFace, point, onChosen, &uv, nullptr);
}

bool BRep::GetClosestPoint(const BasePoint3D<double>& point, BasePoint3D<double>& closest,
                           IwTopology** element) const
{
    return ::GetClosestPoint(m_brep, point, closest, nullptr, nullptr, element);
}

bool BRep::GetAccurateTightBoundingBox(BoundingBox& box, const BaseParamPlane<double>& frame) const
{
    if (GetCachedTightBoundingBox(box, frame, m_tightWorldBox, m_tightOtherBox, m_tightOtherFrame))
        return true;
    if (!m_brep || !CalculateAccurateTightBoundingBox(m_brep, nullptr, box, frame))
        return false;
    CacheTightBoundingBox(frame, box, m_tightWorldBox, m_tightOtherBox, m_tightOtherFrame);
    return true;
}

double BRep::CalculateZBias(const BaseMatrix<double>* matrix) const
{
    BoundingBox box;
    if (!GetBoundingBox(box))
        return 0;
    if (matrix)
    {
        const BasePoint3D<double> corners[2] = {matrix->TransformNoW(box.min), matrix->TransformNoW(box.max)};
        box = BoundingBox();
        box.Initialize(corners, 2);
    }
    return box.CalculateZBias(false);
}
