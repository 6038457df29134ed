#pragma once

// The document view of one kernel face of a B-rep. Faces are made only by
// their B-rep, which links them in.

#include "objects/GeomObjectBase.h"
#include "objects/KernelBackPointer.h"
#include "runtime/BoundingBox.h"
#include "runtime/DisplayMeshVertices.h"

#include <QUuid>

#include <memory>
#include <vector>

class BRep;
class Curve;
class IwBrep;
class IwFace;

class Face : public GeomObjectBase
{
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

private:
    friend class BRep;

    IwFace* m_face = nullptr;
    std::shared_ptr<IwBrep> m_sharedBrep;
    size_t m_index = 0;
    std::vector<CRefPtr<Curve>> m_edgeCurves;
    bool m_isNew = false;
    mutable int32_t m_reversed = -1;
    std::shared_ptr<DisplayMeshList> m_meshes;
    BoundingBox m_meshBox;
    // Declared after the owner so that the tie is let go before the kernel B-rep can be freed.
    KernelBackPointer m_backPointer;
};
