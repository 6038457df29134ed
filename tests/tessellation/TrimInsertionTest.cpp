#include "OcctSolids.h"
#include "TessTestSurfaces.h"

#include "kernel/KernelConstruction.h"
#include "objects/BRep.h"
#include "tessellation/FaceTessellation.h"
#include "kernel/SurfaceUtilities.h"
#include "tessellation/TessEdgeData.h"
#include "tessellation/TrimBuilder.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{
// Inserts the face's trims for display meshing, as the face entry point does:
// over the part of the surface the face uses. Returns the number of trim points
// that lie on an edge, whether all of them point into the shared records, and
// how many point into no list.
struct Inserted
{
    uint64_t edgePoints = 0;
    bool allShared = true;
    uint64_t pointingNowhere = 0;
};

Inserted InsertFace(IwFace* face, TessEdgeMap& edgeMap)
{
    IwExtent2d domain;
    EXPECT_TRUE(GetFaceDomain(face, domain));
    std::unique_ptr<IwBSplineSurface> surface(
        NewIwBSplineSurface(GetIwContext(), static_cast<IwBSplineSurface*>(face->GetSurface())));
    EXPECT_EQ(surface->TrimWithDomain(domain), IW_SUCCESS);
    UVKdTree tree(&edgeMap, AngleSettings(10), false, nullptr);
    const IwExtent2d natural = surface->GetNaturalUVDomain();
    tree.SetDomain(natural.u.min, natural.u.max, natural.v.min, natural.v.max);
    tree.InitializeFromBeziers(surface.get());
    EXPECT_NE(tree.root, nullptr);
    tree.InsertTrims(face, surface.get());
    Inserted result;
    for (auto it = tree.vars.trimPointPool.begin(); it != tree.vars.trimPointPool.end(); ++it)
    {
        if (it->edgeuse == nullptr)
        {
            continue;
        }
        ++result.edgePoints;
        result.pointingNowhere += it->edgeVertices == nullptr ? 1 : 0;
        bool shared = false;
        for (auto& [edge, data] : edgeMap)
        {
            shared = shared || it->edgeVertices == &data.trimVertices[0] || it->edgeVertices == &data.trimVertices[1];
        }
        result.allShared = result.allShared && shared;
    }
    return result;
}

TEST(InsertTrims, FacesRegisterOnTheirEdges)
{
    auto brep = std::make_unique<IwBrep>(*GetIwContext(), 0.001);
    ASSERT_EQ(IwPrimitiveCreation(brep->GetInfiniteRegion()).CreateBox(2, 3, 4, IwAxis2Placement()), IW_SUCCESS);
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep.get(), edgeMap);
    ASSERT_EQ(edgeMap.size(), 12u);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);

    const Inserted first = InsertFace(faces[0], edgeMap);
    EXPECT_GE(first.edgePoints, 4u);
    EXPECT_TRUE(first.allShared);
    IwTArray<IwEdge*> edges;
    GetEdges(faces[0], edges);
    ASSERT_EQ(edges.GetSize(), 4u);
    for (IwEdge* edge : edges)
    {
        const TessEdgeData& data = edgeMap.at(edge);
        EXPECT_EQ(data.numFaces, 1);
        EXPECT_EQ(data.faces[0], faces[0]);
        ASSERT_GE(data.trimParams[0].size(), 2u);
        EXPECT_EQ(data.trimVertices[0].size(), data.trimParams[0].size());
        // The list runs from one end of the edge to the other.
        const IwExtent1d interval = data.edgeuses[0]->GetParameterSpaceCurve()->GetNaturalInterval();
        const double lo = std::min(data.trimParams[0].front(), data.trimParams[0].back());
        const double hi = std::max(data.trimParams[0].front(), data.trimParams[0].back());
        EXPECT_EQ(lo, interval.min);
        EXPECT_EQ(hi, interval.max);
    }

    // Every other face: each edge ends with both of its faces.
    for (size_t i = 1; i < faces.GetSize(); ++i)
    {
        EXPECT_TRUE(InsertFace(faces[i], edgeMap).allShared);
    }
    for (const auto& [edge, data] : edgeMap)
    {
        EXPECT_EQ(data.numFaces, 2);
        EXPECT_NE(data.faces[0], data.faces[1]);
    }
}

