#pragma once

// The document view of one kernel face of a B-rep. Faces are made only by
// their B-rep, which links them in.

#include "objects/Curve.h"
#include "objects/GeomObjectBase.h"
#include "objects/KernelBackPointer.h"
#include "runtime/BoundingBox.h"
#include "runtime/DisplayMeshVertices.h"
#include "runtime/Line.h"

#include "platform/kernel/IwBase.h"

#include <QUuid>

#include <memory>
#include <vector>

class BRep;
class Curve;
class IwBrep;
class IwFace;
class IwSurface;
class IwTopology;

class Face : public GeomObjectBase
{
    QOR_SCRIPTABLE_CLASS(Face)
public:
    explicit Face(const QUuid& id);
    ~Face() override;

    IwFace* GetIwFace() const { return m_face; }
    BRep* GetParentBRep() const;
    size_t GetIndex() const { return m_index; }
    const std::shared_ptr<IwBrep>& GetSharedBRep() const { return m_sharedBrep; }
    // The document curves of the face's kernel edges.
    const std::vector<CRefPtr<Curve>>& GetEdgeCurves() const { return m_edgeCurves; }
    // True when the face had no style of its own when its B-rep was made.
    bool IsNew() const { return m_isNew; }

    // Whether the face's outward side lies against its surface's normal (the
    // face between material and void points into the void); false without parent.
    bool IsReversed() const;

    // The parent's state; a face without parent counts as removed.
    QorVariant GetDatabaseState() override;

    // Also locks a single-face parent, which locks its face again: a guard stops that round trip.
    void SetSelectionLock(bool lock) override;
    // The kernel's box of the face, cached.
    bool GetBoundingBox(BoundingBox& box) const override;
    // The vertices of its display meshes (none before it is meshed).
    bool GetTightBoundingPoints(IBoundingPointCallback* callback,
                                Buffer<BasePoint3D<double>>& scratch) const override;
    bool GetAccurateTightBoundingBox(BoundingBox& box, const BaseParamPlane<double>& frame) const override;

    // The normal of the face (turned over when the face is reversed); (0, 0, 1) without a surface.
    BasePoint3D<double> EvaluateNormal(const IwPoint2d& uv) const;
    // The closest point of the face and the element it lies on (a face, edge or vertex).
    bool GetClosestPoint(const BasePoint3D<double>& point, BasePoint3D<double>& closest, IwPoint2d& uv,
                         IwTopology** element = nullptr) const;
    bool GetClosestPoint(const BasePoint3D<double>& point, BasePoint3D<double>& closest,
                         IwTopology** element = nullptr) const;
    // Whether the face passes closer than the distance (a tenth of the model tolerance when not given).
    bool IsPointOnFace(const BasePoint3D<double>& point, double distance, IwPoint2d* uv = nullptr) const;
    bool IsPointOnFace(const BasePoint3D<double>& point, IwPoint2d* uv = nullptr) const;
    // Selected by a click, on itself or on its single-face parent.
    bool IsClickSelected() const;
    // Where the click that selected the face (or its single-face parent) hit it.
    bool GetClickSelectionPoint(BasePoint3D<double>* point) const;
    // Where the ray from the origin along the direction meets the face; with the
    // fallback, a ray that misses gives the face's point closest to it.
    bool SolveRay(const BasePoint3D<double>& origin, const BasePoint3D<double>& direction, bool fallback,
                  BasePoint3D<double>& point, IwPoint2d* uv) const;
    bool IntersectWithRay(const BasePoint3D<double>& origin, const BasePoint3D<double>& direction,
                          BasePoint3D<double>& point, IwPoint2d& uv) const;
    bool IntersectWithRay(const BaseLine3D<double>& line, BasePoint3D<double>& point, IwPoint2d& uv) const;
    // With the ray a view gives for a screen position; in a parallel view the ray
    // is first moved back to start before the face.
    bool IntersectWithScreenRay(const BaseLine3D<double>& screenRay, bool perspective, BasePoint3D<double>& point,
                                IwPoint2d& uv) const;

