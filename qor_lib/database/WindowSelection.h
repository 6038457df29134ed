#pragma once

// Window and crossing selection: a rectangle dragged from empty space selects (or, with Ctrl, deselects)
// what lies wholly inside it (window) or what it touches (crossing).  While it is dragged, what it would
// select carries the pre-selection highlight.  The screen extents of objects are cached for the length of
// one drag.  Main thread only.

#include "database/SelectionItem.h"
#include "database/SelectionScreenTests.h"

#include <QPoint>

#include <list>

class Curve;
class Face;
class SelectionViewport;

enum WindowHitTestTarget_Type : int32_t
{
    // Only objects not yet selected are collected.
    WindowHitTestTarget_Select = 0,
    // Only selected ones.
    WindowHitTestTarget_Deselect = 1,
};

// From the "Selection" setting: "intersect" always crossing, "contained" always window, otherwise crossing
// when the drag went leftwards.
bool IsCrossingWindow(const QPoint& start, const QPoint& end);

// Collects, in this order, B-reps and their parts, standalone curves, point objects, annotations and edit
// points that the window selects for the target.  Object items have distance 0.
void WindowHitTest(SelectionViewport* viewport, const BasePoint2D<double>& min, const BasePoint2D<double>& max,
                   bool crossing, WindowHitTestTarget_Type target, WindowHitTestCache& cache,
                   std::list<SelectionItem>& items);

bool WindowHitTestCurve(Curve* curve, SelectionViewport* viewport, const BasePoint2D<double>& min,
                        const BasePoint2D<double>& max, bool crossing, WindowHitTestTarget_Type target,
                        LinearizeBuffers& buffers, WindowHitTestCache& cache);
// True when the face is not to be looked at for this window.
bool SkipFace(Face* face, SelectionViewport* viewport, const BasePoint2D<double>& min,
              const BasePoint2D<double>& max, WindowHitTestTarget_Type target, bool respectFaceSelection);

// The live callback of the rectangle drag; data is the drag's WindowHitTestCache.
void OnWindowSelectMouseMove(SelectionViewport* viewport, QPoint start, QPoint end, void* data);
// Selects or deselects what the finished rectangle collects; true when anything was collected.
bool CompleteWindowSelection(SelectionViewport* viewport, const QPoint& start, const QPoint& end,
                             WindowHitTestCache& cache);
// Runs the rectangle drag from start to the release; true when the selection changed.
bool DoWindowSelection(SelectionViewport* viewport, const QPoint& start);
