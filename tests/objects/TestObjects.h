#pragma once

// Small document objects with owners, for the rules that pass between an object and its owners: a B-rep
// with faces and edge curves, and an object with edit points.  They stand for the owner links only; the
// real B-rep and face classes are built on the same base.  Curves and segments are the real ones.

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/GeomObjectBase.h"
#include "objects/ObjectServices.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

class TestSubObject : public GeomObjectBase
{
public:
    TestSubObject(GeomObject_Type type, GeomObjectBase* owner) : GeomObjectBase(type, QUuid())
    {
        SetOwner(owner);
    }
};

// Owns its sub-objects; lists the first kind, then the second.
class TestOwner : public GeomObjectBase
{
public:
    TestOwner(GeomObject_Type type, GeomObject_Type firstKind, int firstCount, GeomObject_Type secondKind,
              int secondCount)
        : GeomObjectBase(type, QUuid())
    {
        for (int i = 0; i < firstCount; ++i)
            m_Subs.emplace_back(new TestSubObject(firstKind, this));
        for (int i = 0; i < secondCount; ++i)
            m_Subs.emplace_back(new TestSubObject(secondKind, this));
    }

    GeomObjectBase* GetFirstSubObject() const override
    {
        return m_Subs.empty() ? nullptr : m_Subs.front().Get();
    }
    GeomObjectBase* GetNextSubObject(GeomObjectBase* current) const override
    {
        auto it =
            std::find_if(m_Subs.begin(), m_Subs.end(), [current](auto& s) { return s.Get() == current; });
        return it == m_Subs.end() || ++it == m_Subs.end() ? nullptr : it->Get();
    }
    GeomObjectBase* Sub(size_t i) const { return m_Subs.at(i).Get(); }
    void Append(GeomObjectBase* sub) { m_Subs.emplace_back(sub); }

private:
    std::vector<CRefPtr<GeomObjectBase>> m_Subs;
};

// A B-rep with faces then edge curves.
inline TestOwner* MakeTestBRep(int faces = 2, int edges = 3)
{
    return new TestOwner(GeomObject_BRep, GeomObject_Face, faces, GeomObject_Curve, edges);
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
