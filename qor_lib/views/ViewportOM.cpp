/*
 * Lets scripts read and drive one viewport, converting between the degrees scripts use and the
 * radians the viewport works in. The main state is a guarded pointer, tested before the viewport
 * is used, so a script object that outlives its viewport yields defaults, empty values or a
 * failure. Methods return their exceptions, while setters, having no result, write theirs into the
 * value argument. The three angle properties share GetAngle and PutAngle, the two frames share
 * GetFrame, and both render methods share RenderPicture. Camera changes end in a repaint, either
 * here or inside the viewport member that is called.
 */
#include "views/ViewportOM.h"

#include "script/CoordinateFrameOM.h"
#include "script/MethodArgs.h"
#include "script/PointOM.h"
#include "script/Variant.h"
#include "views/ViewPanel.h"
#include "views/ViewPanelOM.h"
#include "views/Viewport.h"
#include "views/ViewportCommandEvent.h"
#include "views/ViewportOperations.h"
#include "views/ViewportRenderLink.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

constexpr double c_DegreesToRadians = 0.017453292519943295;
constexpr double c_RadiansToDegrees = 57.29577951308232;

bool EqualsIgnoringCase(const std::wstring& text, const char* word)
{
    return QString::fromStdWString(text).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The point of a point object; false (with the exception set when the value is no object at all) for
// anything else.
bool PointOfValue(QorVariant& value, P3& point)
{
    if (!value.IsObject())
    {
        value = ThrowInvalidArgument();
        return false;
    }
    auto* object = dynamic_cast<QorPoint3DObject*>(value.ToObject());
    if (!object)
        return false;
    point = object->Point3D();
    return true;
}
} // namespace

// These strings are the names scripts use. The ones passed to NotifyChanged, here and in
// Viewport::AnnounceAngles, must stay the same as these. Getter entries have no setter behind
// them.
QOR_SCRIPTABLE_MEMBERS(ViewportOM, QorScriptableBase)
{
    table.Getter(L"name", &ViewportOM::get_name);
    table.Getter(L"viewPanel", &ViewportOM::get_viewPanel);
    table.Getter(L"is3DView", &ViewportOM::get_is3DView);
    table.Property(L"upDownAngle", &ViewportOM::get_upDownAngle, &ViewportOM::put_upDownAngle);
    table.Property(L"leftRightAngle", &ViewportOM::get_leftRightAngle, &ViewportOM::put_leftRightAngle);
    table.Property(L"tiltAngle", &ViewportOM::get_tiltAngle, &ViewportOM::put_tiltAngle);
    table.Property(L"projection", &ViewportOM::get_projection, &ViewportOM::put_projection);
    table.Property(L"fieldOfViewAngle", &ViewportOM::get_fieldOfViewAngle, &ViewportOM::put_fieldOfViewAngle);
    table.Property(L"cameraPt", &ViewportOM::get_cameraPt, &ViewportOM::put_cameraPt);
    table.Property(L"targetPt", &ViewportOM::get_targetPt, &ViewportOM::put_targetPt);
    table.Getter(L"cameraFrame", &ViewportOM::get_cameraFrame);
    table.Getter(L"targetFrame", &ViewportOM::get_targetFrame);
    table.Property(L"cplane", &ViewportOM::get_cplane, &ViewportOM::put_cplane);
    table.Getter(L"pixelWidth", &ViewportOM::get_pixelWidth);
    table.Getter(L"pixelHeight", &ViewportOM::get_pixelHeight);
    table.Method(L"interactiveViewChange", &ViewportOM::interactiveViewChange);
    table.Method(L"reset", &ViewportOM::reset);
    table.Method(L"rotate", &ViewportOM::rotate);
    table.Method(L"pan", &ViewportOM::pan);
    table.Method(L"zoom", &ViewportOM::zoom);
    table.Method(L"wheelZoom", &ViewportOM::wheelZoom);
    table.Method(L"setAngles", &ViewportOM::setAngles);
    table.Method(L"setCameraAndTarget", &ViewportOM::setCameraAndTarget);
    table.Method(L"render", &ViewportOM::render);
    table.Method(L"renderToClipboard", &ViewportOM::renderToClipboard);
}

