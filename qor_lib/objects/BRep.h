#pragma once

// The document object of every surface, polysurface and solid: it wraps one
// kernel B-rep, which it never changes after creation.

#include "objects/GeomObjectBase.h"
#include "objects/KernelBackPointer.h"
#include "runtime/BoundingBox.h"
#include "runtime/DisplayMeshVertices.h"
#include "runtime/ParamPlane.h"

#include "platform/kernel/IwBase.h"

#include <QUuid>

#include <future>
#include <memory>
#include <vector>

class Curve;
class Face;
class IwBrep;
class IwFace;
class IwTopology;

class BRep : public GeomObjectBase
{
    QOR_SCRIPTABLE_CLASS(BRep)
public:
    struct CreateOptions
    {
        // Its user properties are copied onto the new object at the end; null for none.
        const GeomObjectBase* propertiesSource = nullptr;
        // A null id asks for a fresh one.
        QUuid id;
        // Ids for the edge curves by kernel edge index; used only when the count equals the edge count.
        const QUuid* edgeIds = nullptr;
        size_t edgeIdCount = 0;
        // Ids for the faces by kernel face index; used only when the count equals the face count.
        const QUuid* faceIds = nullptr;
        size_t faceIdCount = 0;
        // Display meshes by kernel face index, taken over (and emptied) when the count equals the face
        // count; null, or another count, meshes the faces.
        std::vector<DisplayMeshList>* meshes = nullptr;
        // Makes no display meshes (objects made only for computation, or meshed later).
        bool noMeshes = false;
        // Leaves the edge curves unmeasured (no box, kind or snap points yet): the caller measures them
        // with MeasureEdgeCurves, beside work of its own, before anything reads them.
        bool edgeCurvesMeasuredLater = false;
        // The kernel B-rep is a copy, or an affine image, of a document B-rep's: its faces were split at
        // their creases already (affine maps keep continuity), so that costly pass is skipped.
        bool facesAlreadySplit = false;
        // The kernel B-rep is a copy of this document B-rep's, moved in place or not at all (see
        // MovesInPlace): faces and edge curves take over the names, styles, visibility and locks of the
        // source's, index for index, with the source's ids as their source ids, and the passes that the
        // source's elements went through already are skipped.  Ignored when the counts differ.
        const BRep* inPlaceSource = nullptr;
        // With inPlaceSource: the matrix that moved the copy, which its edge curves follow instead of being
        // measured again (see Curve::CreateOptions::movedFrom); null when the copy was not moved.
        const BaseMatrix<double>* inPlaceMotion = nullptr;
    };

    // Takes the kernel B-rep over; null for a null B-rep.
    static BRep* Create(IwBrep* brep, const CreateOptions& options);
    ~BRep() override;

    IwBrep* GetIwBrep() const { return m_brep; }
    // The owner of the kernel B-rep that sub-objects share, so that it lives as long as any of them.
    const std::shared_ptr<IwBrep>& GetSharedIwBrep() const { return m_sharedBrep; }

    // One volume of material bounded by manifold edges; asked of the kernel once.
    bool IsSolid() const;

    // One joined curve per kernel edge whose curve is a B-spline curve, in the kernel's edge order.
    const std::vector<CRefPtr<Curve>>& GetEdgeCurves() const { return m_edgeCurves; }
    // One face object per kernel face, in the kernel's face order.
    const std::vector<CRefPtr<Face>>& GetFaces() const { return m_faces; }
    // Every face that uses the edge curve's kernel edge, however many there are.
    std::vector<Face*> GetAdjacentFaces(const Curve* edgeCurve) const;

    // Selection of sub-objects (flag bit 0 of each). The Clear calls answer whether anything was deselected.
    bool HasEdgeSelection() const;
    bool HasFaceSelection() const;
    bool HasSubObjectSelection() const { return HasEdgeSelection() || HasFaceSelection(); }
    bool ClearEdgeSelection();
    bool ClearFaceSelection();
    bool ClearSubObjectSelection();
    void SetEdgeHighlight(bool highlight);