    bool IsPlanar() const;
    // The plane's point and normal; the normal turned over when the face is reversed.
    bool IsPlanar(BasePoint3D<double>& point, BasePoint3D<double>& normal) const;
    // The surface is a plane: its frame, turned with the face, with x and y in the preferred directions.
    bool IsAnalyticPlane(BaseParamPlane<double>& frame) const;
    // Recognition on the whole surface, or on the part a naturally trimmed face covers.
    bool IsCylinderSurface(BaseParamPlane<double>* frame = nullptr, double* radius = nullptr,
                           double* height = nullptr) const;
    bool IsCylinderTrimmedFace(BaseParamPlane<double>* frame = nullptr, double* radius = nullptr,
                               double* height = nullptr) const;
    bool IsConeSurface(BaseParamPlane<double>* frame = nullptr, double* radius = nullptr,
                       double* height = nullptr) const;
    bool IsConeTrimmedFace(BaseParamPlane<double>* frame = nullptr, double* radius = nullptr,
                           double* height = nullptr) const;
    bool IsSphereSurface(BaseParamPlane<double>* frame = nullptr, double* radius = nullptr) const;
    bool IsNaturallyTrimmed(IwExtent2d* extent = nullptr) const;
    // A copy of the surface cut to the naturally trimmed face's extent (the caller owns it); null otherwise.
    IwSurface* GetNaturallyTrimmedSubSrf() const;
    // 1 singular, 2 closed, 3 periodic, 4 open; 0 without a surface.
    int GetSurfaceEdgeForm(int side) const;

    // The centre of each loop of straight edges, remade whenever the B-rep's meshes are.
    void CreateOsnapPoints();
    const std::vector<WeakCurveOsnapPoint>& GetOsnapPoints() const { return m_osnapPoints; }
    void SetEdgeHighlight(bool highlight);
    // The face whose stored state this face took over; its display mesh may be reused. Null for none.
    QUuid sourceFaceId;

    // The display meshes; two faces may share one list. Null until assigned.
    const std::shared_ptr<DisplayMeshList>& GetMeshes() const { return m_meshes; }
    bool HasMesh() const;
    // The box of the display meshes; invalid while the face has none.
    const BoundingBox& GetMeshBoundingBox() const { return m_meshBox; }
    // A new list takes over the contents of the given one, which is left empty.
    void AssignMesh(DisplayMeshList& meshes);
    // Shares the other face's list and box.
    void ShareMesh(const Face& other);
    // Lets go of the list; a face sharing it keeps it.
    void ClearMesh();

    // For each control point of the surface (rows of constant v, u running fastest), the index of its edit
    // point in the list of the B-rep that built the grid; empty until that B-rep built its edit points.
    const std::vector<int32_t>& GetEditPointGrid() const { return m_editPointGrid; }

    // Script members.
    QorVariant getEdges(MethodArgs& args);
    QorVariant getJoinedEdges(MethodArgs& args);
    QorVariant getNakedEdges(MethodArgs& args);
    QorVariant getSeamEdges(MethodArgs& args);
    QorVariant getLoops(MethodArgs& args);
    QorVariant evaluatePoint(MethodArgs& args);
    QorVariant evaluateNormal(MethodArgs& args);
    QorVariant evaluate1stDerivatives(MethodArgs& args);
    QorVariant evaluate2ndDerivatives(MethodArgs& args);
    QorVariant dropPoint(MethodArgs& args);
    QorVariant isOnPlane(MethodArgs& args);
    QorVariant isOnParallelPlane(MethodArgs& args);
    QorVariant get_domainMin();
    QorVariant get_domainMax();
    QorVariant get_isPlanar();
    QorVariant get_planarFrame();
    QorVariant get_isNew();

private:
    friend class BRep;

    IwFace* m_face = nullptr;
    std::shared_ptr<IwBrep> m_sharedBrep;
    size_t m_index = 0;
    std::vector<CRefPtr<Curve>> m_edgeCurves;
    bool m_isNew = false;
    mutable int32_t m_reversed = -1;
    mutable BoundingBox m_boundingBox;
    mutable BoundingBox m_tightWorldBox;
    mutable BoundingBox m_tightOtherBox;
    mutable BaseParamPlane<double> m_tightOtherFrame;
    mutable int32_t m_edgeForms[4] = {0, 0, 0, 0};
    std::vector<WeakCurveOsnapPoint> m_osnapPoints;
    std::shared_ptr<DisplayMeshList> m_meshes;
    BoundingBox m_meshBox;
    std::vector<int32_t> m_editPointGrid;
    // Declared after the owner so that the tie is let go before the kernel B-rep can be freed.
    KernelBackPointer m_backPointer;
};
