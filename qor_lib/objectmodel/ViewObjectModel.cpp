/*
 * Implements the scriptable view object: it loads, saves, resets and assigns the view preferences
 * and notifies listeners of changes. Nearly all of them go through one table of ViewField records,
 * rebuilt by LiveFields whenever it is needed, whose addresses point into the shared settings
 * stores and into members of the object. ReadField, WriteField, FieldValue, AssignField and
 * CopyField each switch on a record's kind, so a new kind has to be handled in all five. The
 * rotation style, light direction and axis labels have no record and are treated by hand.
 * Construction sets defaults, loads the file over them and then installs the result, in that
 * order.
 */
#include "objectmodel/ViewObjectModel.h"

#include "database/SceneQueries.h"
#include "objectmodel/ViewFields.h"
#include "objects/ObjectServices.h"
#include "render/LightMaps.h"
#include "render/LightingSettings.h"
#include "render/RenderBatchKinds.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"
#include "script/MethodArgs.h"
#include "script/PointOM.h"
#include "script/Variant.h"
#include "views/ViewPanel.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace
{
const wchar_t* const c_View = L"View";
const wchar_t* const c_3Dconnexion = L"3Dconnexion";
const wchar_t* const c_MultiTouch = L"MultiTouch";

using Field = ViewField;

// The stored fields in the order they are read and written ("RotationStyle" and the two 3D-mouse speeds
// have rules of their own).
std::vector<Field> Fields(const ViewDisplayStores& display, SpaceMouseSettings& m, bool& singleFinger,
                          uint32_t& tiltCenter, uint32_t& oldOpacity)
{
    // The last three parameters are values that no settings structure holds. The caller passes
    // either the live members (LiveFields) or locals holding defaults (SetDefaults), and the same
    // table then describes both.
    ViewSettings& v = display.view;
    // These records name no callback: assigning one stores the value, installs the display
    // settings and sends the notice, but starts no repaint. As in the display table, the kind must
    // match the type at the address.
    std::vector<Field> fields = {
        {c_View, L"ReverseRotateButton", L"reverseRotateButton", Field::Bool, &v.reverseRotateButton},
        {c_View, L"ReverseRotateMouse", L"reverseRotateMouse", Field::Bool, &v.reverseRotateMouse},
        {c_View, L"ReversePanButton", L"reversePanButton", Field::Bool, &v.reversePanButton},
        {c_View, L"ReverseScrollWheel", L"reverseScrollWheel", Field::Bool, &v.reverseScrollWheel},
        {c_View, L"ReverseZoomButton", L"reverseZoomButton", Field::Bool, &v.reverseZoomButton},
        {c_View, L"SwapPanRotateMouse", L"rotateMiddleButton", Field::Bool, &v.swapPanRotateMouse},
        {c_View, L"DisableAutoPan", nullptr, Field::Bool, &v.disableAutoPan},
        {c_View, L"MouseZoomLeftRight", nullptr, Field::Bool, &v.mouseZoomLeftRight},
        {c_View, L"AltMMBRotate", nullptr, Field::Bool, &v.altMMBRotate},
        {c_View, L"AltCtrlMMBZoom", nullptr, Field::Bool, &v.altCtrlMMBZoom},
        {c_View, L"ShiftMMBZoom", nullptr, Field::Bool, &v.shiftMMBZoom},
        {c_View, L"AltRMBPan", nullptr, Field::Bool, &v.altRMBPan},
        {c_View, L"ZoomButtonSensitivity", L"zoomButtonSensitivity", Field::Double, &v.zoomButtonSensitivity},
        {c_View, L"PanButtonSensitivity", L"panButtonSensitivity", Field::Double, &v.panButtonSensitivity},
        {c_View, L"RotateButtonSensitivity", L"rotateButtonSensitivity", Field::Double,
         &v.rotateButtonSensitivity},
        {c_View, L"LinkOrthoViews", L"linkOrthoViews", Field::Bool, &v.linkOrthoViews},
        {c_View, L"ResetAllSyncOrthoZoom", L"resetAllSyncOrthoZoom", Field::Bool, &v.resetAllSyncOrthoZoom},
        {c_3Dconnexion, L"ReverseRotation", L"reverseRotation3dx", Field::Bool, &m.reverseRotation},
        {c_3Dconnexion, L"ReversePan", L"reversePan3dx", Field::Bool, &m.reversePan},
        {c_3Dconnexion, L"ReverseZoom", L"reverseZoom3dx", Field::Bool, &m.reverseZoom},
        {c_3Dconnexion, L"Reverse3DViewZoom", nullptr, Field::Bool, &m.reverse3DViewZoom},
        {c_3Dconnexion, L"RotationSpeedV4", L"rotationSpeed3dx", Field::Double, &m.rotationSpeed},
        {c_3Dconnexion, L"PanSpeedV4", L"panSpeed3dx", Field::Double, &m.panSpeed},
        {c_3Dconnexion, L"ZoomSpeed", L"zoomSpeed3dx", Field::Double, &m.zoomSpeed},
        {c_3Dconnexion, L"SwapPanZoom", L"swapPanZoom3dx", Field::Bool, &m.swapPanZoom},
        {c_3Dconnexion, L"Swap3DViewPanZoom", nullptr, Field::Bool, &m.swap3DViewPanZoom},
        {c_3Dconnexion, L"AllowRotationTilt", L"allowRotationTilt3dx", Field::Bool, &m.allowRotationTilt},
        {c_3Dconnexion, L"SwapTwistTilt", L"swapTwistTilt3dx", Field::Bool, &m.swapTwistTilt},
        {c_3Dconnexion, L"ReverseRoll", L"reverseRoll3dx", Field::Bool, &m.reverseRoll},
        {c_3Dconnexion, L"ReverseTwist", L"reverseTwist3dx", Field::Bool, &m.reverseTwist},
        {c_3Dconnexion, L"ReverseTilt", L"reverseTilt3dx", Field::Bool, &m.reverseTilt},
        {c_3Dconnexion, L"ZoomApproachTarget", nullptr, Field::Bool, &m.zoomApproachTarget},
        {c_MultiTouch, L"ReverseRotation", L"reverseRotationMultitouch", Field::Bool, &v.reverseRotation},
        {c_MultiTouch, L"SingleFingerRotation", L"singleFingerRotationMultitouch", Field::Bool,
         &singleFinger},
        {c_MultiTouch, L"RotationSpeed", L"rotationSpeedMultitouch", Field::Double, &v.rotationSpeed},
        {c_MultiTouch, L"PanSpeed", L"panSpeedMultitouch", Field::Double, &v.panSpeed},
        {c_MultiTouch, L"ZoomSpeed", L"zoomSpeedMultitouch", Field::Double, &v.zoomSpeed},
        {c_MultiTouch, L"RotateOrthoViews", L"rotateOrthoViewsMultitouch", Field::Bool, &v.rotateOrthoViews},
        {c_MultiTouch, L"Swap3DViewRotatePan", L"swap3DRotatePanMultitouch", Field::Bool,
         &v.swap3DViewRotatePan},
        {c_MultiTouch, L"Allow3DViewRotationTilt", L"allow3DRotationTilt", Field::Bool,
         &v.allow3DViewRotationTilt},
        {c_MultiTouch, L"TiltSpeed", nullptr, Field::Double, &v.tiltSpeed},
        {c_MultiTouch, L"TiltCenterMode", nullptr, Field::Unsigned, &tiltCenter},
        {c_MultiTouch, L"MagicMouseZoomSpeed", nullptr, Field::Double, &v.magicMouseZoomSpeed},
        {c_MultiTouch, L"UseTrackpadScrollAsMouseWheel", nullptr, Field::Bool,
         &v.useTrackpadScrollAsMouseWheel},
    };
    // Appended in a fixed place, since the order of this list is the order of reading and writing
    // and also the index by which SetDefaults pairs two tables.
    AppendDisplayFields(fields, display);
    fields.push_back({c_View, L"OldEditFrameOpacity", nullptr, Field::Unsigned, &oldOpacity});
    return fields;
}

// The value each kind keeps behind its pointer.
void CopyField(const Field& from, const Field& to)
{
    // Only the source's kind is looked at. Both records must come from the same index of two
    // tables built by Fields, which guarantees that the target has the same type.
    switch (from.kind)
    {
    case Field::Bool:
        *static_cast<bool*>(to.value) = *static_cast<bool*>(from.value);
        break;
    case Field::Double:
    case Field::MeshAngle:
        *static_cast<double*>(to.value) = *static_cast<double*>(from.value);
        break;
    case Field::Float:
        *static_cast<float*>(to.value) = *static_cast<float*>(from.value);
        break;
    case Field::Unsigned:
    case Field::Color:
    case Field::OpaqueColor:
        *static_cast<uint32_t*>(to.value) = *static_cast<uint32_t*>(from.value);
        break;
    case Field::Pixels:
    case Field::Clamped:
    case Field::Name:
        *static_cast<int32_t*>(to.value) = *static_cast<int32_t*>(from.value);
        break;
    }
}

// The value of the vocabulary whose name equals the text ignoring case, or -1.
int FindName(const ViewNames& names, const std::wstring& text)
{
    // The result is the position in the vocabulary, which is also the stored number: "ORTHO ONLY"
    // matches the second name of the show-in vocabulary and gives 1. If two names were equal apart
    // from case, the lower value would win.
    const QString wanted = QString::fromStdWString(text);
    for (int value = 0; value < names.count; ++value)
        if (wanted.compare(QString::fromWCharArray(names.name(value)), Qt::CaseInsensitive) == 0)
            return value;
    return -1;
}

// Drops the fraction, then clamps: 99.9 becomes 99, −3 becomes 0, and 300 with a limit of 255
// becomes 255. Clamping comes before the cast because converting a double outside the int32_t
// range is undefined. A NaN would pass through the clamp, so callers must hand in a finite number.
int32_t ClampToLimit(double number, int32_t limit)
{
    return int32_t(std::clamp(std::trunc(number), 0.0, double(limit)));
}

// Says that a value of the file was not taken as it stands, and what is used instead.
void LogAdjusted(const wchar_t* section, const wchar_t* key, double used)
{
    std::wstring text;
    // Fetches the raw text again, so the log shows what the file says and not what the number
    // parser made of it.
    Settings.GetString(section, key, text);
    QOR_LOG("settings [" << QString::fromWCharArray(section).toStdString() << "] "
                         << QString::fromWCharArray(key).toStdString() << "="
                         << QString::fromStdWString(text).toStdString() << " is out of range; using "
                         << QString::number(used).toStdString());
}

// Numbers from the file that are not finite, or outside what the setters allow, never reach the readers:
// they keep the default or are clamped like an assignment, with a line in the log.
void ReadField(const Field& field, const wchar_t* key)
{
    // The key is a parameter of its own so that Load can read an older key into the same field. In
    // each kind a missing key leaves the stored value alone, which is how defaults survive a load.
    switch (field.kind)
    {
    case Field::Bool:
        Settings.GetValue(field.section, key, *static_cast<bool*>(field.value));
        break;
    case Field::Double:
    case Field::MeshAngle:
    {
        double& stored = *static_cast<double*>(field.value);
        // Read into a local first, so that a NaN or infinity in the file cannot overwrite the
        // default before it is checked.
        double value = 0;
        if (!Settings.GetValue(field.section, key, value))
            break;
        if (std::isfinite(value))
            stored = value;
        else
            LogAdjusted(field.section, key, stored);
        break;
    }
    case Field::Float:
    {
        float& stored = *static_cast<float*>(field.value);
        float value = 0;
        if (!Settings.GetValue(field.section, key, value))
            break;
        // Zero and negative numbers are turned down as well as non-finite ones; the value already
        // stored stays in use and is the one logged.
        if (std::isfinite(value) && value > 0)
            stored = value;
        else
            LogAdjusted(field.section, key, stored);
        break;
    }
    case Field::Unsigned:
        Settings.GetValue(field.section, key, *static_cast<uint32_t*>(field.value));
        break;
    case Field::Pixels:
    {
        uint32_t value = 0;
        // The target is a signed int. A number above INT32_MAX would not fit, so it is skipped and
        // the stored size stays, without a log line.
        if (Settings.GetValue(field.section, key, value) && value <= INT32_MAX)
            *static_cast<int32_t*>(field.value) = int32_t(value);
        break;
    }
    case Field::Color:
    case Field::OpaqueColor:
    {
        uint32_t& stored = *static_cast<uint32_t*>(field.value);
        unsigned color = 0;
        if (Settings.GetRGBValue(field.section, key, color))
            stored = color & 0xFFFFFF;
        // Outside the check for the key on purpose: the top byte is also set when the file has no
        // such key, so a default colour ends up opaque too.
        if (field.kind == Field::OpaqueColor)
            stored |= 0xFF000000;
        break;
    }
    case Field::Clamped:
    {
        // An opacity of 300 is at least as opaque as 255; its low byte (44) would be nearly clear.
        unsigned long value = 0;
        if (!Settings.GetValue(field.section, key, value))
            break;
        int32_t& stored = *static_cast<int32_t*>(field.value);
        stored = ClampToLimit(double(value), field.limit);
        // Compares the number as read, not the clamped one, so a value equal to the limit is not
        // reported.
        if (value > unsigned(field.limit))
            LogAdjusted(field.section, key, stored);
        break;
    }
    case Field::Name:
    {
        std::wstring text;
        // FindName gives −1 for an unknown name and max turns that into 0. The vocabulary's
        // refusesUnknown flag is not consulted here; it concerns assignments only.
        if (Settings.GetString(field.section, key, text))
            *static_cast<int32_t*>(field.value) = std::max(FindName(*field.names, text), 0);
        break;
    }
    }
}

// Counterpart of ReadField: each kind is written in a form that ReadField accepts. The record must
// have a key, which SaveSettings checks beforehand.
void WriteField(const Field& field)
{
    switch (field.kind)
    {
    case Field::Bool:
        Settings.SetValue(field.section, field.key, *static_cast<bool*>(field.value));
        break;
    case Field::Double:
    case Field::MeshAngle:
        Settings.SetValue(field.section, field.key, *static_cast<double*>(field.value), 6);
        break;
    case Field::Float:
        Settings.SetValue(field.section, field.key, double(*static_cast<float*>(field.value)), 6);
        break;
    case Field::Unsigned:
        Settings.SetString(field.section, field.key, std::to_wstring(*static_cast<uint32_t*>(field.value)));
        break;
    case Field::Color:
    case Field::OpaqueColor:
        // Bits 24 to 31 are removed because the file holds only r, g and b. For an OpaqueColor,
        // ReadField puts the 0xFF back on the next load.
        Settings.SetRGBValue(field.section, field.key, *static_cast<uint32_t*>(field.value) & 0xFFFFFF);
        break;
    case Field::Pixels:
    case Field::Clamped:
        Settings.SetString(field.section, field.key, std::to_wstring(*static_cast<int32_t*>(field.value)));
        break;
    case Field::Name:
        // The name is written, not the number, so the file does not depend on the order of the
        // vocabulary.
        Settings.SetString(field.section, field.key, field.names->name(*static_cast<int32_t*>(field.value)));
        break;
    }
}

QorVariant FieldValue(const Field& field)
{
    switch (field.kind)
    {
    case Field::Bool:
        return QorVariant(*static_cast<bool*>(field.value));
    case Field::Double:
    case Field::MeshAngle:
        return QorVariant(*static_cast<double*>(field.value));
    case Field::Float:
        return QorVariant(double(*static_cast<float*>(field.value)));
    case Field::Unsigned:
    case Field::Color:
    case Field::OpaqueColor:
        // A double holds every uint32_t exactly. White, 0xFFFFFF, reaches the script as 16777215,
        // and values above INT32_MAX do not turn negative.
        return QorVariant(double(*static_cast<uint32_t*>(field.value)));
    case Field::Pixels:
    case Field::Clamped:
        return QorVariant(*static_cast<int32_t*>(field.value));
    case Field::Name:
    {
        const int32_t value = *static_cast<int32_t*>(field.value);
        // The name functions index arrays without a check, so a stored number outside the
        // vocabulary is answered with an empty variant instead.
        if (value < 0 || value >= field.names->count)
            return QorVariant();
        return QorVariant(std::wstring(field.names->name(value)));
    }
    }
    return QorVariant();
}

// The widest range a mesh angle may have. Assignments always use it; a load uses it only when
// NoMeshAngleLimit is set and otherwise keeps to 10 to 45 degrees.
constexpr double c_MinMeshAngle = 1;
constexpr double c_MaxMeshAngle = 180;

// Any number other than the two tested ones is named "World", so saving always writes a usable
// name.
const wchar_t* RotationStyleName(int32_t style)
{
    return style == RotationStyle_Free          ? L"Free"
           : style == RotationStyle_FirstPerson ? L"FirstPerson"
                                                : L"World";
}

// The null test matters: records without a script name pass null here and must never match.
bool SameName(const std::wstring& a, const wchar_t* b)
{
    return b && QString::fromStdWString(a).compare(QString::fromWCharArray(b), Qt::CaseInsensitive) == 0;
}

// Stores the assigned value when it differs; true when it changed.  A refused value sets the exception.
bool AssignField(const Field& field, QorVariant& value, bool numberSwitch)
{
    // False means either unchanged or refused; only the exception placed in the value tells them
    // apart. Bool, Float and Name convert the value in their own way and return from this first
    // switch. The other kinds go on to the shared numeric conversion below.
    switch (field.kind)
    {
    case Field::Bool:
    {
        // The 3D mouse's pan-zoom swap takes a number: any text that is not one counts as 0.
        const bool flag = numberSwitch ? value.ToDouble() != 0 : value.ToBool();
        bool& stored = *static_cast<bool*>(field.value);
        if (flag == stored)
            return false;
        stored = flag;
        return true;
    }
    case Field::Float:
    {
        const float number = float(value.ToDouble());
        float& stored = *static_cast<float*>(field.value);
        // Written as !(number > 0) so that NaN is caught too. Bad numbers are ignored without an
        // exception. The comparison with the stored value is made after narrowing to float, so
        // assigning 0.1 twice counts as one change.
        if (!(number > 0) || !std::isfinite(number) || number == stored)
            return false;
        stored = number;
        return true;
    }
    case Field::Name:
    {
        int found = FindName(*field.names, value.ToString());
        // The vocabulary decides: with refusesUnknown set the script gets an exception, otherwise
        // the unknown name falls through and becomes 0 below.
        if (found < 0 && field.names->refusesUnknown)
        {
            value = ThrowInvalidArgument();
            return false;
        }
        found = std::max(found, 0);
        int32_t& stored = *static_cast<int32_t*>(field.value);
        if (found == stored)
            return false;
        stored = found;
        return true;
    }
    default:
        break;
    }
    double number = value.ToDouble();
    // Checked once for all remaining kinds, before any cast to an integer, because NaN and
    // infinity have no integer value.
    if (!std::isfinite(number))
    {
        value = ThrowInvalidArgument();
        return false;
    }
    switch (field.kind)
    {
    case Field::Pixels:
    case Field::Clamped:
    {
        int32_t& stored = *static_cast<int32_t*>(field.value);
        // Numbers out of range are clamped, not refused: for an opacity with limit 255, 300 is
        // stored as 255, −5 as 0 and 12.9 as 12. If the clamped number equals the stored one,
        // nothing changed and no notice follows.
        const int32_t clamped = ClampToLimit(number, field.kind == Field::Pixels ? INT32_MAX : field.limit);
        if (clamped == stored)
            return false;
        stored = clamped;
        return true;
    }
    case Field::Unsigned:
    case Field::Color:
    case Field::OpaqueColor:
    {
        // Unlike the clamped kinds, these refuse what does not fit. The test comes before the
        // cast, since converting such a double to uint32_t is undefined. A fraction inside the
        // range is simply cut off.
        if (number < 0 || number > double(UINT32_MAX))
        {
            value = ThrowInvalidArgument();
            return false;
        }
        uint32_t& stored = *static_cast<uint32_t*>(field.value);
        if (uint32_t(number) == stored)
            return false;
        stored = uint32_t(number);
        return true;
    }
    case Field::MeshAngle:
        // The angle is brought into range and then stored by the Double code below: 0.2 is stored
        // as 1 and 200 as 180.
        number = std::clamp(number, c_MinMeshAngle, c_MaxMeshAngle);
        [[fallthrough]];
    default:
    {
        double& stored = *static_cast<double*>(field.value);
        if (number == stored)
            return false;
        stored = number;
        return true;
    }
    }
}
} // namespace