    // Works out every face's reversed flag at once (one walk of the kernel B-rep).
    void UpdateReversedFlags() const;

    void SetObjectDatabaseState(ObjectDatabaseState_Type state) override;
    // Stores the document state of the B-rep, its edges and faces, and the faces' orientation,
    // on the kernel objects, so that an operation's result can take them back (Create reads them).
    void PrepareGeometryFactoryInput() const override;
    void SetSelectionLock(bool lock) override;
    void SetHitTest(bool hitTest) override;
    // Edge curves with their segments, then faces.
    GeomObjectBase* GetFirstSubObject() const override;
    GeomObjectBase* GetNextSubObject(GeomObjectBase* previous) const override;
    bool GetBoundingBox(BoundingBox& box) const override;
    // Every face's points, then every kernel vertex.
    bool GetTightBoundingPoints(IBoundingPointCallback* callback,
                                Buffer<BasePoint3D<double>>& scratch) const override;
    // Measured over the whole B-rep, cached for the world frame and the last other frame.
    bool GetAccurateTightBoundingBox(BoundingBox& box, const BaseParamPlane<double>& frame) const override;

    // The closest point and the face it lies on, with the (u, v) on that face; a
    // point on an edge or vertex answers with a face around it.
    bool GetClosestPoint(const BasePoint3D<double>& point, BasePoint3D<double>& closest, IwPoint2d& uv,
                         Face*& face) const;
    // The closest point and the kernel element (face, edge or vertex) it lies on.
    bool GetClosestPoint(const BasePoint3D<double>& point, BasePoint3D<double>& closest,
                         IwTopology** element) const;
    // Depth bias of the box, or of the box with its corners moved by the matrix (no projective division).
    double CalculateZBias(const BaseMatrix<double>* matrix) const;

    // Display meshes. Faces take the given lists when their count matches the face count; otherwise
    // faces reuse the mesh of an unchanged source face or are tessellated. Then the box is recomputed
    // and the document told.
    void Update(std::vector<DisplayMeshList>* meshes) const;
    // Update(nullptr) where the caller has already found faces' sources: a face with a source given (a
    // live face with a mesh, AreFacesEquivalent to it) shows that face's mesh, the others are meshed or
    // reuse their own source as there.
    // With edgeCurvesMeasured, the measuring of the edge curves still under way beside the meshing is
    // waited for before the box is taken from them.
    void UpdateSharing(const std::vector<const Face*>& sources,
                       std::future<void>* edgeCurvesMeasured = nullptr) const;
    // Measures the edge curves that Create left unmeasured (CreateOptions::edgeCurvesMeasuredLater), spread
    // over the thread's kernel parallelism.
    void MeasureEdgeCurves();
    // Builds the meshes when any face lacks them. When memory runs out the meshes stay missing, a
    // warning is logged and the next call tries again.
    void EnsureMeshes() const;
    // Every face lets go of its list (a face of another B-rep sharing it keeps it).
    void ClearMeshes() const;
    // Copies of every face's meshes in face order, built first when missing; an empty list for a face
    // without. Allocation failure propagates.
    void CopyFaceMeshes(std::vector<DisplayMeshList>& meshes) const;
    // The union of the edge curves' boxes and the faces' mesh boxes.
    void CalculateBBox() const;

    // A new B-rep moved by the matrix (m2 its inverse); with mode 1 and selected edit points only those move.
    // Meshes are carried over, not rebuilt, unless m2 flattens space.
    void Transform(const BaseMatrix<double>& m, const BaseMatrix<double>& m2, TransformMode_t mode,
                   CRefPtr<GeomObjectBase>& result) const override;
    void Mirror(const BasePoint3D<double>& point, const BasePoint3D<double>& normal,
                CRefPtr<GeomObjectBase>& result) const override;
    void Clone(CRefPtr<GeomObjectBase>& result) const override;
    // Wraps an already transformed copy of this object's kernel B-rep with this object's meshes moved
    // the same way (movedInPlace: see CreateOptions::inPlaceSource); result is left alone when the meshes
    // cannot be copied.
    void CreateWithTransformedMesh(IwBrep* brep, const BaseMatrix<double>& m, const BaseMatrix<double>& m2,
                                   bool movedInPlace, CRefPtr<GeomObjectBase>& result) const;

