#pragma once

// Document objects for the rules that pass between an object and its owners: real B-reps with their faces
// and edge curves, real curves and segments, a bare sub-object and an object with edit points.

#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "objects/GeomObjectBase.h"
#include "objects/ObjectServices.h"
#include "objects/Primitives.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

// A one-face unit square (four open edge curves) and a unit box (six faces, twelve joined edge curves).
inline BRep* MakeTestSquare()
{
    return CreatePlane({}, 1, 1);
}
inline BRep* MakeTestBox()
{
    return CreateBox({}, 1, 1, 1);
}
inline Face* FaceOf(const BRep* brep, size_t index)
{
    return brep->GetFaces().at(index).Get();
}
inline Curve* EdgeOf(const BRep* brep, size_t index)
{
    return brep->GetEdgeCurves().at(index).Get();
}

// A standalone polyline curve of the given number of segments.
inline Curve* MakeTestCurve(int segments = 2)
{
    std::vector<BasePoint3D<double>> points;
    for (int i = 0; i <= segments; ++i)
        points.push_back({double(i), double(i % 2), 0});
    return CreatePolylineCurve(points.data(), points.size());
}

// A curve object that shows edit points.
class TestPointsObject : public GeomObjectBase
{
public:
    explicit TestPointsObject(size_t count) : GeomObjectBase(GeomObject_Curve, QUuid()), m_Points(count) {}
    bool HasEditPoints() const override { return !m_Points.empty(); }
    const std::vector<EditPoint>& GetEditPoints() const override { return m_Points; }
    std::vector<EditPoint>& Points() { return m_Points; }

protected:
    std::vector<EditPoint>* GetSelectableEditPoints() override { return &m_Points; }

private:
    std::vector<EditPoint> m_Points;
};

// Counts the notices objects send, and restores the installed services afterwards.
class ServiceCounter
{
public:
    explicit ServiceCounter(bool countRevisions = true) : m_Saved(GetObjectServices())
    {
        s_Current = this;
        ObjectServices& services = GetObjectServices();
        services.selectionChange = [] { ++s_Current->selectionChanges; };
        services.objectColorChanged = [](GeomObjectBase*) { ++s_Current->colorChanges; };
        services.objectHiddenChanged = [](GeomObjectBase*) { ++s_Current->hiddenChanges; };
        services.invalidateHitTestMap = [] { ++s_Current->hitTestInvalidations; };
        if (countRevisions)
            services.incrementRevision = [] { ++s_Current->revisions; };
    }
    ~ServiceCounter()
    {
        GetObjectServices() = m_Saved;
        s_Current = nullptr;
    }

    int selectionChanges = 0;
    int colorChanges = 0;
    int hiddenChanges = 0;
    int hitTestInvalidations = 0;
    int revisions = 0;

private:
    ObjectServices m_Saved;
    static inline ServiceCounter* s_Current = nullptr;
};

inline void EnsureTestCoreApplication()
{
    static int argc = 1;
    static char name[] = "test_objects";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}
