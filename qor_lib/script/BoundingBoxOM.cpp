#include "script/BoundingBoxOM.h"

#include "script/MethodArgs.h"
#include "script/PointOM.h"
#include "script/Variant.h"

namespace
{

GeometryObjectBoxReader s_GeometryObjectBoxReader = nullptr;

BoundingBox BoxWithExtremes(const BasePoint3D<double>& min, const BasePoint3D<double>& max)
{
    BoundingBox box;
    box.min = min;
    box.max = max;
    box.valid = true;
    box.UpdateBoxPoints();
    return box;
}

} // namespace

void SetGeometryObjectBoxReader(GeometryObjectBoxReader reader)
{
    s_GeometryObjectBoxReader = reader;
}

QOR_SCRIPTABLE_MEMBERS(QorBoundingBox, QorScriptableBase)
{
    using B = QorBoundingBox;
    table.Property(L"min", &B::get_min, &B::put_min);
    table.Property(L"max", &B::get_max, &B::put_max);
    table.Getter(L"center", &B::get_center);
    table.Getter(L"xLength", &B::get_xLength);
    table.Getter(L"yLength", &B::get_yLength);
    table.Getter(L"zLength", &B::get_zLength);
    table.Getter(L"diagonalLength", &B::get_diagonalLength);
    table.Method(L"set", &B::set);
    table.Method(L"addPoint", &B::addPoint);
    table.Method(L"addObject", &B::addObject);
    table.Method(L"addBoundingBox", &B::addBoundingBox);
    table.Method(L"clear", &B::clear);
}

QorVariant QorBoundingBox::get_min()
{
    return m_Box.valid ? QorVariant(CreatePoint(m_Box.min)) : ThrowOperationFailed();
}

QorVariant QorBoundingBox::get_max()
{
    return m_Box.valid ? QorVariant(CreatePoint(m_Box.max)) : ThrowOperationFailed();
}

void QorBoundingBox::PutExtreme(BasePoint3D<double>& extreme, QorVariant& value)
{
    BasePoint3D<double> point;
    if (!PointFromInterface(point, value))
    {
        value = ThrowInvalidArgument();
        return;
    }
    if (m_Box.valid)
        extreme = point;
    else
        m_Box.min = m_Box.max = point;
    m_Box.valid = true;
    m_Box.UpdateBoxPoints();
}

void QorBoundingBox::put_min(QorVariant& value)
{
    PutExtreme(m_Box.min, value);
}

void QorBoundingBox::put_max(QorVariant& value)
{
    PutExtreme(m_Box.max, value);
}

QorVariant QorBoundingBox::get_center()
{
    return m_Box.valid ? QorVariant(CreatePoint((m_Box.min + m_Box.max) * 0.5)) : ThrowOperationFailed();
}

QorVariant QorBoundingBox::get_xLength()
{
    return m_Box.valid ? QorVariant(m_Box.max.x - m_Box.min.x) : ThrowOperationFailed();
}

QorVariant QorBoundingBox::get_yLength()
{
    return m_Box.valid ? QorVariant(m_Box.max.y - m_Box.min.y) : ThrowOperationFailed();
}

QorVariant QorBoundingBox::get_zLength()
{
    return m_Box.valid ? QorVariant(m_Box.max.z - m_Box.min.z) : ThrowOperationFailed();
}

QorVariant QorBoundingBox::get_diagonalLength()
{
    return m_Box.valid ? QorVariant(m_Box.DiagonalLength()) : ThrowOperationFailed();
}

QorVariant QorBoundingBox::set(MethodArgs& args)
{
    double extremes[6] = {};
    for (size_t i = 0; i < 6; ++i)
    {
        if (!args.GetArg(i, extremes[i]))
            return ThrowRequiredArgMissing(i, extremes[i]);
    }
    m_Box = BoxWithExtremes({extremes[0], extremes[1], extremes[2]}, {extremes[3], extremes[4], extremes[5]});
    return QorVariant();
}

void QorBoundingBox::Unite(const BoundingBox& box)
{
    if (!box.valid)
        return;
    m_Box.Union(box);
    m_Box.UpdateBoxPoints();
}

QorVariant QorBoundingBox::addPoint(MethodArgs& args)
{
    BasePoint3D<double> point;
    if (!GetPointArg(args, 0, point))
        return ThrowInvalidArgument(0);
    m_Box.Union(&point, 1);
    m_Box.UpdateBoxPoints();
    return QorVariant();
}

QorVariant QorBoundingBox::addObject(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    BoundingBox box;
    bool accurate = false;
    args.GetArg(1, accurate);
    if (!args.GetArg(0, object) || !s_GeometryObjectBoxReader ||
        !s_GeometryObjectBoxReader(object, accurate, box))
        return ThrowRequiredArgMissingMsg(0, L"geomobject");
    Unite(box);
    return QorVariant();
}

QorVariant QorBoundingBox::addBoundingBox(MethodArgs& args)
{
    BoundingBox box;
    if (!GetBoundingBoxArg(args, 0, box))
        return ThrowInvalidArgument(0);
    Unite(box);
    return QorVariant();
}

QorVariant QorBoundingBox::clear(MethodArgs&)
{
    m_Box.valid = false;
    return QorVariant();
}

QorBoundingBox* CreateBoundingBox(const BoundingBox& box)
{
    return new QorBoundingBox(box);
}

bool BoundingBoxFromInterface(BoundingBox& box, QorScriptable* object)
{
    if (!object)
        return false;
    if (auto* native = dynamic_cast<QorBoundingBox*>(object))
    {
        box = native->GetBox();
        return true;
    }
    QorVariant min;
    QorVariant max;
    BasePoint3D<double> minPoint;
    BasePoint3D<double> maxPoint;
    if (!object->GetProperty(L"min", min) || !object->GetProperty(L"max", max) ||
        !PointFromInterface(minPoint, min) || !PointFromInterface(maxPoint, max))
        return false;
    box = BoxWithExtremes(minPoint, maxPoint);
    return true;
}

bool BoundingBoxFromInterface(BoundingBox& box, const QorVariant& value)
{
    return BoundingBoxFromInterface(box, value.ToObject());
}

bool GetBoundingBoxArg(const MethodArgs& args, size_t index, BoundingBox& box)
{
    QorScriptable* object = nullptr;
    return args.GetArg(index, object) && BoundingBoxFromInterface(box, object);
}
