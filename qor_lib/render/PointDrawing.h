#pragma once

// Screen-facing pictures of points: one textured square a point, centred on its screen position and snapped
// to whole device pixels, appended to a textured batch set up for the texture-bit-blit program.  World
// points go through the frame's normalising transform; in a perspective view those on or behind the camera
// plane are not drawn.  Main thread only, inside a draw callback of a frame.

#include "runtime/Point.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class RenderBatch;
struct EditPoint;
struct TextureInfo;

// colour 0xAABBGGRR (added to the picture's colours, alpha multiplied).
void RenderPoint(const BasePoint2D<double>& screen, uint32_t colour, const TextureInfo& info, RenderBatch& batch,
                 float depth);
// At the near plane, never hidden.
void RenderPoint(const BasePoint3D<double>& point, uint32_t colour, const TextureInfo& info, RenderBatch& batch);
// At the point's own depth, hidden by what lies in front of it.
void RenderZBufferedPoint(const BasePoint3D<double>& point, uint32_t colour, const TextureInfo& info,
                          RenderBatch& batch);

// Where a world point of the frame shows on the screen; false behind a perspective eye.
bool ProjectFramePoint(const BasePoint3D<double>& point, BasePoint2D<double>& screen);

// The points (mask byte not 0) strictly closer than radius pixels to the cursor, in black with the alpha, at
// the near plane.
void RenderPointsWithinScreenRadius(const BasePoint2D<double>& cursor, double radius, const BasePoint3D<double>* points,
                                    size_t count, uint32_t alpha, const TextureInfo& info, RenderBatch& batch,
                                    const uint8_t* mask = nullptr);
// The same over snap records whose first member is their point.
template <typename Record>
void RenderOsnapPointsWithinScreenRadius(const BasePoint2D<double>& cursor, double radius, const Record* records,
                                         size_t count, uint32_t alpha, const TextureInfo& info, RenderBatch& batch,
                                         const uint8_t* mask = nullptr)
{
    for (size_t i = 0; i < count; ++i)
        if (!mask || mask[i])
            RenderPointsWithinScreenRadius(cursor, radius, &records[i].point, 1, alpha, info, batch);
}

// Appends the edit points that lie within 1e-12 of a neighbour (on a closed curve the first and the last
// are neighbours too): they get the coincidence warning.
void FindCoincidentEditPoints(const std::vector<EditPoint>& points, bool closed,
                              std::vector<BasePoint3D<double>>& warnings);
