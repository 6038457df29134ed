/*
 * Implements the 3D and 2D script points and the conversion between script objects and native
 * points. The 3D members work on the reference returned by Point3D(), so the same code serves each
 * derived class, wherever its coordinates are kept. PointFromInterface reads native points
 * directly and other objects through their x, y and z properties, while SetPointObject writes
 * through those properties. Argument reading and text output are shared by both dimensions through
 * the helpers at the top.
 */
#include "script/PointOM.h"

#include "runtime/NumberText.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <array>

namespace
{

// A property of a script-side point; a value that is missing, undefined or a getter's error is no
// coordinate.
bool ReadCoordinate(QorScriptable& object, const wchar_t* name, double& coordinate)
{
    QorVariant value;
    if (!object.GetProperty(name, value) || value.IsUndefined() || value.IsException())
        return false;
    coordinate = value.ToDouble();
    return true;
}

// Reads arguments 0.. as numbers into the coordinates, each stored as soon as it is read.
template <size_t N> QorVariant SetCoordinates(const std::array<double*, N>& coordinates, MethodArgs& args)
{
    // A missing argument ends the loop with the earlier coordinates already changed: set(1, 2) on
    // a 3D point at (7, 8, 9) returns an error and leaves (1, 2, 9).
    for (size_t i = 0; i < N; ++i)
    {
        double value = 0;
        if (!args.GetArg(i, value))
            return ThrowRequiredArgMissing(i, value);
        *coordinates[i] = value;
    }
    return QorVariant();
}

// When this returns false, error holds the value the calling method has to return to the script,
// and factor must not be used.
bool ReadScaleFactor(MethodArgs& args, double& factor, QorVariant& error)
{
    if (args.GetArg(0, factor))
        return true;
    error = ThrowRequiredArgMissing(0, factor);
    return false;
}

int DecimalsArg(const MethodArgs& args)
{
    int decimals = -1;
    // The result is ignored because the argument is optional; -1 is preset for a call without it
    // and passed on to FormatNumber.
    args.GetArg(0, decimals);
    return decimals;
}

template <size_t N> std::wstring CoordinatesToString(const std::array<double, N>& coordinates, int decimals)
{
    // A comma between numbers would be ambiguous where it is also the decimal point: "1,5,2,5"
    // could be read several ways, "1,5 2,5" only one. With a point the text is "1.5,2.5".
    const wchar_t* separator = g_DecimalPoint == L'.' ? L"," : L" ";
    std::wstring text;
    for (size_t i = 0; i < N; ++i)
    {
        if (i)
            text += separator;
        text += FormatNumber(coordinates[i], decimals, nullptr);
    }
    return text;
}

} // namespace

QorVariant QorPoint3DObject::get_x()
{
    return Point3D().x;
}

void QorPoint3DObject::put_x(QorVariant& value)
{
    // Assigns through the reference, which changes the coordinate in place in whichever object
    // holds it.
    Point3D().x = value.ToDouble();
}

QorVariant QorPoint3DObject::get_y()
{
    return Point3D().y;
}

void QorPoint3DObject::put_y(QorVariant& value)
{
    Point3D().y = value.ToDouble();
}

QorVariant QorPoint3DObject::get_z()
{
    return Point3D().z;
}

void QorPoint3DObject::put_z(QorVariant& value)
{
    Point3D().z = value.ToDouble();
}

QorVariant QorPoint3DObject::set(MethodArgs& args)
{
    // Must stay a reference: SetCoordinates writes through pointers to its members, and with a
    // copy the point itself would not change.
    BasePoint3D<double>& point = Point3D();
    return SetCoordinates(std::array<double*, 3>{&point.x, &point.y, &point.z}, args);
}

QorVariant QorPoint3DObject::add(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    if (!args.GetArg(0, object))
        return ThrowRequiredArgMissing(0, object);
    // The operand is read into a copy first, so adding a point to itself works: (1, 2, 3) becomes
    // (2, 4, 6). An object that is no point changes nothing and raises no error; only a missing
    // argument does.
    BasePoint3D<double> other;
    if (PointFromInterface(other, object))
        Point3D() += other;
    return QorVariant();
}

QorVariant QorPoint3DObject::scale(MethodArgs& args)
{
    double factor = 0;
    QorVariant error;
    if (!ReadScaleFactor(args, factor, error))
        return error;
    Point3D() *= factor;
    return QorVariant();
}

QorVariant QorPoint3DObject::toString(MethodArgs& args)
{
    return PointToString(Point3D(), args);
}

QOR_SCRIPTABLE_MEMBERS(QorPoint, QorPoint3DObject)
{
    DeclarePoint3DMembers(table);
}

QOR_SCRIPTABLE_MEMBERS(QorPointRef, QorPoint3DObject)
{
    DeclarePoint3DMembers(table);
}

void QorPointRef::Initialize(BasePoint3D<double>* target, QorScriptable* owner)
{
    // Only the address is taken, so the target must stay valid for as long as the reference point
    // is used.
    m_Target = target;
    m_Owner = owner;
}

