/*
 * Runs a factory's calculation and measures the single B-rep it makes: OCCT gives validity, volume
 * and area, the object itself its bounding box.
 */
#include "DrawingFixture.h"

#include "objects/BRep.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

SolidMeasures MeasureOneBRep(GeometryFactoryBase* factory)
{
    const GeometryFactoryBase::ObjectVector created = DrawingTest::CalculateOf(factory);
    EXPECT_EQ(1u, created.size());
    const BRep* brep = created.size() == 1 ? dynamic_cast<const BRep*>(created.front().Get()) : nullptr;
    // Anything but exactly one B-rep gives the default measures, not valid and all zero, so
    // nothing below dereferences a null.
    if (!brep)
        return {};
    const TopoDS_Shape shape = ToOcctShape(*brep->GetIwBrep());
    GProp_GProps volume, area;
    BRepGProp::VolumeProperties(shape, volume);
    BRepGProp::SurfaceProperties(shape, area);
    SolidMeasures measures{BRepCheck_Analyzer(shape).IsValid() == Standard_True, volume.Mass(), area.Mass(), {}};
    brep->GetBoundingBox(measures.box);
    return measures;
}
