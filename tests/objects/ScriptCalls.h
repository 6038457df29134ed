#pragma once

// Methods and properties of objects called the way scripts call them, for the object tests; a call that
// fails fails the test.

#include "objects/GeomObjectBase.h"
#include "script/PointOM.h"
#include "script/Variant.h"

#include <gtest/gtest.h>

#include <vector>

inline QorVariant Call(GeomObjectBase* object, const wchar_t* name, std::vector<QorVariant> args = {})
{
    QorVariant result;
    EXPECT_TRUE(object->CallMethod(name, args.size(), args.data(), result)) << name;
    return result;
}

inline QorVariant Get(GeomObjectBase* object, const wchar_t* name)
{
    QorVariant value;
    EXPECT_TRUE(object->GetProperty(name, value)) << name;
    return value;
}

// The point a script value holds.
inline BasePoint3D<double> PointOf(const QorVariant& value)
{
    BasePoint3D<double> point;
    EXPECT_TRUE(PointFromInterface(point, value));
    return point;
}