// Lists only members with code of their own. The preferences in the field table are not registered
// here; HasProperty, GetProperty and PutProperty look them up by script name before turning to the
// base class.
QOR_SCRIPTABLE_MEMBERS(ViewObjectModel, QorScriptableBase)
{
    table.Method(L"resetAll", &ViewObjectModel::resetAll);
    table.Method(L"screenshot", &ViewObjectModel::screenshot);
    table.Method(L"getBackgroundImages", &ViewObjectModel::getBackgroundImages);
    table.Method(L"setCPlane", &ViewObjectModel::setCPlane);
    table.Method(L"getCPlane", &ViewObjectModel::getCPlane);
    table.Method(L"setCPlaneInteractive", &ViewObjectModel::setCPlaneInteractive);
    table.Method(L"resetCPlane", &ViewObjectModel::resetCPlane);
    table.Method(L"spinInteractive", &ViewObjectModel::spinInteractive);
    table.Property(L"lightDirection", &ViewObjectModel::get_lightDirection,
                   &ViewObjectModel::put_lightDirection);
    table.Property(L"axisLabels", &ViewObjectModel::get_axisLabels, &ViewObjectModel::put_axisLabels);
}

// The order of the steps matters. SetDefaults keeps the current background-image options, so they
// have to be reset before it.
ViewObjectModel::ViewObjectModel()
{
    // A new view object starts the model's background-image options afresh (they have no settings key).
    FrameSettings& frame = GetFrameSettings();
    frame.backgroundImageDrawOrder = FrameSettings().backgroundImageDrawOrder;
    frame.backgroundImageShowIn = FrameSettings().backgroundImageShowIn;
    frame.backgroundImageTransparency = FrameSettings().backgroundImageTransparency;
    // Defaults go first because Load leaves a value untouched when its key is missing.
    SetDefaults();
    Load();
    // SetDefaults has already installed the defaults, but Load may have changed m_Display since,
    // and it does not install anything itself.
    InstallViewDisplaySettings(m_Display);
}

