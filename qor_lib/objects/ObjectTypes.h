#pragma once

// The small types that every document object and its users share: kinds, database states, display modes,
// the flag word, edit points, selection snapshots, transferable properties and construction history.

#include "runtime/DisplayMeshVertices.h"
#include "runtime/Point.h"

#include <QUuid>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

enum GeomObject_Type : int32_t
{
    GeomObject_CurveSegment = 1,
    GeomObject_Curve = 2,
    GeomObject_BRep = 3,
    GeomObject_Face = 4,
    GeomObject_ConstructionLine = 5,
    GeomObject_PointObject = 6,
    GeomObject_MeshObject = 7,
    GeomObject_Annotation = 8,
};

enum ObjectDatabaseState_Type : int32_t
{
    ObjectDatabaseState_New = 1,
    ObjectDatabaseState_InDatabase = 2,
    ObjectDatabaseState_Removed = 3,
};

enum DisplayMode_Type : int32_t
{
    DisplayMode_Normal = 0,
    // Drawn only in the one-colour wireframe pass (objects a transform command is previewing).
    DisplayMode_Wireframe = 1,
};

// How a transform treats objects that show their points; 1 moves only their selected edit points.
using TransformMode_t = int32_t;

// The flag word of a document object.
namespace ObjectFlags
{
constexpr uint16_t Selected = 0x0001;
constexpr uint16_t EdgeHighlight = 0x0002;
constexpr uint16_t SelectionTransition = 0x0004;
// Keeps the selection through ClearSelection and cannot be picked.
constexpr uint16_t SelectionLock = 0x0008;
constexpr uint16_t NotHitTestable = 0x0010;
constexpr uint16_t Hidden = 0x0020;
constexpr uint16_t HiddenAtSelectionSave = 0x0040;
constexpr uint16_t Locked = 0x0080;
constexpr uint16_t LockedAtSelectionSave = 0x0100;
constexpr uint16_t ShowPoints = 0x0200;
constexpr uint16_t UpdateWithHistory = 0x0400;
// Name, style or other user properties differ from what was last reported.
constexpr uint16_t PropertiesChanged = 0x0800;
constexpr uint16_t Initial = PropertiesChanged;
} // namespace ObjectFlags

constexpr uint32_t c_NoStyle = 0xFFFFFFFF;

// A point of a curve or a control point of a surface that the user can pick and drag.
struct EditPoint
{
    static constexpr uint8_t Selected = 0x01;
    static constexpr uint8_t SelectionTransition = 0x02;

    BasePoint3D<double> point;
    uint8_t flags = 0;
};

// How an object was last selected: 0 not by a pick, 1 by a click, 2 by a window.
struct SelectionInfo
{
    bool selected = false;
    int32_t pickKind = 0;
    BasePoint3D<double> pickRayOrigin;
    BasePoint3D<double> pickRayDirection;
    uint32_t selectionOrder = 0;
};

// A copy of an object's selection, of its sub-objects' in sub-object order, and of its edit points'
// selected bits (empty when the object did not show its points).
struct SavedSelection
{
    SelectionInfo own;
    std::vector<SelectionInfo> subObjects;
    std::vector<bool> editPoints;

    // Deselects the entries picked since the running command started; edit points stay.
    void DeselectPostPicked();
};

// The user properties that pass from one object to another: the show-points flag and the object's
// versioned state (name, style, hidden and locked flags, source id) as an object-stream blob.
struct GeomObjectProperties
{
    bool showPoints = false;
    std::vector<unsigned char> state;
};

// The serialized factory that built an object and, parsed on first need, the ids of its input objects.
struct HistoryInfo
{
    std::wstring text;
    bool inputsParsed = false;
    std::set<QUuid> inputIds;
};

// Receives the points that bound an object; a false answer asks the producer to stop.
class IBoundingPointCallback
{
public:
    virtual ~IBoundingPointCallback() = default;
    virtual bool AddPoints(const BasePoint3D<double>* points, uint64_t count);
    virtual bool AddPolyline(const BasePoint3D<double>* points, uint64_t count);
    // Each vertex position in turn, widened to doubles; stops at the first false answer.
    bool AddMesh(const DisplayMeshVertices& mesh);
};
