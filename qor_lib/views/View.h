#pragma once

// The camera of one viewport: eye point, view direction, projection kind, how much
// of the model it shows, clip distances and the pixel size of its viewport. Every
// derived quantity that projection code needs (view frame, frustum planes with
// box-culling corners, the five matrices in double and single precision, the pixel
// clip-space data of the wide-line code) is precomputed on each change, so that
// projecting a point costs one matrix row product.
//
// A plain value type, copied freely; changed on the main thread only. Workers read
// copies made before they start.

#include "runtime/BoundingBox.h"
#include "runtime/Line.h"
#include "runtime/Matrix.h"
#include "runtime/ParamPlane.h"
#include "runtime/Plane.h"
#include "runtime/ViewVolume.h"

#include <cstdint>
#include <vector>

// The renderer's depth at the front of the depth buffer: −1 with OpenGL clip space,
// else 0. Written by the renderer set-up together with g_UseOpenGLClipSpace.
extern float g_ZBufferFront;

enum View_Type : int
{
    View_Top = 0,
    View_Bottom = 1,
    View_Left = 2,
    View_Right = 3,
    View_Front = 4,
    View_Back = 5,
    View_3D = 6,
};

// Default view directions and up vectors of the six world views.
extern const BasePoint3D<double> TopDir, TopUpDir;
extern const BasePoint3D<double> BottomDir, BottomUpDir;
extern const BasePoint3D<double> LeftDir, LeftUpDir;
extern const BasePoint3D<double> RightDir, RightUpDir;
extern const BasePoint3D<double> FrontDir, FrontUpDir;
extern const BasePoint3D<double> BackDir, BackUpDir;

// Direction and up of a view type (0–5; any other value gives Top's), expressed in
// the axes of `plane` when it is not the world frame.
void GetOrthoViewDirs(const BaseParamPlane<double>& plane, int type, BasePoint3D<double>& dir,
                      BasePoint3D<double>& up);

// World to pixel clip space for the wide-line code. The layout is fixed because it
// is copied into drawing lists: the 4 × 4 matrix column by column (each output
// component is the dot product of (x, y, z, 1) with four consecutive values), then
// the depth coefficients of the perspective and of the parallel projection.
struct LineDrawData
{
    double Matrix[16] = {};
    double PerspectiveDepthScale = 0;
    double PerspectiveDepthOffset = 0;
    double ParallelDepthOffset = 0;
    double ParallelDepthScale = 0;

    // The same matrix in row-vector form.
    BaseMatrix<double> ToMatrix() const;
};
static_assert(sizeof(LineDrawData) == 20 * sizeof(double));

class View : public ViewProjection
{
public:
    // Frustum planes, normals pointing into the view volume.
    enum FrustumPlane
    {
        c_NearPlane = 0,
        c_FarPlane,
        c_LeftPlane,
        c_RightPlane,
        c_TopPlane,
        c_BottomPlane,
        c_FrustumPlaneCount
    };

    static constexpr double c_DefaultParallelScale = 30;
    static constexpr double c_DefaultPerspectiveScale = 0.48;
    static constexpr double c_DefaultNearClip = 0.1;
    static constexpr double c_DefaultFarClip = 1000;

    BasePoint3D<double> Camera{0, 0, 0};
    BasePoint3D<double> Direction{0, 0, -1};
    BasePoint3D<double> Up{0, 1, 0};
    bool Perspective = false;
    // Parallel: the world length across the smaller screen dimension. Perspective:
    // the full lens angle in radians across it.
    double Scale = c_DefaultParallelScale;
    double ScreenWidth = 0, ScreenHeight = 0;
    double ScreenCenterX = 0, ScreenCenterY = 0;
    double NearClip = 0, FarClip = 0;

    BasePoint3D<double> DirectionAxis, NegDirectionAxis;
    BasePoint3D<double> NegRightAxis, RightAxis;
    BasePoint3D<double> TrueUpAxis, NegTrueUpAxis;
    // Through Camera with normals Direction (positive in front of the eye),
    // −Direction, −Right, Right, TrueUp, −TrueUp.
    BasePlane<double> EyePlanes[6];
    BasePlane<double> FrustumPlanes[c_FrustumPlaneCount];
    // Per frustum plane: the box corner with the least, then the greatest, value.
    uint32_t CornerIndices[2 * c_FrustumPlaneCount] = {};

    double ProjectionScaleX = 0, ProjectionScaleY = 0;
    double TwoOverWidth = 0, TwoOverHeight = 0;
    double HalfWidth = 0, HalfHeight = 0;
    // Parallel: world size of a pixel; perspective: at unit distance from the eye.
    double PixelSize = 0;
    double TanHalfLens = 0;

    BaseMatrix<double> ViewMatrix, ProjectionMatrix, ViewportMatrix, ClipMatrix, ScreenMatrix;
    float ViewMatrixF[16] = {}, ProjectionMatrixF[16] = {}, ViewportMatrixF[16] = {}, ClipMatrixF[16] = {},
          ScreenMatrixF[16] = {};

