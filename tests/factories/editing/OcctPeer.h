#pragma once

// OCCT as the independent peer of the transform commands: its own transform of a shape, the mass properties
// the results are compared by, its checker, and document B-reps made from OCCT shapes.

#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BinTools.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <gp_GTrsf.hxx>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <cmath>
#include <map>
#include <sstream>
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
    // The tests measure the same shapes again and again (every snapshot of the document before a command,
    // after it, undone and redone; a result and OCCT's answer it is compared with), and the integration
    // is most of their time. A shape is measured once per content: the key is a digest of the shape
    // written in OCCT's binary form (every coordinate, tolerance and orientation to the bit), so a shape
    // differing in any bit is measured anew, and the integration gives the same figures for the same
    // content.
    static std::map<QByteArray, MassProperties> measured;
    std::ostringstream written;
    BinTools::Write(shape, written, false, false, BinTools_FormatVersion_CURRENT);
    const std::string bytes = written.str();
    const QByteArray key = QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), int(bytes.size())),
                                                    QCryptographicHash::Sha256);
    if (const auto found = measured.find(key); found != measured.end())
        return found->second;
    GProp_GProps volume;
    GProp_GProps area;
    // Integrated adaptively: the fixed rule's error depends on how the faces are parametrised.
    BRepGProp::VolumeProperties(shape, volume, 1e-11);
    BRepGProp::SurfaceProperties(shape, area, 1e-11);
    return measured[key] = {volume.Mass(), area.Mass(), volume.CentreOfMass()};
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
