#pragma once

#include "platform/kernel/IwBase.h"

class IwRegion;

// Makes primitive solids into the B-rep of a region (its infinite region).
class IwPrimitiveCreation
{
public:
    explicit IwPrimitiveCreation(IwRegion* region) : m_region(region) {}

    // A box from the frame's origin along its positive axes.
    IwStatus CreateBox(double x, double y, double z, const IwAxis2Placement& frame);
    // A cone (or cylinder when the radii are equal) on the frame's xy plane along
    // its z axis, swept from startDegrees to endDegrees about it.
    IwStatus CreateCone(double height, double bottomRadius, double topRadius, double startDegrees,
                        double endDegrees, const IwAxis2Placement& frame);
    // A sphere about the frame's origin, its poles on the z axis, swept from
    // startDegrees to endDegrees about that axis.
    IwStatus CreateSphere(double radius, double startDegrees, double endDegrees, const IwAxis2Placement& frame);

private:
    IwRegion* m_region;
};