ViewportOM::ViewportOM(Viewport* viewport) : m_Viewport(viewport)
{
}

Viewport* ViewportOM::GetViewport() const
{
    return m_Viewport.data();
}

void ViewportOM::Reset(int mode)
{
    if (!m_Viewport)
        return;
    m_Viewport->Reset(mode, nullptr, nullptr);
    SynchronizeOrthoViews(m_Viewport);
}

void ViewportOM::ProjectionChanged()
{
    GetPropertyChangeEventSource().NotifyChanged(L"projection");
    GetPropertyChangeEventSource().NotifyChanged(L"fieldOfViewAngle");
}

QorVariant ViewportOM::get_name()
{
    return GetName(m_Viewport.data());
}

QorVariant ViewportOM::get_viewPanel()
{
    ViewPanel* panel = m_Viewport ? m_Viewport->GetPanel() : nullptr;
    return QorVariant(static_cast<QorScriptable*>(panel ? panel->GetScriptObject() : nullptr));
}

QorVariant ViewportOM::get_is3DView()
{
    return m_Viewport && m_Viewport->GetType() == Viewport_3D;
}

// The enumerators double as array indexes, so the order in which GetAngles fills the array has to
// follow the names and not the positions.
QorVariant ViewportOM::GetAngle(Angle which)
{
    if (!m_Viewport)
        return 0.0;
    double angles[3] = {};
    m_Viewport->GetAngles(&angles[LeftRight], &angles[UpDown], &angles[Tilt]);
    return angles[which] * c_RadiansToDegrees;
}

// A non-finite number raises an exception even when the viewport is gone, because the value is
// checked first.
void ViewportOM::PutAngle(Angle which, QorVariant& value)
{
    const double degrees = value.ToDouble();
    if (!std::isfinite(degrees))
    {
        value = ThrowInvalidArgument();
        return;
    }
    if (!m_Viewport)
        return;
    double angles[3] = {};
    // SetAngles replaces all three angles at once, so the two that are not being set must be read
    // back and passed along.
    m_Viewport->GetAngles(&angles[LeftRight], &angles[UpDown], &angles[Tilt]);
    const double radians = degrees * c_DegreesToRadians;
    // Converting to degrees and back can leave a rounding difference. The tolerance makes writing
    // back a value just read a no-op that neither moves the camera nor notifies listeners.
    if (std::abs(radians - angles[which]) <= 1e-12)
        return;
    angles[which] = radians;
    // No notification is needed here: SetAngles goes through RotateView, which announces the
    // angles.
    m_Viewport->SetAngles(angles[LeftRight], angles[UpDown], angles[Tilt]);
}

QorVariant ViewportOM::get_upDownAngle()
{
    return GetAngle(UpDown);
}

void ViewportOM::put_upDownAngle(QorVariant& value)
{
    PutAngle(UpDown, value);
}

QorVariant ViewportOM::get_leftRightAngle()
{
    return GetAngle(LeftRight);
}

void ViewportOM::put_leftRightAngle(QorVariant& value)
{
    PutAngle(LeftRight, value);
}

QorVariant ViewportOM::get_tiltAngle()
{
    return GetAngle(Tilt);
}

void ViewportOM::put_tiltAngle(QorVariant& value)
{
    PutAngle(Tilt, value);
}

QorVariant ViewportOM::get_projection()
{
    return m_Viewport && m_Viewport->GetView().Perspective ? L"Perspective" : L"Parallel";
}

// An empty text raises an exception, but an unknown word, the projection already in use, or a
// viewport that is not 3D is ignored without one.
void ViewportOM::put_projection(QorVariant& value)
{
    const std::wstring text = value.ToString();
    if (text.empty())
    {
        value = ThrowInvalidArgument();
        return;
    }
    if (!m_Viewport || m_Viewport->GetType() != Viewport_3D)
        return;
    View& view = m_Viewport->GetView();
    if (view.Perspective && EqualsIgnoringCase(text, "parallel"))
        view.SwitchToParallel();
    else if (!view.Perspective && EqualsIgnoringCase(text, "perspective"))
        view.SwitchToPerspective();
    else
        return;
    // Scale means a lens angle in perspective and an extent in parallel projection, so a switch
    // also changes what fieldOfViewAngle reports. That is why ProjectionChanged announces both
    // properties.
    m_Viewport->Reset(ResetMode_All, nullptr, nullptr);
    m_Viewport->update();
    ProjectionChanged();
}

