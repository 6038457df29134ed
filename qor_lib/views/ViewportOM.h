#pragma once

// The script object of one viewport: the camera, its angles (degrees), projection and lens, the viewport's
// construction plane, pictures of the viewport, and the interactive navigations of the view controls.  It
// holds a guarded pointer: scripts may keep it after the viewport is gone, and every member then answers as
// for no viewport.

#include "script/Scriptable.h"

#include <QPointer>

class MethodArgs;
class Viewport;
class QorVariant;

class ViewportOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ViewportOM)

public:
    explicit ViewportOM(Viewport* viewport);

    // Null once the viewport is gone.
    Viewport* GetViewport() const;

    // Resets the viewport by the mode and brings linked ortho views along.
    void Reset(int mode);
    // Announces "projection" and then "fieldOfViewAngle" to the property-change listeners.
    void ProjectionChanged();

    QorVariant get_name();
    QorVariant get_viewPanel();
    QorVariant get_is3DView();
    QorVariant get_upDownAngle();
    void put_upDownAngle(QorVariant& value);
    QorVariant get_leftRightAngle();
    void put_leftRightAngle(QorVariant& value);
    QorVariant get_tiltAngle();
    void put_tiltAngle(QorVariant& value);
    QorVariant get_projection();
    void put_projection(QorVariant& value);
    QorVariant get_fieldOfViewAngle();
    void put_fieldOfViewAngle(QorVariant& value);
    QorVariant get_cameraPt();
    void put_cameraPt(QorVariant& value);
    QorVariant get_targetPt();
    void put_targetPt(QorVariant& value);
    QorVariant get_cameraFrame();
    QorVariant get_targetFrame();
    QorVariant get_cplane();
    void put_cplane(QorVariant& value);
    QorVariant get_pixelWidth();
    QorVariant get_pixelHeight();

    QorVariant interactiveViewChange(MethodArgs& args);
    QorVariant reset(MethodArgs& args);
    QorVariant rotate(MethodArgs& args);
    QorVariant pan(MethodArgs& args);
    QorVariant zoom(MethodArgs& args);
    QorVariant wheelZoom(MethodArgs& args);
    QorVariant setAngles(MethodArgs& args);
    QorVariant setCameraAndTarget(MethodArgs& args);
    QorVariant render(MethodArgs& args);
    QorVariant renderToClipboard(MethodArgs& args);

private:
    // Which of the three angles a setter changes.
    enum Angle
    {
        LeftRight,
        UpDown,
        Tilt
    };
    QorVariant GetAngle(Angle which);
    void PutAngle(Angle which, QorVariant& value);
    QorVariant GetFrame(bool atTarget);
    // The picture of the sizes in arguments 0 and 1, or the exception to return.
    QorVariant RenderPicture(MethodArgs& args, bool toClipboard);

    QPointer<Viewport> m_Viewport;
};
