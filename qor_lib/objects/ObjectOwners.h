#pragma once

// Owners and kinds of document objects.  The owner chain is at most segment, curve, B-rep: a face belongs
// to its B-rep, an edge curve to its B-rep, a segment to its curve.  Every function accepts null and then
// answers null or false.

#include "objects/ObjectTypes.h"

class GeomObjectBase;
class QorScriptable;

// A face's B-rep, an edge curve's B-rep, a segment's curve; else null (a standalone curve has none).
GeomObjectBase* GetParentObject(const GeomObjectBase* object);
// A face's B-rep, an edge curve's B-rep, or the B-rep of a segment's curve; else null.
GeomObjectBase* GetParentBRep(const GeomObjectBase* object);
// The outermost owner, the object itself when it has none; null for a segment without a curve.
GeomObjectBase* GetTopLevelParent(const GeomObjectBase* object);

bool IsEdgeCurve(const GeomObjectBase* object);
bool IsStandaloneCurve(const GeomObjectBase* object);
bool IsEdgeCurveSegment(const GeomObjectBase* object);
// A face with a B-rep, an edge curve, or a segment of an edge curve.
bool IsBRepSubObject(const GeomObjectBase* object);
// A face or curve without a B-rep, or an object of kinds 3, 5, 6, 7, 8; never a segment.
bool IsTopLevelObject(const GeomObjectBase* object);
bool IsSolidBRep(const GeomObjectBase* object);
bool IsOpenBRep(const GeomObjectBase* object);
bool IsSingleFaceBRep(const GeomObjectBase* object);
bool IsLaminaEdgeCurve(const GeomObjectBase* object);
bool IsSeamEdgeCurve(const GeomObjectBase* object);
// The first face of a B-rep; null for other kinds.
GeomObjectBase* GetBRepFace(const GeomObjectBase* object);
// True when the object or an owner up its chain has any of the flag bits.
bool ChainHasFlag(const GeomObjectBase* object, uint16_t bits);
// True when an owner up the chain (not the object itself) has any of the bits.
bool OwnerChainHasFlag(const GeomObjectBase* object, uint16_t bits);

// The document object behind a script object, else null.
GeomObjectBase* CastToGeomObjectBase(QorScriptable* object);