QorVariant ViewportOM::get_fieldOfViewAngle()
{
    if (!m_Viewport)
        return 0.0;
    const View& view = m_Viewport->GetView();
    // In parallel projection this is the plain view extent, not an angle, and so it is not
    // converted.
    return view.Perspective ? view.Scale * c_RadiansToDegrees : view.Scale;
}

// The unit follows the projection: degrees in perspective, the view extent in parallel. Comparing
// first avoids setting an equal value again, but the repaint and the notification follow in either
// case.
void ViewportOM::put_fieldOfViewAngle(QorVariant& value)
{
    if (!m_Viewport)
        return;
    const double number = value.ToDouble();
    View& view = m_Viewport->GetView();
    if (!view.Perspective)
    {
        if (number != view.Scale)
            view.SetScale(number);
    }
    else if (number != view.Scale * c_RadiansToDegrees)
        m_Viewport->SetPerspectiveFOV(number * c_DegreesToRadians);
    m_Viewport->update();
    GetPropertyChangeEventSource().NotifyChanged(L"fieldOfViewAngle");
}

QorVariant ViewportOM::get_cameraPt()
{
    if (!m_Viewport)
        return {};
    return QorVariant(static_cast<QorScriptable*>(new QorPoint(m_Viewport->GetView().Camera)));
}

// Moves the eye without turning it and carries the pivot along the view axis at the old distance:
// looking down from (0, 0, 10) at the origin, a new camera point (5, 0, 10) puts the pivot at (5,
// 0, 0). Non-finite points are ignored.
void ViewportOM::put_cameraPt(QorVariant& value)
{
    P3 point;
    if (!PointOfValue(value, point) || !m_Viewport || !point.IsFinite())
        return;
    View& view = m_Viewport->GetView();
    // The distance must be read before SetCamera, while eye and pivot still belong together.
    const double d = (m_Viewport->GetRotationPivot() - view.Camera).Length();
    view.SetCamera(point, false);
    m_Viewport->SetRotationPivot(point + view.DirectionAxis * d);
    m_Viewport->update();
}

QorVariant ViewportOM::get_targetPt()
{
    if (!m_Viewport)
        return {};
    return QorVariant(static_cast<QorScriptable*>(new QorPoint(m_Viewport->GetRotationPivot())));
}

// The mirror image of put_cameraPt: the pivot goes to the point and the eye is placed behind it at
// the old distance, with the direction unchanged.
void ViewportOM::put_targetPt(QorVariant& value)
{
    P3 point;
    if (!PointOfValue(value, point) || !m_Viewport || !point.IsFinite())
        return;
    View& view = m_Viewport->GetView();
    const double d = (m_Viewport->GetRotationPivot() - view.Camera).Length();
    m_Viewport->SetRotationPivot(point);
    view.SetCamera(point - view.DirectionAxis * d, false);
    m_Viewport->update();
}

QorVariant ViewportOM::GetFrame(bool atTarget)
{
    if (!m_Viewport)
        return {};
    const View& view = m_Viewport->GetView();
    BaseParamPlane<double> frame;
    frame.origin = atTarget ? m_Viewport->GetRotationPivot() : view.Camera;
    frame.xaxis = view.RightAxis;
    frame.yaxis = view.TrueUpAxis;
    // Right × up points from the scene back towards the viewer, so the frame is right-handed and
    // its z axis is opposite to the viewing direction.
    frame.zaxis = view.RightAxis.Cross(view.TrueUpAxis);
    return QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(frame)));
}

QorVariant ViewportOM::get_cameraFrame()
{
    return GetFrame(false);
}

QorVariant ViewportOM::get_targetFrame()
{
    return GetFrame(true);
}

QorVariant ViewportOM::get_cplane()
{
    if (!m_Viewport)
        return {};
    return QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(m_Viewport->GetCPlane())));
}