QOR_SCRIPTABLE_MEMBERS(QorPoint2D, QorScriptableBase)
{
    table.Property(L"x", &QorPoint2D::get_x, &QorPoint2D::put_x);
    table.Property(L"y", &QorPoint2D::get_y, &QorPoint2D::put_y);
    table.Method(L"set", &QorPoint2D::set);
    table.Method(L"add", &QorPoint2D::add);
    table.Method(L"scale", &QorPoint2D::scale);
    table.Method(L"toString", &QorPoint2D::toString);
}

QorVariant QorPoint2D::get_x()
{
    return m_Point.x;
}

void QorPoint2D::put_x(QorVariant& value)
{
    m_Point.x = value.ToDouble();
}

QorVariant QorPoint2D::get_y()
{
    return m_Point.y;
}

void QorPoint2D::put_y(QorVariant& value)
{
    m_Point.y = value.ToDouble();
}

QorVariant QorPoint2D::set(MethodArgs& args)
{
    return SetCoordinates(std::array<double*, 2>{&m_Point.x, &m_Point.y}, args);
}

QorVariant QorPoint2D::add(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    if (!args.GetArg(0, object))
        return ThrowRequiredArgMissing(0, object);
    // Anything with x and y will do, so adding the 3D point (10, 20, 30) to (1, 2) gives (11, 22)
    // and z is ignored. The reverse does nothing, since the 3D add requires a z.
    BasePoint2D<double> other;
    if (PointFromInterface(other, object))
        m_Point = m_Point + other;
    return QorVariant();
}

QorVariant QorPoint2D::scale(MethodArgs& args)
{
    double factor = 0;
    QorVariant error;
    if (!ReadScaleFactor(args, factor, error))
        return error;
    m_Point = m_Point * factor;
    return QorVariant();
}

QorVariant QorPoint2D::toString(MethodArgs& args)
{
    return CoordinatesToString(std::array<double, 2>{m_Point.x, m_Point.y}, DecimalsArg(args));
}

QorPoint* CreatePoint(const BasePoint3D<double>& point)
{
    return new QorPoint(point);
}

QorPoint2D* CreatePoint2D(const BasePoint2D<double>& point)
{
    return new QorPoint2D(point);
}

QorPointRef* CreatePointRef(BasePoint3D<double>* target, QorScriptable* owner)
{
    return new QorPointRef(target, owner);
}

// False leaves point untouched, whether object is null or lacks a usable coordinate.
bool PointFromInterface(BasePoint3D<double>& point, QorScriptable* object)
{
    if (!object)
        return false;
    // Matches every class derived from QorPoint3DObject, PickedPoint and QorPointRef included, and
    // spares them three property lookups.
    if (auto* native = dynamic_cast<QorPoint3DObject*>(object))
    {
        point = native->Point3D();
        return true;
    }
    // Read into a temporary, so that an object with x and y but no z does not leave point half
    // changed.
    BasePoint3D<double> read;
    if (!ReadCoordinate(*object, L"x", read.x) || !ReadCoordinate(*object, L"y", read.y) ||
        !ReadCoordinate(*object, L"z", read.z))
        return false;
    point = read;
    return true;
}

bool PointFromInterface(BasePoint3D<double>& point, const QorVariant& value)
{
    return PointFromInterface(point, value.ToObject());
}

bool PointFromInterface(BasePoint2D<double>& point, QorScriptable* object)
{
    if (!object)
        return false;
    // Matches QorPoint2D only; a 3D point takes the property route below.
    if (auto* native = dynamic_cast<QorPoint2D*>(object))
    {
        point = native->Point2D();
        return true;
    }
    BasePoint2D<double> read;
    if (!ReadCoordinate(*object, L"x", read.x) || !ReadCoordinate(*object, L"y", read.y))
        return false;
    point = read;
    return true;
}

bool PointFromInterface(BasePoint2D<double>& point, const QorVariant& value)
{
    return PointFromInterface(point, value.ToObject());
}

// False does not tell a missing argument from one that is no point, and no script error is raised
// here; that is left to the caller.
bool GetPointArg(const MethodArgs& args, size_t index, BasePoint3D<double>& point)
{
    QorScriptable* object = nullptr;
    return args.GetArg(index, object) && PointFromInterface(point, object);
}

bool SetPointObject(QorScriptable* object, const BasePoint3D<double>& point)
{
    static const wchar_t* const c_Names[] = {L"x", L"y", L"z"};
    if (!object)
        return false;
    // All three names are checked before the first write, so an object without z does not end up
    // with a new x and y.
    for (const wchar_t* name : c_Names)
    {
        if (!object->HasProperty(name))
            return false;
    }
    const double coordinates[] = {point.x, point.y, point.z};
    for (size_t i = 0; i < 3; ++i)
    {
        // A fresh variant for each coordinate, because PutProperty may overwrite it with an
        // exception.
        QorVariant value(coordinates[i]);
        // A setter that throws can still return true and report through value, as in
        // PageObjectWrapper, so both are tested. Coordinates written before a failure stay
        // written: if y fails, x is already new.
        if (!object->PutProperty(c_Names[i], value) || value.IsException())
            return false;
    }
    return true;
}

// Expects the arguments of a script's toString call, whose first one, if given, is the number of
// decimals.
std::wstring PointToString(const BasePoint3D<double>& point, const MethodArgs& args)
{
    return CoordinatesToString(std::array<double, 3>{point.x, point.y, point.z}, DecimalsArg(args));
}
