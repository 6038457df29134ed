#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "TestContext.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A box's conversion binds each of its faces, edges and vertices once: each is found from its shape however
// that runs, its shape from it, and a moved copy of a shape stands for nothing.
TEST(ShapeMap, ConversionFindsEveryElementFromItsShapeWhicheverWayItRuns)
{
    std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), BRepPrimAPI_MakeBox(10, 20, 30).Shape(), 0.001));
    IwShapeMap map;
    ASSERT_FALSE(ToOcctShape(*brep, &map).IsNull());
    IwTArray<IwFace*> faces;
    IwTArray<IwEdge*> edges;
    IwTArray<IwVertex*> vertices;
    brep->GetFaces(faces);
    brep->GetEdges(edges);
    brep->GetVertices(vertices);
    std::vector<IwTopology*> elements(faces.begin(), faces.end());
    elements.insert(elements.end(), edges.begin(), edges.end());
    elements.insert(elements.end(), vertices.begin(), vertices.end());
    EXPECT_EQ(map.Shapes().size(), elements.size());
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(1, 0, 0));
    for (IwTopology* element : elements)
    {
        const TopoDS_Shape shape = map.FindShape(element);
        ASSERT_FALSE(shape.IsNull());
        EXPECT_EQ(map.Find(shape), element);
        EXPECT_EQ(map.Find(shape.Reversed()), element);
        EXPECT_EQ(map.Find(shape.Moved(TopLoc_Location(shift))), nullptr);
    }
    EXPECT_TRUE(map.AnyElement([&](const IwTopology& element) { return &element == edges[3]; }));
    std::size_t asked = 0;
    EXPECT_FALSE(map.AnyElement([&](const IwTopology&) { return ++asked == 0; }));
    EXPECT_EQ(asked, elements.size());
}

// Thousands of shapes, so that the map grows many times: a shape bound again stands for its new element and
// keeps its place, an element bound to a second shape keeps its first, and a map given another's bindings
// finds the same elements from the same shapes, in the same order.
TEST(ShapeMap, RebindingKeepsTheOrderTheNewElementOfAShapeAndTheFirstShapeOfAnElement)
{
    constexpr int c_Count = 3000;
    std::vector<TopoDS_Shape> shapes;
    for (int i = 0; i < c_Count; ++i)
        shapes.push_back(BRepBuilderAPI_MakeVertex(gp_Pnt(i, 0, 0)).Shape());
    // Only the addresses are bound and compared.
    std::vector<long> storage(2 * c_Count);
    const auto element = [&](int i) { return reinterpret_cast<IwTopology*>(&storage[i]); };
    IwShapeMap map;
    for (int i = 0; i < c_Count; ++i)
        map.Bind(shapes[i], element(i));
    // Every third shape now stands for an element of its own, and every fifth element gets a second shape.
    for (int i = 0; i < c_Count; i += 3)
        map.Bind(shapes[i], element(c_Count + i));
    for (int i = 0; i + 1 < c_Count; i += 5)
        map.Bind(shapes[i + 1], element(i));
    IwShapeMap added;
    added.Add(map);
    for (const IwShapeMap* answering : {&map, &added})
    {
        ASSERT_EQ(answering->Shapes().size(), shapes.size());
        for (int i = 0; i < c_Count; ++i)
        {
            EXPECT_TRUE(answering->Shapes()[i].IsEqual(shapes[i]));
            const int bound = i % 5 == 1 ? i - 1 : i % 3 == 0 ? c_Count + i : i;
            EXPECT_EQ(answering->Find(shapes[i]), element(bound)) << i;
        }
    }
    for (int i = 0; i < c_Count; ++i)
        EXPECT_TRUE(map.FindShape(element(i)).IsSame(shapes[i])) << i;
    EXPECT_TRUE(map.FindShape(element(c_Count + 1)).IsNull());
    EXPECT_TRUE(map.FindShape(element(c_Count + 3)).IsSame(shapes[3]));
    EXPECT_EQ(IwShapeMap().Find(shapes[0]), nullptr);
    EXPECT_TRUE(IwShapeMap().FindShape(element(0)).IsNull());
}
