#pragma once

// An object read back from a factory text in place of another: the id to use and the object, or null to
// look the object up by that id.  History recalculation maps each replaced object's id to its
// replacement, so that the texts of the objects built on it name the new object.

#include "objects/GeomObjectBase.h"

#include <QUuid>

#include <map>

struct ReplaceObjectEntry
{
    QUuid id;
    CRefPtr<GeomObjectBase> object;
};
using ReplaceObjectMap = std::map<QUuid, ReplaceObjectEntry>;