    LineDrawData LineData;
    // Changes on every camera, scale or screen-size change; never 0.
    uint64_t Revision = 1;
    bool ScreenSizeSet = false;

    void SetToDefaultView(const BaseParamPlane<double>& plane, int type, bool resetScale,
                          bool resetProjection);
    void CalculateViewAxes();
    void SetDefaultClipPlanes();
    // Refuses a scale that is not a positive finite number.
    void SetScale(double scale);
    bool IsOrthoWorldView(int* type) const;
    // Sizes below one pixel count as one.
    void SetScreenSize(int width, int height);
    void CalculateViewMatrix();
    void SetCamera(const BasePoint3D<double>& point, bool keepRevision);
    void SetCameraAndDir(const BasePoint3D<double>& camera, const BasePoint3D<double>& direction,
                         const BasePoint3D<double>& up);
    void SetClipPlanes(double nearClip, double farClip);
    // Fits the clip distances to a box for one frame; a parallel view also moves
    // its eye so that it sits in front of the whole box (cameraMoved tells the
    // caller to put it back afterwards).
    void SetClipPlanes(const BoundingBox& box, double zBias, bool* cameraMoved);
    // Zoom extents over the shown (or selected) objects, clipped to the planes, plus the extra points: the
    // camera, and in a parallel view the scale, are set so that all of it fills the view.  target (the
    // rotation pivot) becomes the fitted centre unless keepTarget; distance is the eye distance a
    // perspective view keeps for a single point and, with limitDepth, four times it bounds what counts.
    // False, with nothing changed, when there is nothing to fit.  Defined with the view fitting.
    bool FitToGeometry(bool selectedOnly, bool keepTarget, bool limitDepth, BasePoint3D<double>& target,
                       double distance, const std::vector<BasePlane<double>>* planes,
                       const std::vector<BasePoint3D<double>>* points, bool* cameraMoved);
    void SwitchToPerspective();
    void SwitchToParallel();

    void CalculateProjectionMatrix(double nearClip, double farClip, BaseMatrix<double>& matrix) const;
    void CalculateClipSpaceMatrix(double zBias, BaseMatrix<double>& matrix) const;
    void CalculatePixelClipSpaceMatrix(double zBias);

    void ProjectPointsToScreen(uint32_t count, const BasePoint3D<double>* points,
                               BasePoint2D<double>* out) const override;
    void ProjectPointToScreen(const BasePoint3D<double>& point, BasePoint2D<double>& out) const;
    void ProjectPointToScreen(const BasePoint3D<double>& point, int& x, int& y) const;
    static void RoundProjectedPoint(const BasePoint2D<double>& p, int& x, int& y);
    bool IsPerspectiveBehindEye(const BasePoint3D<double>& point) const;
    bool ProjectPointToScreenCheckPerspective(const BasePoint3D<double>& point,
                                              BasePoint2D<double>& out) const;

    void ProjectPointsToPixelClipSpace(const BasePoint3D<double>* points, uint32_t count,
                                       BasePoint3D<double>* out, const LineDrawData& lineDrawData) const;
    void ProjectPointsToPixelClipSpace(const BasePoint3D<double>* points, uint32_t count,
                                       BasePoint3D<double>* out) const override;
    static void ProjectPointsToPixelClipSpace(const BasePoint4D<double>* points, uint32_t count,
                                              BasePoint4D<double>* out, const LineDrawData& lineDrawData);
    double CameraSpaceDepthToClipSpace(double depth) const;
    void ScreenPointsToPixelClipSpace(uint32_t count, const BasePoint2D<double>* in,
                                      BasePoint3D<double>* out) const;
    void PixelClipSpacePointsToScreen(uint32_t count, const BasePoint3D<double>* in,
                                      BasePoint2D<double>* out) const override;
    void ScreenPointsToClipSpace(uint32_t count, const BasePoint2D<double>* in,
                                 BasePoint3D<float>* out) const;

    bool ProjectVectorToScreen(const BasePoint3D<double>& point, const BasePoint3D<double>& vector,
                               BasePoint2D<double>& screenPoint, BasePoint2D<double>& screenDir) const;
    bool ProjectExtendedLineToScreen(const BaseLine3D<double>& line3d, BaseLine2D<double>& line2d) const;
    void CreateScreenRay(double x, double y, BaseLine3D<double>& line) const;
    void CreateScreenRay(double x, double y, BasePoint3D<double>& start,
                         BasePoint3D<double>& direction) const;
    void FitLineToViewVolume(BaseLine3D<double>& line) const;
    bool ViewingPlaneDegenerateOrtho(const BasePoint3D<double>& normal) const;
    bool ViewingPlaneDegenerateOrtho(const BaseParamPlane<double>& frame) const;

    // The frustum as the bounding boxes see it (sides, then near and far).
    const ViewVolume& GetViewVolume() const override { return Volume; }

private:
    void AdvanceRevision();
    void UpdateFrustumCorners();

    ViewVolume Volume;
};
