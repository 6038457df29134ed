#pragma once

// The document object holding one polygon mesh for display: the mesh, its box and the
// outline edges of its polygons. Mesh objects are drawn, never picked or edited.

#include "objects/GeomObjectBase.h"
#include "objects/Mesh.h"
#include "objects/MeshEdges.h"
#include "runtime/BoundingBox.h"
#include "runtime/DisplayMesh.h"

#include <string>
#include <vector>

class BRep;

class MeshObject : public GeomObjectBase
{
public:
    explicit MeshObject(const QUuid& id = QUuid());

    const Mesh& GetMesh() const { return m_Mesh; }
    const std::vector<MeshObjectEdge>& GetEdges() const { return m_Edges; }
    // The triangles for shaded display, each vertex coloured by the style of its triangle.
    const DisplayMeshList& GetDisplayMeshes() const { return m_DisplayMeshes; }

    // Colours the display meshes from the document's styles.
    void OnAddedToDatabase() override;

    // The stored box's depth bias; with a transform, that of the box spanning its
    // transformed corners (no division by w). Doubled for a mesh from a solid.
    double CalculateZBias(const BaseMatrix<double>* transform) const;

    bool GetBoundingBox(BoundingBox& box) const override;
    // All positions in one AddPoints call.
    bool GetTightBoundingPoints(IBoundingPointCallback* callback,
                                Buffer<BasePoint3D<double>>& scratch) const override;

    // False when the mesh display setting is "wireframe".
    bool showShading = true;
    // False when the mesh display setting is "shadednoedges".
    bool showEdges = true;
    // Back-facing edges are culled and the depth bias doubles.
    bool fromSolid = false;
    // Set by the mesh-building pipeline, read by the exporters.
    bool exportFlags[2] = {false, false};
    // The B-rep the mesh was built from; no reference is held.
    const BRep* sourceBRep = nullptr;

private:
    friend MeshObject* CreateMeshObject(Mesh& mesh, std::string* error);

    Mesh m_Mesh;
    BoundingBox m_Box;
    std::vector<MeshObjectEdge> m_Edges;
    DisplayMeshList m_DisplayMeshes;
};

// A new mesh object (state new, fresh id) that takes over the record, which is left
// empty. A record without vertices or an unsound one (CheckMesh) makes no object: null,
// the record untouched, and the reason in error when given.
MeshObject* CreateMeshObject(Mesh& mesh, std::string* error = nullptr);

MeshObject* CastToMeshObject(GeomObjectBase* object);