// Withdraws the query that InstallViewDisplaySettings registered with the renderer.
ViewObjectModel::~ViewObjectModel()
{
    SetHiddenLineWireframeQuery(nullptr);
}

void ViewObjectModel::SetDefaults()
{
    // The background-image options are the model's: only a new object or a model file sets them.
    LightingSettings lighting;
    // The table also covers the three background-image options. Giving the temporary structure
    // their live values makes the copy below leave them as they are.
    FrameSettings frame;
    frame.backgroundImageDrawOrder = GetFrameSettings().backgroundImageDrawOrder;
    frame.backgroundImageShowIn = GetFrameSettings().backgroundImageShowIn;
    frame.backgroundImageTransparency = GetFrameSettings().backgroundImageTransparency;
    TextSettings text;
    ViewSettings view;
    ViewDisplaySettings own;
    SpaceMouseSettings spaceMouse;
    bool singleFinger = false;
    uint32_t tiltCenter = 0;
    // Nobody reads the old opacity; it is only kept.
    uint32_t oldOpacity = m_OldEditFrameOpacity;
    // One table over freshly constructed structures, one over the live stores. Copying record by
    // record, instead of assigning whole structures, leaves alone any member of a store that has
    // no record.
    const std::vector<Field> from =
        Fields({lighting, frame, text, view, own}, spaceMouse, singleFinger, tiltCenter, oldOpacity);
    const std::vector<Field> to = LiveFields();
    // Relies on both tables having the same records in the same order, which holds because Fields
    // builds both without conditions.
    for (size_t i = 0; i < from.size(); ++i)
        CopyField(from[i], to[i]);
    // These two have no record and must be copied by hand; another preference without a record
    // would need its own line here.
    GetLightingSettings().lightDirection = lighting.lightDirection;
    GetViewSettings().rotationStyle = view.rotationStyle;
    // The mesh settings, object colours and shade mode in m_Display were only copied so far; this
    // hands them to their readers. No repaint or remesh is started.
    InstallViewDisplaySettings(m_Display);
}

