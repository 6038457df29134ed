#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/ObjectServices.h"
#include "objects/Primitives.h"

#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"

#include <gtest/gtest.h>

#include <QUuid>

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
}
