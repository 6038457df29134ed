/*
 * Keeps colour, level, name and blanked state as attributes on an IwAObject, each under its own
 * id. The getters of the first three look up by id and kind, and return false with the output
 * untouched when nothing suitable is found. Their setters reuse a matching attribute or put a new
 * one in place of a mismatched one, then write the value into it. Blanked state is held by the
 * attribute's presence alone.
 */
#include "platform/translator/HwAttributes.h"

#include <algorithm>
#include <cmath>

// The copy keeps the id, so lookups by id work on it as on the source.
IwAttribute* IwVector3dAttribute::MakeCopy(IwContext& context) const
{
    return new IwVector3dAttribute(context, GetAttributeID(), m_value[0], m_value[1], m_value[2]);
}

IwAttribute* HwTSLibStringAttribute::MakeCopy(IwContext& context) const
{
    return new HwTSLibStringAttribute(context, GetAttributeID(), m_text);
}

IwAttribute* HwTSLibLongsAttribute::MakeCopy(IwContext& context) const
{
    return new HwTSLibLongsAttribute(context, GetAttributeID(), m_values);
}

IwAttribute* IwLongAttribute::MakeCopy(IwContext& context) const
{
    return new IwLongAttribute(context, GetAttributeID(), m_value);
}

namespace
{
// The kind must be the one belonging to T, as the cast relies on that check alone.
template <class T> T* Find(const IwAObject* object, std::uint64_t id, long kind)
{
    IwAttribute* found = object ? object->FindAttribute(id) : nullptr;
    return found && found->IsKindOf(kind) ? static_cast<T*>(found) : nullptr;
}

// The attribute of the id when it is of the kind, else a new one replacing whatever had the id.
template <class T, class Make> T* FindOrAdd(IwAObject* object, std::uint64_t id, long kind, Make make)
{
    if (T* found = Find<T>(object, id, kind))
        return found;
    // Also reached when an attribute of another kind holds the id; the object must not be null
    // from here on.
    RemoveHWAttribute(object, id);
    T* made = make(*object->GetContext());
    object->AddAttribute(made);
    return made;
}

int Channel(double value)
{
    // Clamping keeps the result in 0..255, so it cannot spill into a neighbouring channel when
    // packed.
    return static_cast<int>(std::nearbyint(std::clamp(value, 0.0, 1.0) * 255.0));
}
} // namespace

bool GetColor(const IwAObject* object, unsigned& color)
{
    const auto* a = Find<IwVector3dAttribute>(object, HW_COLOR_ATTRIBUTE, IW_TYPE_VECTOR3D_ATTRIBUTE);
    if (!a)
        return false;
    // Packed as 0xRRGGBB: (1.0, 0.5, 0.0) gives 0xFF8000.
    color = static_cast<unsigned>(Channel(a->m_value[0]) << 16 | Channel(a->m_value[1]) << 8 | Channel(a->m_value[2]));
    return true;
}

void SetColor(IwAObject* object, unsigned color)
{
    const double r = ((color >> 16) & 0xFF) / 255.0, g = ((color >> 8) & 0xFF) / 255.0, b = (color & 0xFF) / 255.0;
    IwVector3dAttribute* a = FindOrAdd<IwVector3dAttribute>(object, HW_COLOR_ATTRIBUTE, IW_TYPE_VECTOR3D_ATTRIBUTE,
                                                            [&](IwContext& c)
                                                            { return new IwVector3dAttribute(c, HW_COLOR_ATTRIBUTE, r, g, b); });
    // An attribute that already existed still has its old value, as the lambda's values reach only
    // a new one.
    a->m_value[0] = r;
    a->m_value[1] = g;
    a->m_value[2] = b;
}

bool GetLevel(const IwAObject* object, long& level)
{
    const auto* a = Find<HwTSLibLongsAttribute>(object, HW_LEVEL_ATTRIBUTE, HW_TYPE_LONGS_ATTRIBUTE);
    // An empty list counts as no level.
    if (!a || a->m_values.empty())
        return false;
    level = a->m_values.front();
    return true;
}

void SetLevel(IwAObject* object, long level)
{
    // Replaces the whole list, so further values of an existing attribute are dropped.
    FindOrAdd<HwTSLibLongsAttribute>(object, HW_LEVEL_ATTRIBUTE, HW_TYPE_LONGS_ATTRIBUTE, [&](IwContext& c)
                                     { return new HwTSLibLongsAttribute(c, HW_LEVEL_ATTRIBUTE, {}); })
        ->m_values = {level};
}

bool GetHWName(const IwAObject* object, std::string& utf8)
{
    const auto* a = Find<HwTSLibStringAttribute>(object, HW_NAME_ATTRIBUTE, HW_TYPE_STRING_ATTRIBUTE);
    if (!a)
        return false;
    utf8 = a->m_text;
    return true;
}

void SetHWName(IwAObject* object, const std::string& utf8)
{
    FindOrAdd<HwTSLibStringAttribute>(object, HW_NAME_ATTRIBUTE, HW_TYPE_STRING_ATTRIBUTE, [&](IwContext& c)
                                      { return new HwTSLibStringAttribute(c, HW_NAME_ATTRIBUTE, std::string()); })
        ->m_text = utf8;
}

bool IsBlanked(const IwAObject* object)
{
    return object && object->FindAttribute(HW_BLANKED_ATTRIBUTE);
}

void SetBlanked(IwAObject* object)
{
    // The check keeps repeated calls from adding a second attribute.
    if (!IsBlanked(object))
        object->AddAttribute(new IwLongAttribute(*object->GetContext(), HW_BLANKED_ATTRIBUTE, 1));
}

void RemoveBlanked(IwAObject* object)
{
    RemoveHWAttribute(object, HW_BLANKED_ATTRIBUTE);
}

void RemoveLevel(IwAObject* object)
{
    RemoveHWAttribute(object, HW_LEVEL_ATTRIBUTE);
}

void RemoveHWAttribute(IwAObject* object, std::uint64_t id)
{
    if (!object)
        return;
    // An id that is not there leaves the object unchanged.
    if (IwAttribute* a = object->FindAttribute(id))
        object->RemoveAttribute(a, 0);
}