void ViewObjectModel::RestoreDefaults()
{
    // Remembered before SetDefaults overwrites them, so that the meshes are rebuilt only if the
    // angle or the inflection setting really changes.
    const double meshAngle = m_Display.meshAngle;
    const bool detailedInflections = m_Display.meshDetailedInflections;
    SetDefaults();
    // The callbacks of the records are not run for a reset. Their effects on light maps, picking
    // and the picture are started here once, whatever values changed.
    InvalidateLightMapTextures();
    ObjectService::InvalidateHitTestMap();
    InvalidateViewports();
    ClearWaitingPointPickerOsnaps();
    if (meshAngle != m_Display.meshAngle || detailedInflections != m_Display.meshDetailedInflections)
        Remesh();
    GetPropertyChangeEventSource().NotifyChanged(L"");
}

// The records point at the live values, so writing through one changes the setting itself. The
// temporary set of stores holds only references and may end with the call. The addresses into this
// object are valid only as long as the object lives.
std::vector<ViewField> ViewObjectModel::LiveFields()
{
    return Fields(
        {GetLightingSettings(), GetFrameSettings(), GetTextSettings(), GetViewSettings(), m_Display},
        m_SpaceMouse, m_SingleFingerRotation, m_TiltCenterMode, m_OldEditFrameOpacity);
}

