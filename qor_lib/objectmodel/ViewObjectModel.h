#pragma once

// The view object, seen by scripts as "qor.view": the home of the navigation preferences of the mouse,
// the 3D mouse and trackpad gestures (sections "View", "3Dconnexion" and "MultiTouch") and of the display
// preferences (lighting, display meshing, hidden lines, colours and overlays; sections "View" and "Hidden
// lines").  The viewports read the navigation fields from the view settings this object fills; the main
// window's 3D mouse reads the "3Dconnexion" fields; the renderer, the object colours and the mesher read
// the display fields from the stores this object installs them into.  Read at construction, written at
// shutdown, never in between.  Numbers that are not finite are refused, from the settings file and from
// scripts alike.  Main thread only.

#include "objectmodel/AxisLabels.h"
#include "objectmodel/ViewDisplaySettings.h"
#include "script/Scriptable.h"
#include "ui/MainWindowLinks.h"

#include <cstdint>
#include <string>
#include <vector>

struct ViewField;

class ViewObjectModel : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ViewObjectModel)
public:
    // After the settings file has been read.
    ViewObjectModel();
    ~ViewObjectModel() override;

    void SetDefaults();
    // The defaults (the background-image options stay), everything drawn from them redone, then one notice
    // with an empty name.  The settings file is not written.
    void RestoreDefaults();
    void SaveSettings();

    const SpaceMouseSettings& GetSpaceMouseSettings() const { return m_SpaceMouse; }

    // The navigation properties are described by one table, not by a member function each.
    bool HasDynamicMembers() override { return true; }
    bool HasProperty(const std::wstring& name) override;
    bool GetProperty(const std::wstring& name, QorVariant& out) override;
    bool PutProperty(const std::wstring& name, QorVariant& value) override;
    std::vector<std::wstring> GetDynamicPropertyNames() override;

    QorVariant resetAll(MethodArgs& args);
    // screenshot(area[, flag]): a new image of the named part of the main window.
    QorVariant screenshot(MethodArgs& args);
    // A new list of the background images in drawing order.
    QorVariant getBackgroundImages(MethodArgs& args);
    // setCPlane(frame[, applyToAllViews = true[, orientOrthoViews = true]]).
    QorVariant setCPlane(MethodArgs& args);
    // A new frame holding a copy of the global construction plane.
    QorVariant getCPlane(MethodArgs& args);
    // Runs the construction-plane command and returns when it ends.
    QorVariant setCPlaneInteractive(MethodArgs& args);
    QorVariant resetCPlane(MethodArgs& args);
    // The user picks a centre, then the view spins about it with the mouse until a button goes up.
    QorVariant spinInteractive(MethodArgs& args);

    QorVariant get_lightDirection();
    void put_lightDirection(QorVariant& value);
    QorVariant get_axisLabels();
    void put_axisLabels(QorVariant& value);
    const AxisLabels& GetAxisLabels() const { return m_AxisLabels; }

    const ViewDisplaySettings& GetDisplaySettings() const { return m_Display; }

private:
    void Load();
    void LoadMeshAngle(const ViewField& field);
    std::vector<ViewField> LiveFields();
    // The value of a named property, or null.
    const ViewField* FindField(const std::wstring& scriptName) const;

    SpaceMouseSettings m_SpaceMouse;
    bool m_SingleFingerRotation = false;
    uint32_t m_TiltCenterMode = 0;
    ViewDisplaySettings m_Display;
    uint32_t m_OldEditFrameOpacity = 0;
    AxisLabels m_AxisLabels;
};
