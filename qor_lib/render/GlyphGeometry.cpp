#include "render/GlyphGeometry.h"

#include "kernel/FaceOrientation.h"
#include "objects/Curve.h"
#include "objects/GlyphContours.h"
#include "objects/MeshUtilities.h"
#include "objects/PlanarFaces.h"
#include "platform/kernel/IwBrep.h"
#include "tessellation/FaceTessellation.h"

#include <map>
#include <memory>

namespace
{
// Glyphs are small and seen close up: their curves are followed finely, inflections included, and no
// surface is coarsened.
MeshSettings GlyphMeshSettings()
{
    MeshSettings settings;
    settings.trimAngleDegrees = 10;
    settings.srfAngleDegrees = 10;
    settings.doDetailedInflections = true;
    settings.degradeLargeSurfaces = false;
    return settings;
}

// The mesh's triangles as three-vertex polygons, for a face mesher that gave triangles only, so that
// joining meshes keeps every triangle.
void AddTrianglePolygons(Mesh& mesh)
{
    if (mesh.triangleCount == 0 || mesh.polygonCount != 0)
        return;
    mesh.polygonCount = mesh.triangleCount;
    mesh.polygons = std::make_unique<MeshFace[]>(mesh.triangleCount);
    mesh.indexCount = 3 * mesh.triangleCount;
    mesh.indices = std::make_unique<uint32_t[]>(mesh.indexCount);
    for (uint32_t t = 0; t < mesh.triangleCount; ++t)
    {
        mesh.polygons[t].vertexCount = 3;
        mesh.polygons[t].firstIndex = 3 * t;
        for (int k = 0; k < 3; ++k)
            mesh.indices[3 * t + k] = mesh.triangles[t].v[k];
    }
}

// The region's face meshed into `meshes`, its edges as meshed appended to the outline.
void MeshRegion(const CurveObjectRegion& region, GlyphMeshGeometryCacheEntry& entry, std::vector<Mesh>& meshes)
{
    // The contours lie in z = 0 with y down, so a face seen with the text upright faces -z.
    std::unique_ptr<IwBrep> brep(CreatePlanarFace(region, BasePoint3D<double>{0, 0, -1}));
    if (!brep)
        return;
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep.get(), edgeMap);
    std::map<IwFace*, bool> reversed;
    CalculateReversedFlags(brep.get(), reversed);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    const MeshSettings settings = GlyphMeshSettings();
    for (std::size_t i = 0; i < faces.GetSize(); ++i)
    {
        EdgePolylines_t polylines;
        Mesh mesh;
        const auto found = reversed.find(faces[i]);
        DisplayTessellateFace(faces[i], found != reversed.end() && found->second, settings, nullptr, edgeMap, mesh,
                              &polylines);
        entry.outlinePoints.insert(entry.outlinePoints.end(), polylines.points.begin(), polylines.points.end());
        entry.outlineCounts.insert(entry.outlineCounts.end(), polylines.counts.begin(), polylines.counts.end());
        AddTrianglePolygons(mesh);
        meshes.push_back(std::move(mesh));
    }
}
} // namespace

void BuildGlyphGeometry(uint32_t glyph, const QRawFont& font, GlyphMeshGeometryCacheEntry& entry)
{
    CreateGlyphContours(glyph, font, entry.contours);
    std::vector<Curve*> curves;
    for (const CRefPtr<Curve>& contour : entry.contours)
        curves.push_back(contour.Get());
    std::list<CurveCluster> rest;
    SortCurvesIntoRegions(curves, false, true, entry.regions, rest);

    std::vector<Mesh> meshes;
    for (const CurveObjectRegion& region : entry.regions)
        MeshRegion(region, entry, meshes);
    Mesh combined;
    if (meshes.empty() || !CombineMeshes(meshes, combined) || combined.vertexCount == 0)
        return;
    entry.bounds.Initialize(combined.positions.get(), combined.vertexCount);
    if (combined.triangleCount > 0)
        CreateMeshes(combined.vertexCount, combined.triangleCount, combined.positions.get(), combined.normals.get(),
                     combined.texturePoints.get(), combined.triangles.get(), true, entry.meshes);
}