// Overwrites only what the file contains, so SetDefaults has to run first. Nothing is installed or
// repainted here; that is left to the caller.
void ViewObjectModel::Load()
{
    std::wstring style;
    if (Settings.GetString(c_View, L"RotationStyle", style) && !style.empty())
        ParseRotationStyle(style, GetViewSettings().rotationStyle);
    // SetDefaults deliberately keeps this value, so it is cleared here; otherwise a file without
    // the key would leave the previous number in place.
    m_OldEditFrameOpacity = 0;
    for (const Field& field : LiveFields())
    {
        // Fields without a key, such as the shade mode and the background-image options, exist
        // only at run time and keep their present value.
        if (!field.key)
            continue;
        // The older speed keys are read first, so that the current ones win when both are there.
        if (field.value == &m_SpaceMouse.rotationSpeed)
            ReadField(field, L"RotationSpeed");
        else if (field.value == &m_SpaceMouse.panSpeed)
            ReadField(field, L"PanSpeed");
        else if (field.value == &m_Display.meshAngle)
        {
            // LoadMeshAngle reads the key itself and limits the result. Falling through to the
            // general read would put the unlimited number back.
            LoadMeshAngle(field);
            continue;
        }
        // If the file has RotationSpeed=2 but no RotationSpeedV4, the 2 read just before stays,
        // because a missing key changes nothing. Saving then writes it under RotationSpeedV4.
        ReadField(field, field.key);
    }
    // No record reads this key; it is only cleared from the settings.
    Settings.RemoveKey(c_MultiTouch, L"RotationSpeedPerspective");
    std::wstring labels;
    if (Settings.GetString(c_View, L"AxisLabels", labels))
        ParseAxisLabels(labels, m_AxisLabels.x, m_AxisLabels.y, m_AxisLabels.z);
}

