#pragma once

#include "kernel/KernelAttributeClasses.h"

#include <QUuid>

#include <cstdint>
#include <vector>

class GeomObjectBase;
class IwBrep;
class IwCurve;
class IwEdge;
class IwFace;

// Setting, reading and removing the system's attributes on kernel objects.
// Functions that take a possibly null object say so; the others need one.

// Back pointer (null object accepted). A null document object removes the attribute.
void SetQorPointer(IwAObject* object, GeomObjectBase* documentObject);
GeomObjectBase* GetQorPointer(const IwAObject* object);

// The curve that represents an edge in 3D: the edge's own curve when the edge
// owns it, else the curve of its 10002 attribute, else null (null edge accepted).
IwCurve* GetTrimmedCurveOfEdge(const IwEdge* edge);
void SetTrimmedCurveOfEdge(IwEdge* edge, IwCurve* curve);

// Ancestors: after a modelling operation each resulting element still names the element it came from.
void InitializeAncestorAttribute(IwAObject* object);
void InitializeAncestorSurfaces(IwBrep* brep);
void InitializeAncestorFaces(IwBrep* brep);
void InitializeAncestorEdges(IwBrep* brep);
void InitializeAncestorCurves(IwBrep* brep);
IwAObject* GetAncestorAttribute(const IwAObject* object);
void RemoveAncestorAttribute(IwAObject* object);

// Shared edges: every edge made from one edge carries one attribute listing them.
void InitializeSharedEdgeAttributes(IwBrep* brep);
void RemoveSharedEdgeAttributes(IwBrep* brep);
IwTArray<IwEdge*>* GetSharedEdgeAttribute(const IwEdge* edge);

// Document id.
void SetUUID(IwAObject* object, const QUuid& id);
bool GetUUID(const IwAObject* object, QUuid& id);
void RemoveUUID(IwAObject* object);

// Flag bits (FlagsAttribute::Selected, Hidden, Locked).
void SetFlag(IwAObject* object, std::uint32_t bits, bool on);
// True when any of the bits is set.
bool GetFlag(const IwAObject* object, std::uint32_t bits);
void RemoveFlags(IwAObject* object);

// Stored object state (null object accepted). SetObjectState takes the bytes
// over, leaving the caller's vector empty.
void SetObjectState(IwAObject* object, std::vector<std::uint8_t>& bytes, bool topLevel);
// Points `bytes` at the stored bytes (no copy); topLevel may be null.
bool GetObjectState(const IwAObject* object, const std::vector<std::uint8_t>*& bytes, bool* topLevel);
void SetObjectStateFromTopLevelObjectFlag(IwAObject* object, bool topLevel);
// `to` shares `from`'s state record afterwards (or has none when `from` has none).
void CopyObjectState(const IwAObject* from, IwAObject* to);
void RemoveObjectState(IwAObject* object);
void RemoveObjectState(const IwTArray<IwCurve*>& curves);

// A face's reversed orientation (null face accepted by the setter).
void SetReversedFlag(IwFace* face, bool reversed);
bool GetReversedFlag(const IwFace* face, bool& reversed);
void RemoveReversedFlag(IwFace* face);
void RemoveReversedFlags(IwBrep* brep);

// Removal by id (null object or B-rep accepted).
void RemoveAttribute(IwAObject* object, std::uint64_t id);
void RemoveAttributeFromFaces(IwBrep* brep, std::uint64_t id);
void RemoveAttributeFromSurfaces(IwBrep* brep, std::uint64_t id);
void RemoveAttributeFromEdges(IwBrep* brep, std::uint64_t id);
void RemoveAttributeFromCurves(IwBrep* brep, std::uint64_t id);
void RemoveAllAttributes(IwAObject* object);
void RemoveAllAttributesExceptColor(IwAObject* object);
