#pragma once

// OCCT as the independent peer of the transform commands: its own transform of a shape, the mass properties
// the results are compared by, its checker, and document B-reps made from OCCT shapes.

#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <gp_GTrsf.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace peer
{
struct MassProperties
{
    double volume = 0;
    double area = 0;
    gp_Pnt centre;
};

inline MassProperties Properties(const TopoDS_Shape& shape)
{
    GProp_GProps volume;
    GProp_GProps area;
    // Integrated adaptively: the fixed rule's error depends on how the faces are parametrised.
    BRepGProp::VolumeProperties(shape, volume, 1e-11);
    BRepGProp::SurfaceProperties(shape, area, 1e-11);
    return {volume.Mass(), area.Mass(), volume.CentreOfMass()};
}

// OCCT's own transform: BRepBuilderAPI_Transform for similarities, BRepBuilderAPI_GTransform otherwise.
inline TopoDS_Shape Transformed(const TopoDS_Shape& shape, const gp_GTrsf& transform)
{
    if (transform.Form() != gp_Other)
        return BRepBuilderAPI_Transform(shape, transform.Trsf(), true).Shape();
    return BRepBuilderAPI_GTransform(shape, transform, true).Shape();
}

inline double Determinant(const gp_GTrsf& transform)
{
    // A similarity keeps its scale factor apart from its vectorial part.
    if (transform.Form() != gp_Other)
        return transform.Trsf().VectorialPart().Determinant();
    return transform.VectorialPart().Determinant();
}

// Volume, area and centre of mass within the relative tolerance (the centre relative to the shape's size).
inline void ExpectSameProperties(const MassProperties& actual, const MassProperties& expected, double relative,
                                 const std::string& what)
{
    const double size = std::cbrt(std::abs(expected.volume)) + std::sqrt(std::abs(expected.area));
    EXPECT_NEAR(actual.volume, expected.volume, relative * std::abs(expected.volume)) << what;
    EXPECT_NEAR(actual.area, expected.area, relative * std::abs(expected.area)) << what;
    EXPECT_LT(actual.centre.Distance(expected.centre), relative * size) << what;
}

inline BRep* FromShape(const TopoDS_Shape& shape)
{
    return CreateBRep(FromOcctShape(*GetIwContext(), shape, 0.001), nullptr);
}

inline TopoDS_Shape ShapeOf(const BRep& brep)
{
    return ToOcctShape(*brep.GetIwBrep());
}
} // namespace peer
