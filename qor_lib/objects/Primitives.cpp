#include "objects/Primitives.h"

#include "objects/BRep.h"
#include "objects/BRepCreation.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelTolerance.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "runtime/BoundingBox.h"
#include "runtime/Units.h"

#include <algorithm>

namespace
{
// Sizes under this make no solid the kernel can represent.
constexpr double c_MinimumSize = 1e-12;

// A new B-rep with the provisional tolerance, filled by make on its infinite
// region; null (and the B-rep deleted) when the kernel refuses.
template <class Make>
IwBrep* Build(double tolerance, Make&& make)
{
    IwBrep* brep = NewIwBrep(nullptr);
    if (!brep)
        return nullptr;
    brep->SetTolerance(tolerance, 0);
    IwPrimitiveCreation creation(brep->GetInfiniteRegion());
    if (make(creation) != IW_SUCCESS)
    {
        delete brep;
        return nullptr;
    }
    return brep;
}

// Round solids are made with a tolerance from their smallest size and then
// given the tolerance their whole size asks for.
IwBrep* FinishRound(IwBrep* brep)
{
    if (brep)
        brep->SetTolerance(GetRelativeTolerance(brep, false), 0);
    return brep;
}
}

IwBrep* CreateIwBox(const BaseParamPlane<double>& frame, double x, double y, double z)
{
    BaseParamPlane<double> placed = frame;
    const BasePoint3D<double> axes[3] = {frame.xaxis, frame.yaxis, frame.zaxis};
    double sizes[3] = {x, y, z};
    for (int i = 0; i < 3; ++i)
        if (sizes[i] < 0)
        {
            placed.origin = placed.origin + axes[i] * sizes[i];
            sizes[i] = -sizes[i];
        }
    const BasePoint3D<double> corners[2] = {{0, 0, 0}, {sizes[0], sizes[1], sizes[2]}};
    BoundingBox box;
    box.Initialize(corners, 2);
    return Build(GetRelativeTolerance(box), [&](IwPrimitiveCreation& creation) {
        return creation.CreateBox(sizes[0], sizes[1], sizes[2], ConvertParamPlane(placed));
    });
}

IwBrep* CreateIwSphere(const BaseParamPlane<double>& frame, double radius)
{
    if (!(radius >= c_MinimumSize))
        return nullptr;
    return FinishRound(Build(radius * 1e-5, [&](IwPrimitiveCreation& creation) {
        return creation.CreateSphere(radius, 0, 360, ConvertParamPlane(frame));
    }));
}

IwBrep* CreateIwCylinder(const BaseParamPlane<double>& frame, double radius, double height)
{
    if (!(radius >= c_MinimumSize && height >= c_MinimumSize))
        return nullptr;
    return FinishRound(Build(std::min(radius, height) * 1e-5, [&](IwPrimitiveCreation& creation) {
        return creation.CreateCone(height, radius, radius, 0, 360, ConvertParamPlane(frame));
    }));
}

IwBrep* CreateIwCone(const BaseParamPlane<double>& frame, double radius, double height)
{
    if (!(radius >= c_MinimumSize && height >= c_MinimumSize))
        return nullptr;
    return FinishRound(Build(std::min(radius, height) * 1e-5, [&](IwPrimitiveCreation& creation) {
        return creation.CreateCone(height, radius, 0, 0, 360, ConvertParamPlane(frame));
    }));
}

BRep* CreatePlane(const BaseParamPlane<double>& frame, double width, double height)
{
    return BRep::Create(CreateIwPlane(frame, width, height), {});
}

BRep* CreateBox(const BaseParamPlane<double>& frame, double x, double y, double z)
{
    return BRep::Create(CreateIwBox(frame, x, y, z), {});
}

BRep* CreateSphere(const BaseParamPlane<double>& frame, double radius)
{
    return BRep::Create(CreateIwSphere(frame, radius), {});
}

BRep* CreateCylinder(const BaseParamPlane<double>& frame, double radius, double height)
{
    return BRep::Create(CreateIwCylinder(frame, radius, height), {});
}

BRep* CreateCone(const BaseParamPlane<double>& frame, double radius, double height)
{
    return BRep::Create(CreateIwCone(frame, radius, height), {});
}
