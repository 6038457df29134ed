/*
 * Gathers what a pool thread makes of 3DM objects and words the result as text. Conversion steps
 * pass finished objects to AddObject and failures to LeaveOut, both of which write into the output
 * the data refers to; Merge adds one report to another, and Text renders the sums.
 */
#include "fileio/ONLoadData.h"

#include "objects/ObjectTypes.h"

#include <sstream>

namespace
{
const char* KindName(GeomObject_Type type)
{
    switch (type)
    {
    case GeomObject_PointObject:
        return "point";
    case GeomObject_Curve:
        return "curve";
    case GeomObject_BRep:
        return "B-rep";
    default:
        return "other";
    }
}
} // namespace

void ONLoadReport::Merge(const ONLoadReport& other)
{
    for (const auto& [kind, n] : other.made)
        made[kind] += n;
    for (const auto& [kind, n] : other.kept)
        kept[kind] += n;
    leftOut.insert(leftOut.end(), other.leftOut.begin(), other.leftOut.end());
    unconverted += other.unconverted;
}

std::string ONLoadReport::Text() const
{
    std::ostringstream text;
    text << "made:";
    for (const auto& [kind, n] : made)
        text << " " << n << " " << kind;
    text << "; kept for the next save:";
    for (const auto& [kind, n] : kept)
        text << " " << n << " " << kind;
    // Equal lines are counted in a sorted map, so the text does not depend on the order in which
    // reports were merged.
    std::map<std::string, int> reasons;
    for (const std::string& line : leftOut)
        ++reasons[line];
    for (const auto& [line, n] : reasons)
        text << "\n  left out: " << n << " x " << line;
    return text.str();
}

void LoadONObjectData::AddObject(GeomObjectBase* object, bool select)
{
    if (!object)
        return;
    const int layer = attributes.m_layer_index;
    // In a file that is not foreign a style already set wins: with layer 5 and style 2 the object
    // keeps 2, while a foreign file gives it 5.
    if (layer >= 0 && (file.foreignFile || object->GetRawStyleIndex() == c_NoStyle))
        object->SetStyleIndex(static_cast<uint32_t>(layer), true);
    if (object->GetName().empty() && !attributes.m_name.empty())
        object->SetName(attributes.m_name);
    ++output.report.made[KindName(object->GetType())];
    output.objects.push_back({CRefPtr<GeomObjectBase>(object), index, select});
}

void LoadONObjectData::LeaveOut(const std::string& what, const std::string& reason)
{
    output.report.leftOut.push_back(what + ": " + reason);
}
