#pragma once

// The part of the point picker's object-snap search that works on single objects and fixed point lists:
// the closest-candidate search over the snap candidate records, the end, mid, centre and quadrant
// gatherers of curves, faces and annotations, and the hit test of a list of snap points.  The point
// picker derives from it and supplies the degenerate-snap test.  Main thread only, during a point pick.
//
// One object-snap search shares the best squared distance and the result list over all its calls (the
// caller starts the distance at the largest finite double), so the list always holds the candidates of
// every object and kind that tie for the nearest screen distance found so far.  There is no radius test
// here: the search drops the candidates beyond the snap radius.
//
// The snap-visibility mask of the hit-test map holds one byte per snap point (0: hidden), and the
// gatherers read it from a running position in a fixed order per object that the map lays out the same
// way: a curve's end, mid and centre lists, then the quadrant points of each hit-testable segment; a face's
// centre list; an annotation's end points.  The position advances by the length of every list, whether
// or not its kind is switched on; an object that gives no snaps at all (hidden, not hit-testable, locked
// without snapping to locked objects) takes no bytes.

#include "picking/SnapCandidates.h"
#include "runtime/Line.h"
#include "views/View.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class Face;
class Viewport;

class SnapCandidateSearch
{
public:
    virtual ~SnapCandidateSearch() = default;

    // True when a candidate at the point must be rejected (for example the base point itself).
    virtual bool IsDegenerateSnap(const BasePoint3D<double>& point) const = 0;

    // Appends the records nearest to the mouse (pixels) on the screen to the snaps, or replaces the snaps
    // by them when they are clearly nearer than best; true when it appended any.  Records whose mask byte
    // is 0, degenerate ones, ones behind a perspective eye, off-screen ones (unless allowed) and ones not
    // at mustEqual or not on the infinite line mustLieOn are skipped.  chosen receives the indices of the
    // records kept.
    template <typename Record>
    bool FindClosestSnaps(const View& view, const BasePoint2D<double>& mouse, GeomObjectBase* object,
                          GeomObjectBase* otherObject, ObjectSnap_Type type, const Record* records, size_t count,
                          double& best, std::vector<OsnapPoint>& snaps, const BasePoint3D<double>* mustEqual,
                          const BaseLine3D<double>* mustLieOn, std::vector<size_t>* chosen, bool allowOffScreen,
                          const uint8_t* mask) const;

    // The end, mid, centre (and quadrant) snaps of the kinds switched on, mask bytes read from
    // maskPosition on, which they advance.
    void CalculateCurvePointOsnaps(const Curve* curve, bool end, bool mid, bool cen, bool quad,
                                   const Viewport* viewport, const BasePoint2D<double>& mouse, double& best,
                                   std::vector<OsnapPoint>& snaps, const BasePoint3D<double>* mustEqual,
                                   const BaseLine3D<double>* mustLieOn, size_t& maskPosition,
                                   const std::vector<uint8_t>* mask) const;
    void CalculateFacePointOsnaps(const Face* face, bool cen, const Viewport* viewport,
                                  const BasePoint2D<double>& mouse, double& best, std::vector<OsnapPoint>& snaps,
                                  const BasePoint3D<double>* mustEqual, const BaseLine3D<double>* mustLieOn,
                                  size_t& maskPosition, const std::vector<uint8_t>* mask) const;
    void CalculateAnnotationPointOsnaps(GeomObjectBase* annotation, bool end, const Viewport* viewport,
                                        const BasePoint2D<double>& mouse, double& best,
                                        std::vector<OsnapPoint>& snaps, const BasePoint3D<double>* mustEqual,
                                        const BaseLine3D<double>* mustLieOn, size_t& maskPosition,
                                        const std::vector<uint8_t>* mask) const;

    // The index of the point nearest to the pixel (x, y) on the screen (the first of equally near ones)
    // when it lies within the object-snap radius; −1 otherwise, without a viewport or without points.
    // Points behind a perspective eye and off-screen points are passed over.
    int HitTestSnapPoints(const Viewport* viewport, int x, int y, const BasePoint3D<double>* points,
                          size_t count) const;

private:
    // Runs the search over one list of the object's snap candidates with the mask bytes at the position,
    // then moves the position past the list.
    template <typename Record>
    void GatherList(const View& view, const BasePoint2D<double>& mouse, bool wanted, ObjectSnap_Type type,
                    const std::vector<Record>& records, double& best, std::vector<OsnapPoint>& snaps,
                    const BasePoint3D<double>* mustEqual, const BaseLine3D<double>* mustLieOn, size_t& maskPosition,
                    const std::vector<uint8_t>* mask) const;
};

// Hidden objects never offer snaps, nor objects kept out of hit tests, nor locked ones unless the user
// snaps to locked objects.
bool OffersSnaps(const GeomObjectBase& object);

// Where a point lands on the view's screen; false behind a perspective eye (the camera-plane value 0 or
// less) or, unless allowed, off the screen (x or y below 0 or beyond the width or height less one).
inline bool ProjectSnapCandidate(const View& view, const BasePoint3D<double>& point, bool allowOffScreen,
                                 BasePoint2D<double>& screen)
{
    if (view.Perspective && !(view.EyePlanes[0].Value(point) > 0))
        return false;
    view.ProjectPointsToScreen(1, &point, &screen);
    return allowOffScreen || (screen.x >= 0 && screen.y >= 0 && screen.x <= view.ScreenWidth - 1 &&
                              screen.y <= view.ScreenHeight - 1);
}

template <typename Record>
bool SnapCandidateSearch::FindClosestSnaps(const View& view, const BasePoint2D<double>& mouse, GeomObjectBase* object,
                                           GeomObjectBase* otherObject, ObjectSnap_Type type, const Record* records,
                                           size_t count, double& best, std::vector<OsnapPoint>& snaps,
                                           const BasePoint3D<double>* mustEqual,
                                           const BaseLine3D<double>* mustLieOn, std::vector<size_t>* chosen,
                                           bool allowOffScreen, const uint8_t* mask) const
{
    bool appended = false;
    for (size_t i = 0; i < count; ++i)
    {
        const BasePoint3D<double>& point = records[i].point;
        if ((mask && !mask[i]) || IsDegenerateSnap(point))
            continue;
        BasePoint2D<double> screen;
        if (!ProjectSnapCandidate(view, point, allowOffScreen, screen))
            continue;
        if (mustEqual && (point - *mustEqual).LengthSq() > c_ZeroLengthSq)
            continue;
        if (mustLieOn && !mustLieOn->IsPointOnLine(point, 1e-12))
            continue;
        const double d = (mouse - screen).LengthSq();
        if (std::abs(d - best) < 1e-4)
        {
            best = std::min(best, d);
        }
        else if (d < best)
        {
            // Clearly nearer: the candidates of every object and kind found before are dropped.
            snaps.clear();
            if (chosen)
                chosen->clear();
            best = d;
        }
        else
        {
            continue;
        }
        snaps.push_back(MakeOsnapPoint(d, object, otherObject, records[i], type));
        if (chosen)
            chosen->push_back(i);
        appended = true;
    }
    return appended;
}
