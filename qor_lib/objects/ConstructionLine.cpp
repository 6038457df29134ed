#include "objects/ConstructionLine.h"

#include "objects/ObjectServices.h"

QOR_SCRIPTABLE_MEMBERS(ConstructionLine, GeomObjectBase)
{
    table.Property(L"isTemporary", &ConstructionLine::get_isTemporary, &ConstructionLine::put_isTemporary);
}

ConstructionLine::ConstructionLine(const BaseLine3D<double>& line, bool isTemporary, const QUuid& id)
    : GeomObjectBase(GeomObject_ConstructionLine, id), m_Line(line), m_IsTemporary(isTemporary)
{
}

void ConstructionLine::SetDivisionSnap(bool on, double divisions)
{
    m_HasDivisionSnap = on;
    m_DivisionSnap = divisions;
}

void ConstructionLine::Edit(const BasePoint3D<double>& start, const BasePoint3D<double>& end, bool quiet)
{
    m_Line = {start, end};
    if (!quiet)
        ObjectService::IncrementRevision();
}

void ConstructionLine::Clone(CRefPtr<GeomObjectBase>& result) const
{
    result = CreateConstructionLine(m_Line, m_IsTemporary);
}

void ConstructionLine::Transform(const BaseMatrix<double>& m, const BaseMatrix<double>&,
                                 CRefPtr<GeomObjectBase>& result) const
{
    const BaseLine3D<double> moved{m.Transform(m_Line.start).Dehomogenize(),
                                   m.Transform(m_Line.end).Dehomogenize()};
    result = CreateConstructionLine(moved, m_IsTemporary);
}

QorVariant ConstructionLine::get_isTemporary()
{
    return QorVariant(m_IsTemporary);
}

void ConstructionLine::put_isTemporary(QorVariant& value)
{
    m_IsTemporary = value.ToBool();
}

ConstructionLine* CreateConstructionLine(const BaseLine3D<double>& line, bool isTemporary, const QUuid& id)
{
    return new ConstructionLine(line, isTemporary, id);
}

ConstructionLine* CastToConstructionLine(GeomObjectBase* object)
{
    return object && object->GetType() == GeomObject_ConstructionLine ? static_cast<ConstructionLine*>(object)
                                                                      : nullptr;
}

const ConstructionLine* CastToConstructionLine(const GeomObjectBase* object)
{
    return CastToConstructionLine(const_cast<GeomObjectBase*>(object));
}
