/*
 * Places a marker on screen at a fixed pixel distance from an anchor. The pixel distance is first
 * turned into a world length at the anchor's position, so the offset point can be projected like
 * an ordinary 3D point.
 */
#include "picking/LockedAxisSprite.h"

#include "runtime/Matrix.h"
#include "views/View.h"
#include "views/ViewDependentBounds.h"

namespace
{
// Fixed: the marker does not follow the drawn length of the axis lines.
constexpr double c_MarkerPixels = 150;
} // namespace

LockedAxisSprite::LockedAxisSprite(const BasePoint3D<double>& anchor, const BasePoint3D<double>& direction)
    : Sprite(L"LockedAxisMarker.png"), m_Anchor(anchor), m_Direction(direction)
{
}

bool LockedAxisSprite::GetScreenCoordinates(const View& view, const BaseMatrix<double>* transform,
                                            BasePoint2D<double>& screenPoint) const
{
    const BasePoint3D<double> anchor = transform ? transform->TransformNoW(m_Anchor) : m_Anchor;
    const double size = CalculateScreenScaledLines3DSize(view, anchor, c_MarkerPixels, nullptr);
    if (size == 0)
        return false;
    // The transform moves only the anchor, so m_Direction is used as given and must have unit
    // length for the offset to equal size.
    return view.ProjectPointToScreenCheckPerspective(anchor + m_Direction * size, screenPoint);
}
