#pragma once

// The bounding box script object, wrapping one world box.  An empty box has no extents: reading any
// of them fails.  The object never reorders minimum and maximum.  Readers of boxes accept any script
// object with min and max points.

#include "runtime/BoundingBox.h"
#include "script/Scriptable.h"

#include <cstddef>

class MethodArgs;
class QorVariant;

class QorBoundingBox : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(QorBoundingBox)
public:
    QorBoundingBox() = default;
    explicit QorBoundingBox(const BoundingBox& box) : m_Box(box) {}

    const BoundingBox& GetBox() const { return m_Box; }

    QorVariant get_min();
    void put_min(QorVariant& value);
    QorVariant get_max();
    void put_max(QorVariant& value);
    QorVariant get_center();
    QorVariant get_xLength();
    QorVariant get_yLength();
    QorVariant get_zLength();
    QorVariant get_diagonalLength();

    QorVariant set(MethodArgs& args);
    QorVariant addPoint(MethodArgs& args);
    QorVariant addObject(MethodArgs& args);
    QorVariant addBoundingBox(MethodArgs& args);
    QorVariant clear(MethodArgs& args);

private:
    void PutExtreme(BasePoint3D<double>& extreme, QorVariant& value);
    void Unite(const BoundingBox& box);

    BoundingBox m_Box;
};

// A new box object (count 0) holding a copy of the box, empty or not.
QorBoundingBox* CreateBoundingBox(const BoundingBox& box);

// Reads a box from a box object (empty or not) or from any object with min and max points (a valid
// box with these extremes, not reordered).
bool BoundingBoxFromInterface(BoundingBox& box, QorScriptable* object);
bool BoundingBoxFromInterface(BoundingBox& box, const QorVariant& value);
bool GetBoundingBoxArg(const MethodArgs& args, size_t index, BoundingBox& box);

// The box of a document object, which lies above the script bridge: the document objects install
// the reader.  It answers false when the object is no geometry object; otherwise it fills the box
// (left empty when the object has none): the object's world box, or with `accurate` its tight box
// measured in the world frame.  Until it is installed no script object counts as a geometry object.
using GeometryObjectBoxReader = bool (*)(QorScriptable* object, bool accurate, BoundingBox& box);
void SetGeometryObjectBoxReader(GeometryObjectBoxReader reader);
