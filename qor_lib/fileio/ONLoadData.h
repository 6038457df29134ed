#pragma once

// What the conversion of a 3DM file's objects produces on each pool thread, and the records the
// conversion steps share: the object in hand with its file's facts, the report of what was made, kept and
// left out, and the pieces of solids stored with cavities.

#include "objects/GeomObjectBase.h"

#include "platform/opennurbs/ON_3dmObjectAttributes.h"
#include "platform/opennurbs/ON_Brep.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IwObject;

// A document object and the index of the 3DM object it came from; select: it arrives selected (applied
// by the main thread in table order, so the selection order does not depend on the pool).
struct OrderedObject
{
    CRefPtr<GeomObjectBase> object;
    std::uint64_t index = 0;
    bool select = false;
};

// What a load did, for the log and the user.
struct ONLoadReport
{
    std::map<std::string, int> made;    // document objects by kind
    std::map<std::string, int> kept;    // 3DM objects kept for the next save, by class
    std::vector<std::string> leftOut;   // each object or face not converted, with its reason
    int unconverted = 0;                // objects that should have converted but did not

    void Merge(const ONLoadReport& other);
    // One line per kind and reason.
    std::string Text() const;
};

// The output of one pool thread.
struct ONThreadOutput
{
    std::vector<OrderedObject> objects;
    std::vector<IwObject*> kernelObjects;
    std::vector<std::pair<std::unique_ptr<ON_Object>, ON_3dmObjectAttributes>> unconverted;
    std::vector<ON_3dmObjectAttributes> convertedAttributes;
    ONLoadReport report;
};

// How an object arrives: decided from its attributes and layer.
struct ONObjectProperties
{
    bool hidden = false;
    bool locked = false;
    bool selected = false;
};

// One B-rep of a solid stored in pieces, waiting for the others.
struct CavityPart
{
    std::unique_ptr<ON_Object> source; // the object as read, kept for the next save when it cannot convert
    std::unique_ptr<ON_Brep> brep;
    ON_3dmObjectAttributes attributes;
    ONObjectProperties properties;
    std::uint64_t index = 0;
};

// A solid with cavities, keyed by the outer shell's id.
struct CavityInfo
{
    std::unique_ptr<CavityPart> outer;
    int announced = 0; // cavities the outer shell says follow
    std::vector<CavityPart> cavities;
};
using CavityData_t = std::map<ON_UUID, CavityInfo>;

// The file's facts the conversion of every object needs; read-only during the pool except the cavity map,
// which is guarded by its mutex.
struct ONLoadContext
{
    bool foreignFile = false;
    bool writtenByCADExchanger = false;
    int version3dm = 0;
    double scale = 1.0;
    double tolerance = 0.001;
    CavityData_t* cavities = nullptr;
    std::mutex* cavityMutex = nullptr;
};

// The object in hand.
struct LoadONObjectData
{
    ONThreadOutput& output;
    const ON_3dmObjectAttributes& attributes;
    const ONLoadContext& file;
    std::uint64_t index = 0;

    // Appends a made object: its style (and its faces' and edges') from the attributes' layer when it has
    // none or the file is foreign, its name from the attributes when it has none.
    void AddObject(GeomObjectBase* object, bool select);
    // A report line for what was not converted.
    void LeaveOut(const std::string& what, const std::string& reason);
};
