/*
 * Checks a mesh, culls it against the view, reserves space in the batch and has
 * WriteDisplayMeshVertices fill that space. The list form does this mesh by mesh, so one culled or
 * refused mesh does not stop the rest.
 */
#include "render/DisplayMeshDrawing.h"

#include "render/DisplayMeshVertexWriter.h"
#include "render/RenderBatch.h"
#include "views/View.h"

void DrawDisplayMesh(const DisplayMesh& mesh, const View& view, bool useColour, uint32_t colour,
                     const BaseMatrix<double>* transform, RenderBatch& batch,
                     const BaseMatrix<double>* normalTransform)
{
    if (mesh.vertexCount == 0 || mesh.indexCount == 0 || !mesh.vertices || !mesh.indices)
        return;
    // The mesh's bounds are untransformed, so the test needs the same transform that will move the
    // vertices.
    const bool culled = transform ? mesh.bounds.IsCulled(view.GetViewVolume(), *transform)
                                  : mesh.bounds.IsCulled(view.GetViewVolume());
    if (culled)
        return;
    void* room = nullptr;
    uint16_t* indices = nullptr;
    uint16_t baseVertex = 0;
    // A refusal must return before EndAddToBatch, which closes a successful reservation with the
    // same two counts.
    if (!batch.BeginAddToBatch(mesh.vertexCount, mesh.indexCount, room, &indices, &baseVertex))
        return;
    const uint32_t vertexColour = ToVertexColour(colour);
    WriteDisplayMeshVertices(mesh, useColour ? &vertexColour : nullptr, transform, normalTransform,
                             static_cast<DisplayMeshVertex*>(room), indices, baseVertex);
    batch.EndAddToBatch(mesh.vertexCount, mesh.indexCount);
}

void DrawDisplayMeshes(const DisplayMeshList* meshes, const View& view, bool useColour, uint32_t colour,
                       const BaseMatrix<double>* transform, RenderBatch& batch,
                       const BaseMatrix<double>* normalTransform)
{
    if (!meshes)
        return;
    for (const DisplayMesh& mesh : *meshes)
        DrawDisplayMesh(mesh, view, useColour, colour, transform, batch, normalTransform);
}
