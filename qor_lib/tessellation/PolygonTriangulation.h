#pragma once

// Polygon meshes of exported faces turned into triangles (and quads where the
// surface grid allows): the diagonal of a quad, ear clipping in the face's
// parameter plane with a best-fit-plane fallback, holes of planar faces bridged
// into their outer loop, and the purge of vertices no polygon uses.

#include "objects/Mesh.h"
#include "runtime/Point.h"

#include <cstdint>
#include <vector>

class IwFace;

// The signed area of the polygon in the parameter plane (positive when
// counter-clockwise); 0 for a polygon without vertices.
double GetFaceUVArea(const MeshFace& face, const uint32_t* indices, const BasePoint2D<double>* uvs);

// A four-sided polygon one pair of whose opposite sides both run at constant
// u or both at constant v (within 1e-5).
bool IsUVTrapezoidQuad(const MeshFace& face, const uint32_t* indices, const BasePoint2D<double>* uvs);

// Appends the triangles of one polygon (indices points at its first index),
// each carrying the polygon's style. A reversed face's polygons run clockwise
// in the parameter plane; their triangles keep the polygon's winding.
void TriangulateFace(const MeshFace& face, const uint32_t* indices, const BasePoint2D<double>* uvs,
                     const BasePoint3D<double>* points, bool reversed, std::vector<LTriFace>& out);

// Triangulates one simple counter-clockwise polygon by ear clipping its
// parameter points; triangles refer to positions 0 .. count − 1. failed reports
// that the clipping gave up.
void TriangulatePolygon(const BasePoint3D<double>* points, const BasePoint2D<double>* uvs, uint64_t count,
                        std::vector<LTriFace>& out, bool* failed);
// The same in the polygon's best-fit plane.
void TriangulatePolygon(const BasePoint3D<double>* points, uint64_t count, std::vector<LTriFace>& out,
                        bool* failed);

// Triangulates every polygon of a mesh and appends the triangles to out. On a
// planar face whose polygons are its loops, each outer loop (positive area)
// takes the holes that follow it (non-positive area), bridged into one loop.
void TriangulateFaces(uint64_t numFaces, const MeshFace* faces, const uint32_t* indices,
                      const BasePoint2D<double>* uvs, const BasePoint3D<double>* points, bool reversed,
                      bool planar, std::vector<LTriFace>& out);

// Rewrites a face's polygons as triangles: with quads, constant-parameter
// quads and ladders of them stay quads; with keepPlanar, planar polygons stay
// whole; round caps (or, with centroid, any star-shaped polygon) become fans
// about a new vertex on the surface. Polygons of fewer than three vertices are
// dropped and the triangle list is rebuilt. Faces not on a B-spline surface
// are left as they are.
void ConvertToTriangles(IwFace* face, Mesh& mesh, bool reversed, bool quads, bool keepPlanar, bool centroid);

// Replaces the mesh by a copy of the arrays.
void ReplaceMesh(Mesh& mesh, const std::vector<MeshFace>& faces, const std::vector<uint32_t>& indices,
                 const std::vector<LTriFace>& triangles, const std::vector<BasePoint3D<double>>& points,
                 const std::vector<BasePoint3D<double>>& normals, const std::vector<BasePoint2D<double>>& uvs);

// Numbers the polygons' first indices in order, removes unused vertices,
// triangulates the polygons into triangles (cleared first; left empty unless
// triangulate) and replaces the mesh by the result.
void RebuildPolygonMesh(Mesh& mesh, std::vector<MeshFace>& faces, std::vector<uint32_t>& indices,
                        std::vector<BasePoint3D<double>>& points, std::vector<BasePoint2D<double>>& uvs,
                        std::vector<BasePoint3D<double>>& normals, bool reversed, bool planar,
                        std::vector<LTriFace>& triangles, bool triangulate = true);

// Removes the vertices no polygon uses, keeping the order of the others, and
// renumbers the polygons' indices. Nothing happens without polygons or when the
// three vertex arrays differ in length.
void PurgeUnusedVertices(std::vector<MeshFace>& faces, std::vector<uint32_t>& indices,
                         std::vector<BasePoint3D<double>>& points, std::vector<BasePoint2D<double>>& uvs,
                         std::vector<BasePoint3D<double>>& normals);
