#pragma once

// Document objects written into the object table of an open 3DM archive, each with the system's
// attributes (id, name, style as layer, hidden or locked) and user data (flags, history, object state).
// B-reps become one 3DM B-rep per body and cavity, curves NURBS curves or polycurves of them, point
// objects points. Construction lines, meshes and annotations have no writer here. A conversion failure
// drops only what depends on it; every function answers whether the archive took what was written.

#include "runtime/Point.h"

#include <cstdint>
#include <vector>

class BRep;
class Curve;
class GeomObjectBase;
class IwBSplineCurve;
class ON_3dmObjectAttributes;
class ON_BinaryArchive;
class ON_NurbsCurve;
class ON_Object;
class PointObject;

// Maps a document style index to the layer index written; an index outside the map stays.
using ONStyleMap = std::vector<uint32_t>;

// The common tail of every writer; `object` may be null (the cavity pieces of a B-rep). With fullSave
// the attributes the object had in the last opened file come first.
bool WriteONObject(const GeomObjectBase* object, ON_Object& onObject, ON_3dmObjectAttributes& attributes,
                   bool fullSave, bool hidden, bool locked, bool selected, const ONStyleMap* styleMap,
                   ON_BinaryArchive& archive);

bool WriteBRep(ON_BinaryArchive& archive, const BRep* brep, bool fullSave, bool keepHidden, bool keepSelection,
               const ONStyleMap* styleMap);
// A curve without segments, or one of whose segments does not convert, writes nothing (true).
bool WriteCurve(ON_BinaryArchive& archive, const Curve* curve, bool fullSave, bool hidden, bool locked,
                bool selected, const ONStyleMap* styleMap);
bool WritePointObject(ON_BinaryArchive& archive, const PointObject* point, bool fullSave, bool hidden, bool locked,
                      bool selected, const ONStyleMap* styleMap);

// One document object by kind (B-rep, curve, point object; other kinds write nothing). keepHidden and
// keepSelection say whether its hidden and selected states (and its faces' and edges') are carried.
bool WriteObject(ON_BinaryArchive& archive, const GeomObjectBase* object, bool keepHidden, bool keepSelection,
                 const ONStyleMap* styleMap);

// The kernel curve's clamped NURBS form (the caller owns it), or null for a null or empty curve.
ON_NurbsCurve* CreateOpenNURBSSplineFromIw(const IwBSplineCurve* curve);

// The unit tangent at t from below or above, by the 3DM library's evaluation; the zero vector when the
// curve does not convert or evaluate.
BasePoint3D<double> ONEvaluateTangent(const IwBSplineCurve* curve, double t, bool fromBelow);
