#pragma once

// The records through which the faces of one B-rep, meshed on different
// threads, agree on the vertices along the edges they share: each face
// registers the points it placed on an edge in one of the edge's two slots;
// the edge then gets one polyline that both faces take over.

#include "objects/Mesh.h"
#include "runtime/Point.h"
#include "tessellation/EdgeLinearizationCache.h"
#include "tessellation/UVKdTree.h"

#include "platform/kernel/IwBase.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class IwBrep;
class IwEdgeuse;
class IwFace;

// Shared points to put into a face's mesh between two of its edge vertices:
// points firstPoint .. firstPoint + count − 1 of the edge, in increasing
// parameter order from fromVertex towards toVertex.
struct InsertPointInfo
{
    uint64_t fromVertex;
    uint64_t toVertex;
    uint64_t count;
    uint64_t firstPoint;
};

// One edge of a B-rep being meshed. A slot (0 or 1) belongs to one face using
// the edge. Entries are made empty and copied into the map; filled entries are
// never copied.
struct TessEdgeData
{
    // Faces registered on the edge. A face claims the slot numbered by the value
    // before its atomic increment (ClaimSlot); only edges of one or two faces are
    // processed.
    int32_t numFaces = 0;
    IwFace* faces[2] = {nullptr, nullptr};
    // The face's normals are flipped.
    bool reversed[2] = {false, false};
    IwEdgeuse* edgeuses[2] = {nullptr, nullptr};
    // Edge parameters where the face's cells cut the edge; each is also a trim parameter.
    std::vector<double> splitParams[2];
    // The edge parameter of each trim point the face placed on the edge, in the
    // face's loop order, and the mesh vertex of each (c_UnassignedVertex until set).
    std::vector<double> trimParams[2];
    std::vector<uint64_t> trimVertices[2];
    // The shared polyline: strictly increasing parameters and the edge's points there.
    std::vector<double> params;
    std::vector<BasePoint3D<double>> points;
    // Per slot, each shared point's normalised parameters and normal on the face.
    std::vector<BasePoint2D<double>> uvs[2];
    std::vector<BasePoint3D<double>> normals[2];
    // Per slot, where shared points go into the face's mesh.
    std::unique_ptr<std::list<InsertPointInfo>> inserts[2];
    // The edge's polylines for trim insertion, made once for all its faces.
    EdgeLinearizationCache linearizations;

    TessEdgeData() = default;
    // Copies an empty entry (the insertion lists are not copied).
    TessEdgeData(const TessEdgeData& other);
    TessEdgeData& operator=(const TessEdgeData&) = delete;
};

// Claims the next slot of the edge for a face: the slot number, or −1 when two
// faces hold the edge already (the claim is then undone). Safe against other
// threads claiming at the same time.
int32_t ClaimSlot(TessEdgeData& edge);

// One face of a B-rep after meshing, keyed by its face in the face map.
struct TessFaceData
{
    IwFace* face = nullptr;
    bool reversed = false;
    // Planar and kept whole by the output type.
    bool planar = false;
    // The face's index in its B-rep's face list.
    uint64_t faceIndex = 0;
    // The face's polygon mesh.
    Mesh mesh;
    // The parameter box the face was meshed over (GetFaceMeshDomain), found
    // once for all its edges; empty when not known.
    std::optional<IwExtent2d> meshDomain;
};

using TessFaceMap = std::map<IwFace*, TessFaceData>;

// Vertices of a face's polygons closer than this are one vertex: a thousandth
// of the B-rep's tolerance (0 without a B-rep).
double VertexMergeDistance(const IwBrep* brep);

// An empty record for every edge of the B-rep (an edge already present keeps
// its record), walking the edge list until its end or its first entry that is
// not an edge.
void PrepareEdgeMap(IwBrep* brep, TessEdgeMap& edgeMap);