void ViewObjectModel::LoadMeshAngle(const ViewField& field)
{
    // The limit switch is offered in the file for editing; saving never writes it.
    bool noLimit = false;
    // GetValue fails only as long as the key is missing, so a switch the user has set is not
    // overwritten.
    if (!Settings.GetValue(c_View, L"NoMeshAngleLimit", noLimit))
        Settings.SetValue(c_View, L"NoMeshAngleLimit", false);
    ReadField(field, field.key);
    double& angle = m_Display.meshAngle;
    // Kept to tell whether the limits changed anything. With 60 in the file and no switch, the
    // angle becomes 45 and is logged; with the switch on, 60 stays. A missing or non-finite entry
    // leaves the default of 10, which lies inside both ranges, so nothing is logged here.
    const double read = angle;
    // Even without the limit an angle stays positive: at 0 or below every surface would be split without end.
    angle = noLimit ? std::clamp(angle, c_MinMeshAngle, c_MaxMeshAngle) : std::clamp(angle, 10.0, 45.0);
    if (angle != read)
        LogAdjusted(c_View, field.key, angle);
}

// Writes every field that has a key, changed or not, so defaults end up in the file too. Rotation
// style and axis labels have no record and are written separately.
void ViewObjectModel::SaveSettings()
{
    Settings.SetString(c_View, L"RotationStyle", RotationStyleName(GetViewSettings().rotationStyle));
    Settings.SetString(c_View, L"AxisLabels", AxisLabelsToString(m_AxisLabels.x, m_AxisLabels.y, m_AxisLabels.z));
    for (const Field& field : LiveFields())
        if (field.key)
            WriteField(field);
}