// A value that cannot be read as a frame leaves the construction plane as it was. GridChanged has
// to follow the new plane, not precede it.
void ViewportOM::put_cplane(QorVariant& value)
{
    BaseParamPlane<double> frame;
    if (!m_Viewport || !PlaneFromCoordinateFrame(frame, value))
        return;
    m_Viewport->SetCPlane(frame);
    m_Viewport->GridChanged();
}

QorVariant ViewportOM::get_pixelWidth()
{
    return m_Viewport ? QorVariant(int32_t(m_Viewport->width())) : QorVariant();
}

QorVariant ViewportOM::get_pixelHeight()
{
    return m_Viewport ? QorVariant(int32_t(m_Viewport->height())) : QorVariant();
}

// Starts a mouse navigation by name, ignoring case, so "ZoomArea" works too. The event is
// allocated with new because Qt's event queue takes ownership of posted events. An unknown name
// raises an exception.
QorVariant ViewportOM::interactiveViewChange(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissing(0, name);
    if (!m_Viewport)
        return ThrowOperationFailed();
    const std::pair<const char*, ViewportCommand_Type> commands[] = {{"zoom", ViewportCommand_Zoom},
                                                                      {"zoomarea", ViewportCommand_ZoomArea},
                                                                      {"pan", ViewportCommand_Pan},
                                                                      {"rotate", ViewportCommand_Rotate}};
    for (const auto& [word, command] : commands)
        if (EqualsIgnoringCase(name, word))
        {
            // Runs from the event loop once this script call has returned.
            QCoreApplication::postEvent(m_Viewport, new ViewportCommandEvent(command));
            return {};
        }
    return ThrowInvalidArgument();
}

// The mode is optional: if it is left out, the text stays empty and ParseResetMode picks its
// fallback.
QorVariant ViewportOM::reset(MethodArgs& args)
{
    std::wstring mode;
    args.GetArg(0, mode);
    Reset(ParseResetMode(mode));
    return {};
}

QorVariant ViewportOM::rotate(MethodArgs& args)
{
    std::wstring direction;
    if (!args.GetArg(0, direction))
        return ThrowRequiredArgMissing(0, direction);
    if (!m_Viewport || m_Viewport->GetType() != Viewport_3D || direction.empty())
        return {};
    double degrees = 0;
    args.GetArg(1, degrees);
    // A missing, zero or non-finite amount becomes 6 degrees. A negative amount is kept and
    // reverses the direction.
    if (degrees == 0 || !std::isfinite(degrees))
        degrees = 6;
    const double a = degrees * c_DegreesToRadians;
    // In the orbiting styles "up" raises the eye, since a negative upDown moves it along +U. The
    // final false lets the user's rotation style apply, and an unknown direction does nothing.
    if (EqualsIgnoringCase(direction, "up"))
        m_Viewport->RotateView(0, -a, 0, false);
    else if (EqualsIgnoringCase(direction, "down"))
        m_Viewport->RotateView(0, a, 0, false);
    else if (EqualsIgnoringCase(direction, "left"))
        m_Viewport->RotateView(-a, 0, 0, false);
    else if (EqualsIgnoringCase(direction, "right"))
        m_Viewport->RotateView(a, 0, 0, false);
    return {};
}

// The amounts are tenths of the visible extent, not world units, so pan(10, 0) shifts by one whole
// extent. The third amount is optional and moves along the viewing axis.
QorVariant ViewportOM::pan(MethodArgs& args)
{
    double dx = 0, dy = 0, dz = 0;
    if (!args.GetArg(0, dx))
        return ThrowRequiredArgMissing(0, dx);
    if (!args.GetArg(1, dy))
        return ThrowRequiredArgMissing(1, dy);
    args.GetArg(2, dz);
    if (m_Viewport)
        m_Viewport->PanView(dx, dy, dz);
    return {};
}

// Zooms about the view centre and never slides past the pivot, so a factor of 0.5 halves the eye's
// distance or the parallel extent. Zero, negative and NaN factors are ignored.
QorVariant ViewportOM::zoom(MethodArgs& args)
{
    double factor = 0;
    if (!args.GetArg(0, factor))
        return ThrowRequiredArgMissing(0, factor);
    if (m_Viewport && factor > 0)
        m_Viewport->ZoomView(factor, nullptr, false);
    return {};
}

