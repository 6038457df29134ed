#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/ObjectServices.h"
#include "objects/Primitives.h"
#include "runtime/DisplayMesh.h"

#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"

#include "kernel/KernelContext.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "HingedSheets.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>

namespace
{

TEST(BRep, NullKernelBRepGivesNoObject)
{
    EXPECT_EQ(BRep::Create(nullptr, {}), nullptr);
    EXPECT_EQ(CreateSphere({}, 5e-13), nullptr);
}

TEST(BRep, WrapsItsKernelBRepAndTiesItBack)
{
    const QUuid id = QUuid::createUuid();
    BRep::CreateOptions options;
    options.id = id;
    IwBrep* kernel = CreateIwBox({}, 1, 2, 3);
    ASSERT_TRUE(kernel);
    CRefPtr<GeomObjectBase> holder(BRep::Create(kernel, options));
    auto* brep = static_cast<BRep*>(holder.Get());
    ASSERT_TRUE(brep);
    EXPECT_EQ(brep->GetType(), GeomObject_BRep);
    EXPECT_EQ(brep->GetId(), id);
    EXPECT_EQ(brep->GetIwBrep(), kernel);
    EXPECT_EQ(brep->GetSharedIwBrep().get(), kernel);
    EXPECT_EQ(GetQorPointer(kernel), brep);
}

TEST(BRep, SolidTestAnswersThroughTheObjectServices)
{
    CRefPtr<GeomObjectBase> box(CreateBox({}, 1, 2, 3));
    CRefPtr<GeomObjectBase> cone(CreateCone({}, 1, 2));
    CRefPtr<GeomObjectBase> plane(CreatePlane({}, 1, 2));
    ASSERT_TRUE(box && cone && plane);
    EXPECT_TRUE(ObjectService::IsSolidBRep(box.Get()));
    EXPECT_TRUE(ObjectService::IsSolidBRep(cone.Get()));
    EXPECT_FALSE(ObjectService::IsSolidBRep(plane.Get()));
}

TEST(BRep, BoundingBoxIsTheKernelBoxCached)
{
    CRefPtr<GeomObjectBase> holder(CreateBox({{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, -2, 3, 4));
    ASSERT_TRUE(holder);
    BoundingBox box;
    ASSERT_TRUE(holder->GetBoundingBox(box));
    EXPECT_NEAR(box.min.x, -1, 1e-6);
    EXPECT_NEAR(box.max.x, 1, 1e-6);
    EXPECT_NEAR(box.max.y, 4, 1e-6);
    EXPECT_NEAR(box.max.z, 5, 1e-6);
    BoundingBox again;
    ASSERT_TRUE(holder->GetBoundingBox(again));
    EXPECT_EQ(again.min, box.min);
    EXPECT_EQ(again.max, box.max);
}

// The objects whose state the installed state hooks wrote and read.
const GeomObjectBase* g_restoredFrom = nullptr;
GeomObjectBase* g_restoredInto = nullptr;

TEST(BRep, TemplatePropertiesAreCopied)
{
    ObjectServices saved = GetObjectServices();
    GetObjectServices().serializeVersionedObjectState = [](const GeomObjectBase* object,
                                                           std::vector<unsigned char>& blob) {
        g_restoredFrom = object;
        blob.assign(1, 1);
        return true;
    };
    GetObjectServices().unserializeVersionedObjectState = [](GeomObjectBase* object,
                                                             const std::vector<unsigned char>&) {
        g_restoredInto = object;
        return true;
    };
    CRefPtr<GeomObjectBase> source(CreateBox({}, 1, 1, 1));
    ASSERT_TRUE(source);
    CRefPtr<GeomObjectBase> plain(CreateBRep(CreateIwBox({}, 2, 2, 2), nullptr));
    EXPECT_EQ(g_restoredInto, nullptr);
    CRefPtr<GeomObjectBase> made(CreateBRep(CreateIwBox({}, 2, 2, 2), static_cast<BRep*>(source.Get())));
    GetObjectServices() = saved;
    ASSERT_TRUE(made);
    EXPECT_EQ(g_restoredFrom, source.Get());
    EXPECT_EQ(g_restoredInto, made.Get());
}

TEST(BRep, SurfacesBecomeDocumentBReps)
{
    CRefPtr<GeomObjectBase> one(CreateBRep(NewPlane({}, 2, 2, IwExtent2d{{0, 1}, {0, 1}})));
    ASSERT_TRUE(one);
    EXPECT_FALSE(ObjectService::IsSolidBRep(one.Get()));
    std::vector<IwSurface*> none;
    EXPECT_EQ(CreateBRep(none), nullptr);
}

std::vector<IwEdge*> KernelEdges(IwBrep* brep)
{
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    std::vector<IwEdge*> list;
    for (size_t i = 0; i < edges.GetSize(); ++i)
        list.push_back(edges[i]);
    return list;
}

TEST(BRep, WalkVisitsEdgeCurvesWithTheirSegmentsThenFaces)
{
    CRefPtr<GeomObjectBase> holder(CreateCylinder({}, 1, 2));
    auto* brep = static_cast<BRep*>(holder.Get());
    ASSERT_TRUE(brep);
    const std::vector<IwEdge*> edges = KernelEdges(brep->GetIwBrep());
    ASSERT_FALSE(brep->GetEdgeCurves().empty());
    std::vector<GeomObjectBase*> expected;
    for (size_t i = 0; i < brep->GetEdgeCurves().size(); ++i)
    {
        Curve* curve = brep->GetEdgeCurves()[i].Get();
        EXPECT_EQ(curve->GetParentBRep(), brep);
        EXPECT_EQ(curve->GetEdgeIndex(), int32_t(i));
        EXPECT_EQ(curve->GetSharedBRep().get(), brep->GetIwBrep());
        EXPECT_NE(std::find(edges.begin(), edges.end(), curve->GetKernelEdge()), edges.end());
        expected.push_back(curve);
        for (size_t k = 0; k < curve->GetSegmentCount(); ++k)
            expected.push_back(curve->GetSegment(k));
    }
    for (const CRefPtr<Face>& face : brep->GetFaces())
        expected.push_back(face.Get());
    std::vector<GeomObjectBase*> walked;
    for (GeomObjectBase* sub = brep->GetFirstSubObject(); sub && walked.size() <= expected.size();
         sub = brep->GetNextSubObject(sub))
        walked.push_back(sub);
    EXPECT_EQ(walked, expected); // closed circle edges must not lead the walk round again
}

TEST(BRep, EdgeAndFaceIdsApplyOnlyWhenTheirCountMatches)
{
    std::vector<QUuid> ids(13), faceIds(7);
    for (QUuid& id : ids)
        id = QUuid::createUuid();
    for (QUuid& id : faceIds)
        id = QUuid::createUuid();
    struct Case
    {
        size_t edgeIdCount, faceIdCount;
    };
    for (const Case c : {Case{12, 6}, Case{13, 5}, Case{12, 7}})
    {
        BRep::CreateOptions options;
        options.edgeIds = ids.data();
        options.edgeIdCount = c.edgeIdCount;
        options.faceIds = faceIds.data();
        options.faceIdCount = c.faceIdCount;
        CRefPtr<GeomObjectBase> holder(BRep::Create(CreateIwBox({}, 1, 1, 1), options));
        auto* brep = static_cast<BRep*>(holder.Get());
        ASSERT_EQ(brep->GetEdgeCurves().size(), 12u);
        ASSERT_EQ(brep->GetFaces().size(), 6u);
        for (size_t i = 0; i < 12; ++i)
            EXPECT_EQ(brep->GetEdgeCurves()[i]->GetId() == ids[i], c.edgeIdCount == 12) << i;
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(brep->GetFaces()[i]->GetId() == faceIds[i], c.faceIdCount == 6) << i;
    }
}

TEST(BRep, FacesFollowTheKernelFacesAndListTheirEdges)
{
    IwBrep* kernel = CreateIwBox({}, 1, 1, 1);
    IwTArray<IwFace*> kernelFaces;
    kernel->GetFaces(kernelFaces);
    SetFlag(kernelFaces[2]->GetSurface(), FlagsAttribute::Hidden, true);
    CRefPtr<GeomObjectBase> holder(BRep::Create(kernel, {}));
    auto* brep = static_cast<BRep*>(holder.Get());
    ASSERT_EQ(brep->GetFaces().size(), kernelFaces.GetSize());
    for (size_t i = 0; i < kernelFaces.GetSize(); ++i)
    {
        Face* face = brep->GetFaces()[i].Get();
        EXPECT_EQ(face->GetType(), GeomObject_Face);
        EXPECT_EQ(face->GetIwFace(), kernelFaces[i]);
        EXPECT_EQ(face->GetIndex(), i);
        EXPECT_EQ(face->GetParentBRep(), brep);
        EXPECT_EQ(GetQorPointer(kernelFaces[i]), face);
        EXPECT_EQ(face->GetEdgeCurves().size(), 4u);
        EXPECT_EQ(face->IsHidden(), i == 2);
    }
    for (const CRefPtr<Curve>& curve : brep->GetEdgeCurves())
    {
        const std::vector<Face*> adjacent = brep->GetAdjacentFaces(curve.Get());
        ASSERT_EQ(adjacent.size(), 2u);
        EXPECT_EQ(curve->GetFirstFace(), adjacent[0] == curve->GetFirstFace() ? adjacent[0] : adjacent[1]);
        EXPECT_NE(curve->GetFirstFace(), curve->GetSecondFace());
        EXPECT_NE(curve->GetSecondFace(), nullptr);
        EXPECT_FALSE(ObjectService::IsLaminaEdgeCurve(curve.Get()));
    }
}

TEST(BRep, OnlyAClosedFacesSeamIsASeamEdge)
{
    const auto seams = [](GeomObjectBase* object) {
        size_t count = 0;
        for (const CRefPtr<Curve>& curve : static_cast<BRep*>(object)->GetEdgeCurves())
            count += ObjectService::IsSeamEdgeCurve(curve.Get());
        return count;
    };
    CRefPtr<GeomObjectBase> cylinder(CreateCylinder({}, 1, 2));
    CRefPtr<GeomObjectBase> box(CreateBox({}, 1, 1, 1));
    CRefPtr<GeomObjectBase> plane(CreatePlane({}, 1, 1));
    EXPECT_EQ(seams(cylinder.Get()), 1u);
    EXPECT_EQ(seams(box.Get()), 0u);
    EXPECT_EQ(seams(plane.Get()), 0u);
}

TEST(BRep, AnEdgeOfThreeFacesListsAllThree)
{
    CRefPtr<GeomObjectBase> holder(BRep::Create(HingedSheets(), {}));
    auto* brep = static_cast<BRep*>(holder.Get());
    ASSERT_TRUE(brep);
    ASSERT_EQ(brep->GetFaces().size(), 3u);
    size_t hinges = 0;
    for (const CRefPtr<Curve>& curve : brep->GetEdgeCurves())
        if (brep->GetAdjacentFaces(curve.Get()).size() == 3)
            ++hinges;
    EXPECT_EQ(hinges, 1u);
}

TEST(BRep, BoxFacesWhoseSurfaceNormalPointsInwardAreReversed)
{
    CRefPtr<GeomObjectBase> holder(CreateBox({}, 2, 2, 2));
    auto* brep = static_cast<BRep*>(holder.Get());
    size_t reversed = 0;
    for (const CRefPtr<Face>& face : brep->GetFaces())
    {
        const IwSurface* surface = face->GetIwFace()->GetSurface();
        const IwExtent2d domain = surface->GetNaturalUVDomain();
        const IwPoint2d uv((domain.u.min + domain.u.max) / 2, (domain.v.min + domain.v.max) / 2);
        IwPoint3d point;
        IwVector3d normal;
        ASSERT_EQ(surface->EvaluatePoint(uv, point), IW_SUCCESS);
        ASSERT_EQ(surface->EvaluateNormal(uv, normal), IW_SUCCESS);
        const double outward = (point.x - 1) * normal.x + (point.y - 1) * normal.y + (point.z - 1) * normal.z;
        EXPECT_EQ(face->IsReversed(), outward < 0) << face->GetIndex();
        reversed += face->IsReversed();
    }
    EXPECT_GT(reversed, 0u); // the kernel's box has inward-facing surfaces to catch
    EXPECT_LT(reversed, 6u);
}

// The state hooks of the object stream, standing in as one style byte.
void InstallStyleStateHooks()
{
    GetObjectServices().serializeVersionedObjectState = [](const GeomObjectBase* object,
                                                           std::vector<unsigned char>& blob) {
        blob.assign(1, static_cast<unsigned char>(object->GetRawStyleIndex() & 0xFF));
        return true;
    };
    GetObjectServices().unserializeVersionedObjectState = [](GeomObjectBase* object,
                                                             const std::vector<unsigned char>& blob) {
        if (blob.at(0) != 0xFF)
            object->SetStyleIndex(blob[0], false);
        return true;
    };
}

TEST(BRep, PreparedStateSurvivesIntoTheNextBRep)
{
    ObjectServices saved = GetObjectServices();
    InstallStyleStateHooks();
    CRefPtr<GeomObjectBase> holder(CreateBox({}, 1, 1, 1));
    auto* brep = static_cast<BRep*>(holder.Get());
    brep->SetStyleIndex(9, false);
    brep->GetFaces()[1]->SetStyleIndex(5, false);
    brep->GetEdgeCurves()[0]->SetStyleIndex(6, false);
    brep->PrepareGeometryFactoryInput();
    for (const CRefPtr<Face>& face : brep->GetFaces())
    {
        bool stored = false;
        ASSERT_TRUE(GetReversedFlag(face->GetIwFace(), stored));
        EXPECT_EQ(stored, face->IsReversed());
    }
    CRefPtr<GeomObjectBase> next(BRep::Create(NewIwBrep(brep->GetIwBrep()), {}));
    GetObjectServices() = saved;
    auto* result = static_cast<BRep*>(next.Get());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetRawStyleIndex(), 9u);
    EXPECT_EQ(result->GetFaces()[1]->GetRawStyleIndex(), 5u);
    EXPECT_FALSE(result->GetFaces()[1]->IsNew());
    EXPECT_EQ(result->GetEdgeCurves()[0]->GetRawStyleIndex(), 6u);
}

// Collects points, refusing after a given number.
struct PointCollector : IBoundingPointCallback
{
    size_t limit = SIZE_MAX;
    std::vector<BasePoint3D<double>> points;
    bool AddPoints(const BasePoint3D<double>* p, uint64_t count) override
    {
        if (points.size() >= limit)
            return false;
        points.insert(points.end(), p, p + count);
        return true;
    }
};

// The faces' display-mesh points, then the kernel vertices: a box's all lie on its corners.
TEST(BRep, TightBoundingPointsAreFaceMeshPointsThenKernelVertices)
{
    CRefPtr<GeomObjectBase> holder(CreateBox({}, 1, 2, 3));
    const auto* brep = static_cast<const BRep*>(holder.Get());
    size_t meshPoints = 0;
    for (const CRefPtr<Face>& face : brep->GetFaces())
        if (face->GetMeshes())
            for (const DisplayMesh& mesh : *face->GetMeshes())
                meshPoints += mesh.vertexCount;
    EXPECT_GT(meshPoints, 0u);
    Buffer<BasePoint3D<double>> scratch;
    PointCollector all;
    EXPECT_TRUE(holder->GetTightBoundingPoints(&all, scratch));
    ASSERT_EQ(all.points.size(), meshPoints + 8);
    for (const BasePoint3D<double>& p : all.points)
    {
        EXPECT_TRUE(p.x == 0 || p.x == 1);
        EXPECT_TRUE(p.y == 0 || p.y == 2);
        EXPECT_TRUE(p.z == 0 || p.z == 3);
    }
    PointCollector refusing;
    refusing.limit = 3;
    EXPECT_FALSE(holder->GetTightBoundingPoints(&refusing, scratch));
    EXPECT_EQ(refusing.points.size(), 3u);
}

int g_hitTestInvalidations = 0;

TEST(BRep, SubObjectSelectionLockAndHitTestReachEdgesAndFaces)
{
    CRefPtr<GeomObjectBase> holder(CreateBox({}, 1, 1, 1));
    auto* brep = static_cast<BRep*>(holder.Get());
    EXPECT_FALSE(brep->HasSubObjectSelection());
    EXPECT_FALSE(brep->ClearSubObjectSelection());
    brep->GetFaces()[2]->SetFlagBits(ObjectFlags::Selected, true);
    EXPECT_TRUE(brep->HasFaceSelection());
    EXPECT_FALSE(brep->HasEdgeSelection());
    EXPECT_TRUE(brep->HasSubObjectSelection());
    EXPECT_FALSE(brep->ClearEdgeSelection());
    EXPECT_TRUE(brep->ClearSubObjectSelection());
    EXPECT_FALSE(brep->HasSubObjectSelection());

    brep->SetEdgeHighlight(true);
    for (const CRefPtr<Curve>& curve : brep->GetEdgeCurves())
        EXPECT_TRUE(curve->HasFlag(ObjectFlags::EdgeHighlight));

    ObjectServices saved = GetObjectServices();
    g_hitTestInvalidations = 0;
    GetObjectServices().invalidateHitTestMap = [] { ++g_hitTestInvalidations; };
    brep->SetSelectionLock(true);
    brep->SetSelectionLock(true);
    brep->SetHitTest(false);
    GetObjectServices() = saved;
    EXPECT_EQ(g_hitTestInvalidations, 1); // only the change counts
    for (GeomObjectBase* sub = brep->GetFirstSubObject(); sub; sub = brep->GetNextSubObject(sub))
    {
        if (sub->GetType() == GeomObject_CurveSegment)
            continue;
        EXPECT_TRUE(sub->HasFlag(ObjectFlags::SelectionLock));
        EXPECT_TRUE(sub->HasFlag(ObjectFlags::NotHitTestable));
    }
}

TEST(BRep, OpenSheetEdgesAreLaminaWithOneFace)
{
    CRefPtr<GeomObjectBase> holder(CreatePlane({}, 2, 3));
    auto* brep = static_cast<BRep*>(holder.Get());
    ASSERT_EQ(brep->GetFaces().size(), 1u);
    ASSERT_EQ(brep->GetEdgeCurves().size(), 4u);
    for (const CRefPtr<Curve>& curve : brep->GetEdgeCurves())
    {
        EXPECT_TRUE(ObjectService::IsLaminaEdgeCurve(curve.Get()));
        EXPECT_EQ(brep->GetAdjacentFaces(curve.Get()).size(), 1u);
        EXPECT_EQ(curve->GetSecondFace(), nullptr);
    }
}

TEST(BRep, FacesAnswerTheirParentsDatabaseStateAndRemovedWithoutIt)
{
    CRefPtr<Face> face;
    {
        CRefPtr<GeomObjectBase> holder(CreateBox({}, 1, 1, 1));
        face = static_cast<BRep*>(holder.Get())->GetFaces()[0];
        EXPECT_EQ(face->GetDatabaseState().ToInt32(), holder->GetDatabaseState().ToInt32());
        EXPECT_NE(face->GetDatabaseState().ToInt32(), int32_t(ObjectDatabaseState_Removed));
    }
    EXPECT_EQ(face->GetParentBRep(), nullptr);
    EXPECT_EQ(face->GetDatabaseState().ToInt32(), int32_t(ObjectDatabaseState_Removed));
}

TEST(BRep, EdgeOwningItsCurveTakesTheCurvesIdAndFlags)
{
    IwBrep* kernel = CreateIwBox({}, 1, 1, 1);
    IwEdge* edge = KernelEdges(kernel)[3];
    IwCurve* curve = edge->GetCurve();
    ASSERT_EQ(curve->GetOwner(), edge);
    const QUuid id = QUuid::createUuid();
    SetUUID(curve, id);
    SetFlag(curve, FlagsAttribute::Hidden, true);
    CRefPtr<GeomObjectBase> holder(BRep::Create(kernel, {}));
    auto* brep = static_cast<BRep*>(holder.Get());
    Curve* object = brep->GetEdgeCurves()[3].Get();
    EXPECT_EQ(object->GetKernelEdge(), edge);
    EXPECT_EQ(object->GetId(), id);
    EXPECT_TRUE(object->IsHidden());
    QUuid left;
    EXPECT_FALSE(GetUUID(curve, left)); // read once, then removed
    EXPECT_FALSE(GetFlag(curve, FlagsAttribute::Hidden));
}

TEST(BRep, EdgesHeldLongerThanTheirBRepForgetIt)
{
    CRefPtr<Curve> edge;
    {
        CRefPtr<GeomObjectBase> holder(CreateBox({}, 1, 1, 1));
        edge = static_cast<BRep*>(holder.Get())->GetEdgeCurves()[0];
    }
    EXPECT_EQ(edge->GetParentBRep(), nullptr);
    EXPECT_TRUE(edge->GetSharedBRep()); // the kernel B-rep lives on with it
}

// A strip of three faces side by side in x, each with the given style (c_NoStyle for none)
// stored as its state, and the B-rep's own style 7. The state hook reads a style byte.
struct StyledStrip
{
    CRefPtr<GeomObjectBase> holder;
    std::vector<Face*> faces; // in x order
};

StyledStrip MakeStyledStrip(const uint32_t (&styles)[3], bool hideStyled)
{
    IwBrep* kernel = CreateIwBrepFromSurface(NewPlane({}, 3, 1, IwExtent2d{{0, 1}, {0, 1}}), 0, {1.0 / 3, 2.0 / 3});
    IwTArray<IwFace*> faces;
    kernel->GetFaces(faces);
    std::vector<IwFace*> ordered(faces.GetSize());
    for (size_t i = 0; i < faces.GetSize(); ++i)
    {
        IwExtent3d box;
        faces[i]->GetSurface()->CalcBoundingBox(box);
        ordered[size_t(std::lround(box.min.x))] = faces[i];
    }
    for (size_t i = 0; i < 3; ++i)
        if (styles[i] != c_NoStyle)
        {
            std::vector<std::uint8_t> bytes = {std::uint8_t(styles[i])};
            SetObjectState(ordered[i]->GetSurface(), bytes, false);
            if (hideStyled)
                SetFlag(ordered[i]->GetSurface(), FlagsAttribute::Hidden, true);
        }
    std::vector<std::uint8_t> own = {7};
    SetObjectState(kernel, own, true);

    ObjectServices saved = GetObjectServices();
    GetObjectServices().unserializeVersionedObjectState = [](GeomObjectBase* object,
                                                             const std::vector<unsigned char>& blob) {
        return object->SetStyleIndex(blob.at(0), false);
    };
    StyledStrip strip;
    strip.holder = BRep::Create(kernel, {});
    GetObjectServices() = saved;
    auto* brep = static_cast<BRep*>(strip.holder.Get());
    for (IwFace* face : ordered)
        strip.faces.push_back(static_cast<Face*>(GetQorPointer(face)));
    EXPECT_EQ(brep->GetRawStyleIndex(), 7u);
    return strip;
}

TEST(BRep, UnstyledFacesInheritFromTheirNeighbours)
{
    constexpr uint32_t none = c_NoStyle;
    struct Case
    {
        uint32_t given[3];
        uint32_t expected[3];
    };
    const Case cases[] = {
        {{3, none, 3}, {3, 3, 3}}, // between 3 and 3
        {{3, none, 4}, {3, 7, 4}}, // between 3 and 4: the B-rep's style
        {{none, 3, none}, {3, 3, 3}}, // a single neighbour of 3
        {{none, none, none}, {7, 7, 7}},
    };
    for (const Case& c : cases)
    {
        StyledStrip strip = MakeStyledStrip(c.given, false);
        ASSERT_EQ(strip.faces.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(strip.faces[i]->GetRawStyleIndex(), c.expected[i]) << c.given[0] << " " << c.given[1] << " " << c.given[2] << " face " << i;
            EXPECT_EQ(strip.faces[i]->IsNew(), c.given[i] == none);
            EXPECT_FALSE(strip.faces[i]->IsHidden());
        }
    }
}

TEST(BRep, UnstyledFacesHideWhenEveryStyledFaceIsHidden)
{
    StyledStrip strip = MakeStyledStrip({3, c_NoStyle, c_NoStyle}, true);
    for (Face* face : strip.faces)
        EXPECT_TRUE(face->IsHidden());
}

TEST(BRep, UnstyledEdgesTakeTheStyleOfTheirFaces)
{
    StyledStrip strip = MakeStyledStrip({3, 3, 3}, false);
    auto* brep = static_cast<BRep*>(strip.holder.Get());
    ASSERT_FALSE(brep->GetEdgeCurves().empty());
    for (const CRefPtr<Curve>& curve : brep->GetEdgeCurves())
    {
        EXPECT_TRUE(curve->IsNewEdge());
        EXPECT_EQ(curve->GetRawStyleIndex(), 3u);
    }
}
}
