#pragma once

// The camera of one frame (or hit-test rendering): its clip planes fitted to the scene and, when the scene
// lies far from the origin or is very large, moved into a normalised space where every drawn coordinate is
// small enough for single precision.  The bounds of the static and dynamic visible objects are cached by
// their revisions.  The destructor puts the viewport's camera back exactly as it was, revision included.
// Main thread only.

#include "runtime/BoundingBox.h"
#include "runtime/Matrix.h"
#include "views/View.h"

class Viewport;

struct StaticObjectsInfo
{
    BoundingBox bounds;
    bool normalized = false;
    // The cube ±1000; valid only when normalized.
    BoundingBox normalizedBounds;
    BaseMatrix<double> normalizeTransform;
    BaseMatrix<double> inverseTransform;
    double scale = 1;
    double inverseScale = 1;
};

struct DynamicObjectsInfo
{
    BoundingBox bounds;
};

struct RenderBoundsInfo
{
    BoundingBox bounds;
    bool didNormalize = false;
    BaseMatrix<double> normalizeTransform;
    BaseMatrix<double> inverseTransform;
    double scale = 1;
    double inverseScale = 1;
    // From the space the static display buffers were built in to the frame's drawing space.
    BaseMatrix<double> staticToRenderTransform;
    // What the drawing camera is fitted to: the cube when normalised, else the bounds.
    BoundingBox normalizedBounds;
    double maxEdgeCurveZBias = 0;
};

// Coordinates beyond this (absolute) put the scene into normalised space.
inline constexpr double c_NormalizeLimit = 2500;
// The largest extent of a normalised scene.
inline constexpr double c_NormalizedSize = 2000;

class ViewRenderSetup2
{
public:
    explicit ViewRenderSetup2(Viewport* viewport);
    ~ViewRenderSetup2();
    ViewRenderSetup2(const ViewRenderSetup2&) = delete;
    ViewRenderSetup2& operator=(const ViewRenderSetup2&) = delete;

    // The camera in world space, clip planes fitted to the world bounds.
    const View& GetWorldView() const { return m_WorldView; }
    const StaticObjectsInfo& GetStaticInfo() const { return m_Static; }
    const DynamicObjectsInfo& GetDynamicInfo() const { return m_Dynamic; }
    const RenderBoundsInfo& GetRenderInfo() const { return m_Render; }

private:
    void ProcessStaticObjects();
    void ProcessDynamicObjects();
    void CalcRenderBounds();
    void FitDrawingCamera();

    Viewport* m_Viewport;
    View* m_View;
    View m_SavedView;
    View m_WorldView;
    StaticObjectsInfo m_Static;
    DynamicObjectsInfo m_Dynamic;
    RenderBoundsInfo m_Render;
};

// The transform that moves the box's centre to the origin and scales its largest extent to 2000 (translation
// only for a box of no extent), its inverse, the two scales, and the normalised cube.
void NormalizeBounds(const BoundingBox& box, BaseMatrix<double>& xform, BaseMatrix<double>& inverse, double& scale,
                     double& inverseScale, BoundingBox& normalizedBox);