QorVariant ViewportOM::wheelZoom(MethodArgs& args)
{
    bool zoomIn = false, fine = false;
    if (!args.GetArg(0, zoomIn))
        return ThrowRequiredArgMissing(0, zoomIn);
    args.GetArg(1, fine);
    // The 120 matters just for its sign. Unlike zoom, this behaves as a real wheel step: it aims
    // at the cursor when that is inside the viewport, may slide forward when not fine, and does
    // nothing while the mouse is captured.
    if (m_Viewport)
        m_Viewport->MouseWheelZoom(zoomIn ? 120 : -120, fine, 0);
    return {};
}

// Scripts pass upDown first, but Viewport::SetAngles takes leftRight first. Omitted angles count
// as 0, so no arguments give the plain top view, and setAngles(90) gives a level view towards +Y.
QorVariant ViewportOM::setAngles(MethodArgs& args)
{
    double upDown = 0, leftRight = 0, tilt = 0;
    args.GetArg(0, upDown);
    args.GetArg(1, leftRight);
    args.GetArg(2, tilt);
    if (!std::isfinite(upDown) || !std::isfinite(leftRight) || !std::isfinite(tilt))
        return ThrowInvalidArgument();
    if (m_Viewport)
        m_Viewport->SetAngles(leftRight * c_DegreesToRadians, upDown * c_DegreesToRadians, tilt * c_DegreesToRadians);
    return {};
}

QorVariant ViewportOM::setCameraAndTarget(MethodArgs& args)
{
    P3 camera, target, up{0, 0, 1};
    if (!args.GetArg(0, camera))
        return ThrowRequiredArgMissing(0, camera);
    if (!args.GetArg(1, target))
        return ThrowRequiredArgMissing(1, target);
    args.GetArg(2, up);
    // Negating the comparison also catches NaN. A bad up vector raises an exception, whereas a
    // camera that coincides with its target is ignored below.
    if (!(up.LengthSq() >= c_ZeroLengthSq) || !up.IsFinite())
        return ThrowInvalidArgument(2);
    up.Normalize();
    const P3 direction = target - camera;
    if (!m_Viewport || !(direction.LengthSq() >= c_ZeroLengthSq) || !camera.IsFinite() || !target.IsFinite())
        return {};
    // All checks are done by now, so pivot and camera change together or not at all. The target
    // becomes the point later rotations orbit.
    m_Viewport->SetRotationPivot(target);
    m_Viewport->GetView().SetCameraAndDir(camera, direction.Normalized(), up);
    m_Viewport->update();
    return {};
}

QorVariant ViewportOM::RenderPicture(MethodArgs& args, bool toClipboard)
{
    const ViewportRenderLink& link = GetViewportRenderLink();
    // 0 stands for no known renderer limit, in which case just the fixed bound of 65535 applies.
    const uint32_t largest = link.maxImageSide ? link.maxImageSide() : 0;
    int sizes[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        double value = 0;
        if (!args.GetArg(size_t(i), value))
            return ThrowRequiredArgMissing(size_t(i), 0u);
        // The renderer's textures cannot be larger; without a renderer there is no picture to size.
        if (!(value >= 1) || (largest && value > largest) || value > 65535)
            return ThrowInvalidArgument();
        // Fractions are cut off, so 640.9 gives 640; the check for at least 1 keeps the result
        // from becoming 0.
        sizes[i] = int(value);
    }
    if (!m_Viewport)
        return ThrowOperationFailed();
    // Without a render hook the image is null. The clipboard path turns that into a failure
    // itself, while the other path passes it to newImageObject and fails if no object comes back.
    const QImage image = link.renderToImage ? link.renderToImage(*m_Viewport, sizes[0], sizes[1]) : QImage();
    if (toClipboard)
    {
        if (image.isNull())
            return ThrowOperationFailed();
        QGuiApplication::clipboard()->setImage(image);
        return {};
    }
    QorScriptable* object = link.newImageObject ? link.newImageObject(image) : nullptr;
    if (!object)
        return ThrowOperationFailed();
    return QorVariant(object);
}

QorVariant ViewportOM::render(MethodArgs& args)
{
    return RenderPicture(args, false);
}

QorVariant ViewportOM::renderToClipboard(MethodArgs& args)
{
    return RenderPicture(args, true);
}