const ViewField* ViewObjectModel::FindField(const std::wstring& name) const
{
    // Holds the table that the returned pointer points into. The next call on the same thread
    // replaces it, so a caller must use or copy the record before any other property lookup.
    static thread_local std::vector<Field> fields;
    // The cast is needed because the records carry writable addresses. This method writes through
    // none of them.
    fields = const_cast<ViewObjectModel*>(this)->LiveFields();
    for (const Field& field : fields)
        if (SameName(name, field.script))
            return &field;
    return nullptr;
}

// Checks the same three places in the same order as GetProperty and PutProperty: the rotation
// style, the field table, then the registered members of the base class.
bool ViewObjectModel::HasProperty(const std::wstring& name)
{
    return SameName(name, L"rotationStyle") || FindField(name) || QorScriptableBase::HasProperty(name);
}

bool ViewObjectModel::GetProperty(const std::wstring& name, QorVariant& out)
{
    if (SameName(name, L"rotationStyle"))
    {
        out = QorVariant(std::wstring(RotationStyleName(GetViewSettings().rotationStyle)));
        return true;
    }
    const Field* field = FindField(name);
    if (!field)
        return QorScriptableBase::GetProperty(name, out);
    // The record is used up at once, so the pointer from FindField needs no copy here.
    out = FieldValue(*field);
    return true;
}

