#pragma once

// The global construction plane with its two switches, and each viewport's own plane derived from them: the
// 3D viewport works on the global plane; the Top, Front and Right viewports follow it (their cameras turn
// with it), work on the world planes, or draw on it while keeping their world orientation.  Main thread
// only.

#include "runtime/ParamPlane.h"

class Viewport;

const BaseParamPlane<double>& GetGlobalCPlane();
bool GetApplyGlobalCPlaneToAllViews();
bool GetCPlaneOrientOrthoViews();
bool IsWorldCPlane();
// Picked points and coordinates are shown relative to the global plane.
bool ShouldDisplayPointsInCPlaneCoordinates();

// The plane the viewport's camera follows: the global plane for the 3D viewport, or for every viewport when
// both switches are on; else the world plane.
BaseParamPlane<double> GetGlobalCPlaneForViewport(const Viewport* viewport);
// Derives the viewport's own plane, and an ortho viewport's orientation, from the globals.
void SetViewportCPlane(Viewport* viewport);

// A frame from outside (a script, a file, a picker) as a construction plane: its values finite, X and Y
// long enough and not parallel.  The result is orthonormal and right-handed, with X along the given X and
// Y in the plane of the given X and Y; a frame that already is so is kept bit for bit.  False when it is
// unusable.
bool MakeConstructionPlane(const BaseParamPlane<double>& frame, BaseParamPlane<double>& plane);

// Sets the global plane and both switches and re-derives every viewport's plane.  A frame that
// MakeConstructionPlane refuses changes nothing and gives false.
bool SetCPlane(const BaseParamPlane<double>& plane, bool applyToAll, bool orientOrthoViews);
// Back to the world plane, applied to all views and orienting them; nothing when already on it.
void ResetCPlane();