TEST(InsertTrims, AFaceFindingItsEdgesTakenKeepsNoPointerIntoItsOwnLists)
{
    auto brep = std::make_unique<IwBrep>(*GetIwContext(), 0.001);
    ASSERT_EQ(IwPrimitiveCreation(brep->GetInfiniteRegion()).CreateBox(2, 3, 4, IwAxis2Placement()), IW_SUCCESS);
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep.get(), edgeMap);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    for (IwFace* face : faces)
    {
        InsertFace(face, edgeMap);
    }
    std::map<IwEdge*, std::vector<double>> before;
    for (const auto& [edge, data] : edgeMap)
    {
        before[edge] = data.trimParams[0];
    }

    // A third face on every edge of the first: the edges keep their two faces and lists, and the
    // face's edge points, whose lists went with its insertion, point at none.
    const Inserted third = InsertFace(faces[0], edgeMap);
    EXPECT_GE(third.edgePoints, 4u);
    EXPECT_EQ(third.pointingNowhere, third.edgePoints);
    for (const auto& [edge, data] : edgeMap)
    {
        EXPECT_EQ(data.numFaces, 2);
        EXPECT_EQ(data.trimParams[0], before[edge]);
    }
}

TEST(InsertTrims, PoleGivesOneTrimPoint)
{
    auto brep = std::make_unique<IwBrep>(*GetIwContext(), 0.001);
    ASSERT_EQ(IwPrimitiveCreation(brep->GetInfiniteRegion()).CreateSphere(2, 0, 360, IwAxis2Placement()),
              IW_SUCCESS);
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep.get(), edgeMap);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    ASSERT_EQ(faces.GetSize(), 1u);
    InsertFace(faces[0], edgeMap);
    int poles = 0;
    for (const auto& [edge, data] : edgeMap)
    {
        if (edge->IsDegenerate())
        {
            ++poles;
            EXPECT_EQ(data.numFaces, 1);
            EXPECT_EQ(data.trimParams[0].size(), 1u);
        }
        else
        {
            // The seam: used twice by the one face.
            EXPECT_EQ(data.numFaces, 2);
            EXPECT_EQ(data.faces[0], data.faces[1]);
        }
    }
    EXPECT_EQ(poles, 2);
}
TEST(InsertTrims, FacesOfAnEdgeShareItsPolylineThoughTheirTrimRangesDifferInTheLastBits)
{
    // The exhaust's second solid, read into a document, has edges whose two
    // trims end a few units in the last place apart. Both faces must still
    // place their points along such an edge at the same parameters (apart
    // from their own cell cuts and ends), which is why they share one polyline.
    std::vector<occt_solids::NamedShape> solids = occt_solids::ModelSolids("MODERN_Exhaust_1.brep");
    if (solids.size() < 2)
    {
        GTEST_SKIP() << "no model file";
    }
    BRep::CreateOptions options;
    options.noMeshes = true;
    CRefPtr<BRep> document(BRep::Create(FromOcctShape(*GetIwContext(), solids[1].second, 0.001), options));
    ASSERT_TRUE(document);
    IwBrep* brep = document->GetIwBrep();
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep, edgeMap);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    ExportTessParams params;
    std::vector<bool> reversed, planar;
    CalculateTessFaceFlags(brep, faces, params, reversed, planar);
    for (size_t i = 0; i < faces.GetSize(); ++i)
    {
        Mesh mesh;
        ExportTessellateFace(faces[i], reversed[i], planar[i], params, edgeMap, mesh, nullptr);
    }
    uint64_t compared = 0;
    for (const auto& [edge, data] : edgeMap)
    {
        if (data.numFaces != 2)
        {
            continue;
        }
        // Either face's cuts are points of its own.
        std::set<double> cuts(data.splitParams[0].begin(), data.splitParams[0].end());
        cuts.insert(data.splitParams[1].begin(), data.splitParams[1].end());
        std::set<double> inner[2];
        for (int s = 0; s < 2; ++s)
        {
            const std::vector<double>& trims = data.trimParams[s];
            ASSERT_GE(trims.size(), 2u);
            const auto [lo, hi] = std::minmax_element(trims.begin(), trims.end());
            for (double t : trims)
            {
                if (t != *lo && t != *hi && cuts.count(t) == 0)
                {
                    inner[s].insert(t);
                }
            }
        }
        std::vector<double> apart;
        std::set_symmetric_difference(inner[0].begin(), inner[0].end(), inner[1].begin(), inner[1].end(),
                                      std::back_inserter(apart));
        EXPECT_TRUE(apart.empty()) << apart.size() << " parameters of one face only, the first " << apart[0];
        compared += inner[0].empty() ? 0 : 1;
    }
    // Otherwise the solid would show nothing.
    EXPECT_GT(compared, 10u);
}
} // namespace