// True means that the name was recognised, not that something changed: an unchanged or refused
// value also returns true, and a refusal is visible only as the exception in the value.
bool ViewObjectModel::PutProperty(const std::wstring& name, QorVariant& value)
{
    if (SameName(name, L"rotationStyle"))
    {
        int32_t style = 0;
        // Parsed into a local, so that a text that names no style leaves the live setting alone.
        if (!ParseRotationStyle(value.ToString(), style))
        {
            value = ThrowInvalidArgument();
            return true;
        }
        int32_t& current = GetViewSettings().rotationStyle;
        if (style == current)
            return true;
        current = style;
        GetPropertyChangeEventSource().NotifyChanged(L"rotationStyle");
        // Styles without a free tilt take the tilt out of every 3D view.
        if (style != RotationStyle_Free)
            for (ViewPanel* panel : GetViewPanels())
                if (Viewport* viewport = panel->Get3DViewport())
                {
                    // The two other angles are read only to be handed back unchanged; just the
                    // tilt becomes 0. Panels without a 3D viewport are skipped.
                    double leftRight = 0, upDown = 0, tilt = 0;
                    viewport->GetAngles(&leftRight, &upDown, &tilt);
                    viewport->SetAngles(leftRight, upDown, 0);
                }
        return true;
    }
    const Field* found = FindField(name);
    if (!found)
        return QorScriptableBase::PutProperty(name, value);
    // A copy, because the callback or a listener of the notice may look up a property, which would
    // replace the table the pointer refers to.
    const Field field = *found;
    if (!AssignField(field, value, field.value == &m_SpaceMouse.swapPanZoom))
        return true;
    // Install, then callback, then notice. RepaintInMode reads the installed object colours and
    // Remesh needs the installed mesh settings, so a callback run earlier would work with old
    // values. Listeners come last and find everything in place.
    InstallViewDisplaySettings(m_Display);
    if (field.changed)
        field.changed();
    // The script name cannot be null here, since FindField matched on it. Listeners get the
    // spelling of the table, whatever case the script used.
    GetPropertyChangeEventSource().NotifyChanged(field.script);
    return true;
}

// Names the properties that come from the field table, plus the rotation style, which has no
// record. Fields without a script name are left out, as scripts cannot reach them.
std::vector<std::wstring> ViewObjectModel::GetDynamicPropertyNames()
{
    std::vector<std::wstring> names = {L"rotationStyle"};
    for (const Field& field : LiveFields())
        if (field.script)
            names.emplace_back(field.script);
    return names;
}

QorVariant ViewObjectModel::get_lightDirection()
{
    return QorVariant(static_cast<QorScriptable*>(CreatePoint(GetLightingSettings().lightDirection)));
}

void ViewObjectModel::put_lightDirection(QorVariant& value)
{
    BasePoint3D<double> direction;
    // All three coordinates are checked before anything is stored, so a refused direction leaves
    // the lighting as it was.
    if (!PointFromInterface(direction, value) || !std::isfinite(direction.x) || !std::isfinite(direction.y) ||
        !std::isfinite(direction.z))
    {
        value = ThrowInvalidArgument();
        return;
    }
    BasePoint3D<double>& stored = GetLightingSettings().lightDirection;
    // An exact comparison; the same direction again costs no light map rebuild and sends no
    // notice. The direction is stored as given, without being scaled to unit length.
    if (direction == stored)
        return;
    stored = direction;
    // The direction is part of what the light maps show, so they are invalidated before the
    // repaint is requested.
    InvalidateLightMapTextures();
    InvalidateViewports();
    GetPropertyChangeEventSource().NotifyChanged(L"lightDirection");
}

QorVariant ViewObjectModel::get_axisLabels()
{
    return QorVariant(AxisLabelsToString(m_AxisLabels.x, m_AxisLabels.y, m_AxisLabels.z));
}

// Parses straight into the three members. There is no comparison with the old labels, so assigning
// the same valid set again also repaints.
void ViewObjectModel::put_axisLabels(QorVariant& value)
{
    // A text that names no valid set changes nothing, silently.
    if (ParseAxisLabels(value.ToString(), m_AxisLabels.x, m_AxisLabels.y, m_AxisLabels.z))
        InvalidateViewports();
}
