#pragma once

// Points as script objects: QorPoint (3D), QorPoint2D and QorPointRef (a live view onto a point kept
// inside another script object), and the functions through which native code reads points from any
// script object with numeric x, y (and z) properties and hands points to scripts.

#include "runtime/Point.h"
#include "script/RefCounted.h"
#include "script/Scriptable.h"

#include <cstddef>
#include <string>

class MethodArgs;
class QorVariant;

// Base of the script objects that are a 3D point, with their common members x, y, z, set(x, y, z),
// add(point), scale(factor) and toString([decimals]).
class QorPoint3DObject : public QorScriptableBase
{
public:
    virtual BasePoint3D<double>& Point3D() = 0;

    QorVariant get_x();
    void put_x(QorVariant& value);
    QorVariant get_y();
    void put_y(QorVariant& value);
    QorVariant get_z();
    void put_z(QorVariant& value);
    QorVariant set(MethodArgs& args);
    QorVariant add(MethodArgs& args);
    QorVariant scale(MethodArgs& args);
    QorVariant toString(MethodArgs& args);

protected:
    template <class T> static void DeclarePoint3DMembers(ScriptMemberTable<T>& table)
    {
        table.Property(L"x", &T::get_x, &T::put_x);
        table.Property(L"y", &T::get_y, &T::put_y);
        table.Property(L"z", &T::get_z, &T::put_z);
        table.Method(L"set", &T::set);
        table.Method(L"add", &T::add);
        table.Method(L"scale", &T::scale);
        table.Method(L"toString", &T::toString);
    }
};

class QorPoint : public QorPoint3DObject
{
    QOR_SCRIPTABLE_CLASS(QorPoint)
public:
    explicit QorPoint(const BasePoint3D<double>& point) : m_Point(point) {}
    BasePoint3D<double>& Point3D() override { return m_Point; }

private:
    BasePoint3D<double> m_Point;
};

// Acts on a point that lives inside its owner, holding one reference on the owner so that the point
// stays valid.
class QorPointRef : public QorPoint3DObject
{
    QOR_SCRIPTABLE_CLASS(QorPointRef)
public:
    QorPointRef(BasePoint3D<double>* target, QorScriptable* owner) : m_Target(target), m_Owner(owner) {}
    BasePoint3D<double>& Point3D() override { return *m_Target; }

    // Re-targets the reference; the owner's count changes only when the owner does.
    void Initialize(BasePoint3D<double>* target, QorScriptable* owner);

private:
    BasePoint3D<double>* m_Target;
    CRefPtr<QorScriptable> m_Owner;
};

class QorPoint2D : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(QorPoint2D)
public:
    explicit QorPoint2D(const BasePoint2D<double>& point) : m_Point(point) {}
    BasePoint2D<double>& Point2D() { return m_Point; }

    QorVariant get_x();
    void put_x(QorVariant& value);
    QorVariant get_y();
    void put_y(QorVariant& value);
    QorVariant set(MethodArgs& args);
    QorVariant add(MethodArgs& args);
    QorVariant scale(MethodArgs& args);
    QorVariant toString(MethodArgs& args);

private:
    BasePoint2D<double> m_Point;
};

// New objects with a count of 0: their first holder takes the first reference.
QorPoint* CreatePoint(const BasePoint3D<double>& point);
QorPoint2D* CreatePoint2D(const BasePoint2D<double>& point);
QorPointRef* CreatePointRef(BasePoint3D<double>* target, QorScriptable* owner);

// Reads a point from a script object: the point classes directly, any other object through its x, y
// (and z) properties, none of which may be undefined.  False, the point unchanged, when it cannot.
bool PointFromInterface(BasePoint3D<double>& point, QorScriptable* object);
bool PointFromInterface(BasePoint3D<double>& point, const QorVariant& value);
bool PointFromInterface(BasePoint2D<double>& point, QorScriptable* object);
bool PointFromInterface(BasePoint2D<double>& point, const QorVariant& value);

// Method argument `index` read as a 3D point.
bool GetPointArg(const MethodArgs& args, size_t index, BasePoint3D<double>& point);

// Writes the point into an object that has x, y and z properties, in that order; false when one is
// missing (nothing written) or a write is refused (the earlier ones stay written).
bool SetPointObject(QorScriptable* object, const BasePoint3D<double>& point);

// The text of toString: each coordinate with FormatNumber and the decimals of argument 0 (default:
// the interface's).  Coordinates are joined by "," under a decimal point and by a blank under any
// other decimal separator, so that the text reads back as a point.
std::wstring PointToString(const BasePoint3D<double>& point, const MethodArgs& args);
