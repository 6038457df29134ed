#pragma once

// Where document objects meet, as new objects for a factory: points where a curve meets a curve, a face or
// a B-rep, and curves, joined into chains, where faces and B-reps meet.  The intersect and project
// commands share them.  Every result is appended to `created` and related to its sources so that it can take
// their style.  Main thread, or the command processor's calculation thread.

#include "commands/GeometryFactory.h"

#include <vector>

class BRep;
class Curve;
class Face;
class IwBSplineCurve;
class IwCurve;

// A point object at each place where the curve meets the other object (a curve, a face or a B-rep), placed
// on `curve` in order along it (a place found twice, as at a joint of segments, gives one point), related to (source, other); with historyFlag the points rebuild from their history.
// Nothing when the two are the same object.
void IntersectCurve(const Curve* curve, GeomObjectBase* other, GeomObjectBase* source, GeometryFactoryBase& factory,
                    GeometryFactoryBase::ObjectVector& created, bool historyFlag);

// The curves where the B-reps meet, at the smaller of their size-relative tolerances; related to the
// sources, or to (a, b) without them.  Nothing when a is b.
void IntersectBRepBRep(BRep* a, BRep* b, GeometryFactoryBase& factory, GeometryFactoryBase::ObjectVector& created,
                       const std::vector<GeomObjectBase*>* sources = nullptr);
// Nothing for two faces of one B-rep.
void IntersectFaceFace(Face* a, Face* b, GeometryFactoryBase& factory, GeometryFactoryBase::ObjectVector& created);
// The face with each face of the B-rep in turn; nothing when the face is one of the B-rep's.
void IntersectBRepFace(BRep* brep, Face* face, GeometryFactoryBase& factory,
                       GeometryFactoryBase::ObjectVector& created);

// The kernel curves of B-spline kind (lines among them), taken over; the others are freed.
std::vector<IwBSplineCurve*> KeepBSplineCurves(std::vector<IwCurve*>& curves);

// The kernel's intersection curves (taken over and freed) joined into chains of touching curves, one new
// curve per chain, with the knots removable within the tolerance removed.
void ProcessIntersectResultCurves(std::vector<IwBSplineCurve*>& curves, double tolerance,
                                  const std::vector<GeomObjectBase*>& sources, GeometryFactoryBase& factory,
                                  GeometryFactoryBase::ObjectVector& created);
