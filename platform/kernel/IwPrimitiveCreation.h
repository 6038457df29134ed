#pragma once

#include "platform/kernel/IwBase.h"
#include "platform/kernel/IwTArray.h"

class IwCurve;
class IwFace;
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

    // The curves (chain after chain, each chain's pieces end to end) moved along the unit direction by the
    // signed distance, their side walls put into the region's B-rep. With capEnds every chain must be a
    // loop and the loops one planar region (the loop around the others outer, the others holes): the result
    // is a closed solid capped at both ends. Without, one sheet of side walls per chain. The option is kept
    // as given. 1001 when the curves make no valid result.
    IwStatus CreateLinearSweep(const IwTArray<IwCurve*>& curves, const IwVector3d& direction, double distance,
                               long option, bool capEnds);
    // The faces of the region's B-rep moved the same way: with capEnds each becomes a closed solid with
    // the face at its start and a copy at its end, without only the side walls of its loops. The B-rep's
    // contents are replaced by the result (see IwBrep::ReplaceContents); side walls and caps carry the
    // attributes of the edges and faces they come from.
    IwStatus CreateLinearSweep(const IwTArray<IwFace*>& faces, const IwVector3d& direction, double distance,
                               long option, bool capEnds);
    // The curves (chain after chain) joined to the apex by ruled side walls, one sheet per chain: a cone
    // over a circle, a triangle over a line. The option is kept as given. 1001 when a chain passes
    // through the apex or no valid sheet results.
    IwStatus CreateSweepToPoint(const IwTArray<IwCurve*>& curves, const IwPoint3d& apex, long option);
    // The curves carried along the path without turning (every section a translated copy of the profile),
    // the walls of the pieces sewn together; the path starts where the profile is. A path with weights is
    // first approximated without them within a tenth of the B-rep's tolerance. The tolerance and option are
    // kept as given. 1001 for a result that is not valid.
    IwStatus CreateCurveSweep(const IwTArray<IwCurve*>& curves, const IwCurve& path, double tolerance,
                              long option);
    // The closed loops of one planar region moved along the unit direction by the signed distance while
    // the region shrinks at the draft angle (radians; a negative angle widens it): side walls ruled from
    // each loop to its offset, no caps. 1001 for open chains, loops that are not one region, or an offset
    // that makes loops vanish or merge.
    IwStatus CreateDraftSweep(const IwTArray<IwCurve*>& curves, const IwVector3d& direction, double distance,
                              double angle, long option);
    // A planar face of the region's B-rep drafted the same way, the face kept as the base of its walls, in
    // place of the B-rep's contents.
    IwStatus CreateDraftSweep(const IwTArray<IwFace*>& faces, const IwVector3d& direction, double distance,
                              double angle, long option);
    // The faces of the region's B-rep, each joined to the apex by ruled walls from its loops and kept as their
    // base, or carried along the path without turning, the walls rising from its loops and, with capEnds,
    // a copy moved to the path's end closing it: closed solids (or open sheets) in place of the B-rep's
    // contents. The option is kept as given. 1001 when a face cannot be swept so.
    IwStatus CreateSweepToPoint(const IwTArray<IwFace*>& faces, const IwPoint3d& apex, long option);
    IwStatus CreateCurveSweepFromFaces(const IwTArray<IwFace*>& faces, const IwCurve& path, bool capEnds);
    // The curves turned about the axis through axisPoint along the unit axis direction by the signed angle
    // in degrees (a full turn at 360 or more in magnitude), one sheet of faces per chain, closed chains
    // making closed surfaces at a full turn. The count and flag are kept as given. 1001 when the curves
    // make no valid result (a chain passing through the axis; touching it is allowed).
    IwStatus CreateRotationalSweep(const IwTArray<IwCurve*>& curves, const IwPoint3d& axisPoint,
                                   const IwVector3d& axisDirection, double degrees, long count, long flag);

private:
    IwRegion* m_region;
};
