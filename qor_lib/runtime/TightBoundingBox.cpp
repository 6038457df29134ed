/*
 * Boxes are carried between frames by way of their corners, and a caller-owned cache of two boxes
 * is filled and searched on top of that. Storing puts a box in the world slot if its frame is the
 * world frame or a quarter-turn relative of it, otherwise in the other slot together with its
 * frame. Lookup tries the world slot first. No state is kept here.
 */
#include "runtime/TightBoundingBox.h"

void GetBoundingBoxFace(const BaseParamPlane<double>& frame, const BoundingBox& box, int face,
                        BaseParamPlane<double>& faceFrame, double& width, double& height)
{
    const BasePoint3D<double>& lo = box.min;
    const BasePoint3D<double>& hi = box.max;
    switch (face)
    {
    case 0:
    case 1:
        // The origin is the face's corner at min y and min z. For a box from (0,0,0) to (2,3,4),
        // face 1 starts at (2,0,0) with width 3 and height 4.
        faceFrame = {frame.Evaluate(face == 0 ? lo.x : hi.x, lo.y, lo.z), frame.yaxis, frame.zaxis,
                     frame.xaxis};
        width = hi.y - lo.y;
        height = hi.z - lo.z;
        break;
    case 2:
    case 3:
        // The y axis is negated because x cross z is minus y, which keeps the face frame
        // right-handed.
        faceFrame = {frame.Evaluate(lo.x, face == 2 ? lo.y : hi.y, lo.z), frame.xaxis, frame.zaxis,
                     -frame.yaxis};
        width = hi.x - lo.x;
        height = hi.z - lo.z;
        break;
    default:
        faceFrame = {frame.Evaluate(lo.x, lo.y, face == 4 ? lo.z : hi.z), frame.xaxis, frame.yaxis,
                     frame.zaxis};
        width = hi.x - lo.x;
        height = hi.y - lo.y;
        break;
    }
}

void ConvertOrthogonalBox(BoundingBox& out, const BaseParamPlane<double>& frame, const BoundingBox& box,
                          const BaseParamPlane<double>& boxFrame)
{
    if (!box.valid)
    {
        // An empty box has no corners to convert; it stays empty in any frame.
        out = BoundingBox();
        return;
    }
    box.UpdateBoxPoints();
    BasePoint3D<double> converted[8];
    for (int i = 0; i < 8; ++i)
    {
        const BasePoint3D<double>& c = box.corners[i];
        // Goes from box coordinates to a point in space, then to coordinates in the target frame.
        // Quarter turns can swap axes and flip signs, so the extents are gathered anew from all
        // eight corners.
        converted[i] = frame.ConvertCoordinateBasis(boxFrame.Evaluate(c.x, c.y, c.z));
    }
    out.Initialize(converted, 8);
}

namespace
{

bool AnswerFromEntry(BoundingBox& out, const BaseParamPlane<double>& frame, const BoundingBox& entry,
                     const BaseParamPlane<double>& entryFrame)
{
    // An empty entry counts as a miss, not as an empty answer.
    if (!entry.valid)
    {
        return false;
    }
    if (frame == entryFrame)
    {
        out = entry;
        return true;
    }
    if (AreFramesOrthogonal(frame, entryFrame))
    {
        ConvertOrthogonalBox(out, frame, entry, entryFrame);
        return true;
    }
    return false;
}

} // namespace

void CacheTightBoundingBox(const BaseParamPlane<double>& frame, const BoundingBox& box,
                           BoundingBox& worldCache, BoundingBox& otherCache,
                           BaseParamPlane<double>& otherFrame)
{
    if (frame == c_WorldPlane)
    {
        worldCache = box;
    }
    else if (AreFramesOrthogonal(frame, c_WorldPlane))
    {
        ConvertOrthogonalBox(worldCache, c_WorldPlane, box, frame);
    }
    else
    {
        // Replaces the previous box of this slot; the world entry stays as it was.
        otherCache = box;
        otherFrame = frame;
    }
}

bool GetCachedTightBoundingBox(BoundingBox& out, const BaseParamPlane<double>& frame,
                               const BoundingBox& worldCache, const BoundingBox& otherCache,
                               const BaseParamPlane<double>& otherFrame)
{
    // The second entry is tried only if the first fails, and out is left untouched when both do.
    return AnswerFromEntry(out, frame, worldCache, c_WorldPlane) ||
           AnswerFromEntry(out, frame, otherCache, otherFrame);
}