    // How the B-rep is drawn in wireframe: 0 every face shown; 2 no face shown but some edge; 1 otherwise
    // (faces partly hidden, or nothing shown at all).
    int GetWireframeType() const;

    // Edit points: one per control point of the face surfaces, a point shared by faces along a common
    // untrimmed side or corner listed once. Built on first demand and never again (the kernel B-rep does not
    // change); a B-rep whose points cannot be shared consistently has none. A B-rep with surfaces of
    // revolution offers the points of its deformable copy, where those surfaces are free-form.
    bool HasEditPoints() const override;
    const std::vector<EditPoint>& GetEditPoints() const override;
    void UpdateEditPoints(const std::vector<BasePoint3D<double>>& points, CRefPtr<GeomObjectBase>& result,
                          const BaseMatrix<double>* transform) const override;
    // A new B-rep whose surfaces have the control points at the given positions (one per edit point, in list
    // order); null when none could be made. The matrix only travels to the deformable copy.
    BRep* UpdateEditPoints(const std::vector<BasePoint3D<double>>& points, const BaseMatrix<double>* transform) const;
    // Points are shown and some, but not all, edit points are selected.
    bool NeedsEditPointTransform() const;
    // A new B-rep with only the selected edit points moved by the matrix (without projective division).
    void TransformEditPoints(const BaseMatrix<double>& m, CRefPtr<GeomObjectBase>& result) const;
    // Builds the list when it is not built yet (also called by commands that change a surface's knots).
    void InitializeEditPoints() const;
    bool IsDeformableCopy() const { return m_isDeformableCopy; }
    // Unstyled faces take the style of the faces around them, else the B-rep's; edges follow.
    void AssignStyles();

    // Script members.
    QorVariant getEdges(MethodArgs& args);
    QorVariant getFaces(MethodArgs& args);
    QorVariant getJoinedEdges(MethodArgs& args);
    QorVariant getNakedEdges(MethodArgs& args);
    QorVariant getSeamEdges(MethodArgs& args);
    QorVariant dropPoint(MethodArgs& args);

protected:
    std::vector<EditPoint>* GetSelectableEditPoints() override;

private:
    explicit BRep(const QUuid& id);
    // Sources found by the caller, by face index (null: none given).
    void BuildMeshes(const std::vector<const Face*>* sources) const;
    void CreateCurves(const QUuid* edgeIds, size_t edgeIdCount, const BRep* inPlaceSource,
                      const BaseMatrix<double>* inPlaceMotion, bool measuredLater);
    void CreateFaces(const QUuid* faceIds, size_t faceIdCount, const BRep* inPlaceSource);
    GeomObjectBase* FirstFaceOrNull() const;
    void AssignEdgeStyles();

    IwBrep* m_brep = nullptr;
    std::shared_ptr<IwBrep> m_sharedBrep;
    std::vector<CRefPtr<Curve>> m_edgeCurves;
    std::vector<CRefPtr<Face>> m_faces;
    mutable BoundingBox m_boundingBox;
    mutable int32_t m_solidState = -1;
    mutable BoundingBox m_tightWorldBox;
    mutable BoundingBox m_tightOtherBox;
    mutable BaseParamPlane<double> m_tightOtherFrame;
    mutable std::vector<EditPoint> m_editPoints;
    mutable bool m_editPointsMade = false;
    mutable CRefPtr<BRep> m_deformableCopy;
    bool m_isDeformableCopy = false;
    // Declared after the owner so that the tie is let go before the kernel B-rep can be freed.
    KernelBackPointer m_backPointer;
};

// Whether two kernel faces have equivalent surfaces, loops, trims and edge curves (quick tests first).
bool AreFacesEquivalent(const IwFace* f1, const IwFace* f2);

// The kernel's box of the B-rep; false (and the box left alone) when it has none.
bool GetBRepBoundingBox(IwBrep* brep, BoundingBox& box);
