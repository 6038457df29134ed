/*
 * Function objects that turn each picked point into a new placement of one background image, write
 * it to the image and call BackgroundImagesChanged. Dragging and rotating measure from the state
 * captured in their constructors, while scaling reads the image's current frame and size on each
 * call. The constructors for dragging and rotating read the image, so it must not be null.
 */
#include "picking/BackgroundImageUpdaters.h"

#include "runtime/Matrix.h"

#include <algorithm>
#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

constexpr double c_Zero = 1e-12;
constexpr double c_ZeroSq = 1e-24;

double Snapped(double value)
{
    return std::abs(value) < c_Zero ? 0 : value;
}
} // namespace

DragImageUpdater::DragImageUpdater(BackgroundImage* image, const P3& basePoint)
    : m_Image(image), m_BasePoint(basePoint), m_StartOrigin(image->frame.origin)
{
}

void DragImageUpdater::operator()(const P3& point) const
{
    // Start origin 10, base point 1 and point 4 along one axis give 13; a next point of 2 gives
    // 11, with no drift from the step between.
    m_Image->frame.origin = m_StartOrigin + (point - m_BasePoint);
    BackgroundImagesChanged();
}

ScaleGripUpdater::ScaleGripUpdater(BackgroundImage* image, int corner) : m_Image(image), m_Corner(corner) {}

void ScaleGripUpdater::operator()(const P3& point) const
{
    BackgroundImage& image = *m_Image;
    BaseParamPlane<double> frame = image.frame;
    const double w = image.width, h = image.height;
    const int g = m_Corner;
    // Grip 2 sits at (0, h), so right is false and top is true.
    const bool right = g == 1 || g == 3, top = g == 2 || g == 3;
    const bool fromOpposite = GetBackgroundImageManager().scaleFromOppositeCorner == 1;
    double newWidth = 0, newHeight = 0;
    P3 anchor;
    if (fromOpposite)
    {
        const P3 d = point - frame.origin;
        newWidth = right ? d.Dot(frame.xaxis) : w - d.Dot(frame.xaxis);
        newHeight = top ? d.Dot(frame.yaxis) : h - d.Dot(frame.yaxis);
        anchor = frame.Evaluate(right ? 0 : w, top ? 0 : h, 0);
    }
    else
    {
        anchor = frame.Evaluate(w / 2, h / 2, 0);
        const P3 d = point - anchor;
        // The centre stays put, so the pointer's distance from it is half the extent: 3 to the
        // right gives a width of 6.
        newWidth = 2 * d.Dot(frame.xaxis) * (right ? 1 : -1);
        newHeight = 2 * d.Dot(frame.yaxis) * (top ? 1 : -1);
    }
    newWidth = Snapped(newWidth);
    newHeight = Snapped(newHeight);
    if (newWidth == 0 && newHeight == 0)
        return;
    // Dragging a corner across the anchor mirrors the picture.
    if (newWidth < 0 || newHeight < 0)
    {
        if (newWidth < 0)
        {
            frame.xaxis = -frame.xaxis;
            newWidth = -newWidth;
        }
        if (newHeight < 0)
        {
            frame.yaxis = -frame.yaxis;
            newHeight = -newHeight;
        }
        // One flipped axis reverses the normal, two leave it as it was. The flipped axes also keep
        // the same grip number under the pointer on the next call.
        frame.zaxis = frame.xaxis.Cross(frame.yaxis).Normalized();
    }
    const QImage& picture = image.image;
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return;
    // The larger relative extent wins.
    const double aspect = double(picture.width()) / picture.height();
    // With aspect 2, a drag to 3 by 2 becomes 4 by 2 and one to 6 by 2 becomes 6 by 3.
    if (newWidth == 0 || (newHeight != 0 && newWidth / newHeight <= aspect))
        newWidth = newHeight * aspect;
    else
        newHeight = newWidth / aspect;
    // The anchor's coordinates in the resized rectangle; for grip 0 about the opposite corner they
    // are (newWidth, newHeight).
    const double ax = fromOpposite ? (right ? 0 : newWidth) : newWidth / 2;
    const double ay = fromOpposite ? (top ? 0 : newHeight) : newHeight / 2;
    // The anchor stays where it was.
    frame.origin = frame.origin + (anchor - frame.Evaluate(ax, ay, 0));
    image.frame = frame;
    image.width = newWidth;
    image.height = newHeight;
    BackgroundImagesChanged();
}

BaseParamPlane<double> GetBackgroundImageRotationPlane(const BackgroundImage& image)
{
    const BaseParamPlane<double>& frame = image.frame;
    // The x axis points from the centre to the top edge's midpoint, where the rotation starts.
    const P3 x = frame.yaxis, y = -frame.xaxis;
    return {frame.Evaluate(image.width / 2, image.height / 2, 0), x, y, x.Cross(y)};
}

RotateImageUpdater::RotateImageUpdater(BackgroundImage* image)
    : m_Image(image), m_Plane(GetBackgroundImageRotationPlane(*image)), m_StartFrame(image->frame),
      m_StartPoint(image->frame.Evaluate(image->width / 2, image->height, 0))
{
}

void RotateImageUpdater::operator()(const P3& point) const
{
    const P3 centre = m_Plane.origin, z = m_Plane.zaxis;
    const P3 d = m_Plane.ProjectZ(m_StartPoint) - centre;
    if (d.LengthSq() < c_ZeroSq)
        return;
    const P3 x = d.Normalized(), y = z.Cross(x).Normalized();
    // Only the in-plane parts count, so a point above or below the plane turns the image just the
    // same.
    const double s = (point - centre).Dot(x), t = (point - centre).Dot(y);
    const double r = std::sqrt(s * s + t * t);
    if (s * s + t * t < c_ZeroSq)
        return;
    // Rounding can push s / r just past 1, where acos gives NaN. As acos covers only half a turn,
    // the sign of t picks the other half: s = 0, t = -1 gives 270 degrees rather than 90.
    double angle = std::acos(std::clamp(s / r, -1.0, 1.0));
    if (t < 0)
        angle = 2 * M_PI - angle;
    BaseMatrix<double> rotation;
    rotation.Rotation(centre, z, angle);
    m_Image->frame = TransformParamPlane(rotation, m_StartFrame);
    BackgroundImagesChanged();
}
