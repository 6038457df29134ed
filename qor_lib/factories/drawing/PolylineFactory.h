#pragma once

// "polyline": straight segments through the points the script appends, the last one following the mouse.
// While picking, every finished segment is shown as a line of its own that object snaps find, and only the
// segment to the moving point is a throw-away, unpickable rubber band; moving the last point replaces only
// that.  The preview lines belong to the factory: reset, cancel and the factory's end take them out of the
// document, and commit replaces them by one polyline curve through the framework's commit.  Main thread
// only: the preview changes the document directly.

#include "commands/GeometryFactory.h"

#include <vector>

class Curve;

class PolylineFactory : public GeometryFactoryBase
{
public:
    ~PolylineFactory() override;

    static const wchar_t* GetFactoryName() { return L"polyline"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void Update() override;
    void Commit() override;
    void Reset() override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // The points of the inputs up to the first one that is no point, consecutive duplicates dropped;
    // lastIsDuplicate tells whether the last input was dropped as one.
    void GetPoints(std::vector<BasePoint3D<double>>& points, bool* lastIsDuplicate) const;

    Curve* GetRubberBand() const { return m_RubberBand.Get(); }
    const std::vector<CRefPtr<Curve>>& GetFixedCurves() const { return m_FixedCurves; }

private:
    // Brings m_Points up to date by reading only the inputs changed since the last read; returns the index
    // of the first point whose value differs from the last read.
    size_t ReadChangedPoints();
    void EraseOldObject();
    void EraseFixedCurves();
    void UpdateFixedCurves(size_t fixedCount, size_t firstChangedPoint);

    CRefPtr<Curve> m_RubberBand;
    std::vector<CRefPtr<Curve>> m_FixedCurves;

    // The preview's reading of the inputs, so that a drag reads only the input that moved: the points so
    // far, and for every input read, the input itself (held, so that its address names it) and the number of
    // points before it.  The read stops at the first input that is no finite point.
    std::vector<BasePoint3D<double>> m_Points;
    std::vector<CRefPtr<GeometryFactoryInputBase>> m_ReadInputs;
    std::vector<size_t> m_PointsBefore;
    bool m_bReadStopped = false;
};
