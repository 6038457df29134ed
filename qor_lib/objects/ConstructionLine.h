#pragma once

// A line through two points that the point picker uses as a snapping guide; it can be temporary and can
// carry a division snap.

#include "objects/GeomObjectBase.h"
#include "runtime/Line.h"

class ConstructionLine : public GeomObjectBase
{
    QOR_SCRIPTABLE_CLASS(ConstructionLine)
public:
    ConstructionLine(const BaseLine3D<double>& line, bool isTemporary, const QUuid& id);

    const BaseLine3D<double>& GetLine() const { return m_Line; }
    bool IsTemporary() const { return m_IsTemporary; }
    bool HasDivisionSnap() const { return m_HasDivisionSnap; }
    double GetDivisionSnap() const { return m_DivisionSnap; }
    // Set by the point picker when a division snap is asked for on the active construction line.
    void SetDivisionSnap(bool on, double divisions);

    // Replaces both points; unless quiet the document revision rises, in the document or not.
    void Edit(const BasePoint3D<double>& start, const BasePoint3D<double>& end, bool quiet);

    // A copy with a fresh id and the same temporary flag; no division snap, no user properties.
    void Clone(CRefPtr<GeomObjectBase>& result) const override;
    using GeomObjectBase::Transform;
    // Both points multiplied by m and divided by w, into a new line like a clone; m2 is not used.  The
    // base's Transform leaves construction lines where they are.
    virtual void Transform(const BaseMatrix<double>& m, const BaseMatrix<double>& m2,
                           CRefPtr<GeomObjectBase>& result) const;

    QorVariant get_isTemporary();
    void put_isTemporary(QorVariant& value);

private:
    BaseLine3D<double> m_Line;
    bool m_IsTemporary;
    bool m_HasDivisionSnap = false;
    double m_DivisionSnap = 0;
};

ConstructionLine* CreateConstructionLine(const BaseLine3D<double>& line, bool isTemporary,
                                         const QUuid& id = QUuid());

ConstructionLine* CastToConstructionLine(GeomObjectBase* object);
const ConstructionLine* CastToConstructionLine(const GeomObjectBase* object);
