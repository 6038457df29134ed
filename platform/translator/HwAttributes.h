#pragma once

// The kit's attributes on kernel objects, by id: colour (100, three doubles in 0..1), name (9501, UTF-8),
// level (9503, integers, the first is the level) and blanked (9510, present when blanked). Each is
// carried to copies and through the kernel's operations.

#include "platform/kernel/IwAttribute.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint64_t HW_COLOR_ATTRIBUTE = 100;
constexpr std::uint64_t HW_NAME_ATTRIBUTE = 9501;
constexpr std::uint64_t HW_LEVEL_ATTRIBUTE = 9503;
constexpr std::uint64_t HW_BLANKED_ATTRIBUTE = 9510;

// Kind codes of the attribute classes (IsKindOf).
constexpr long IW_TYPE_VECTOR3D_ATTRIBUTE = 12072;
constexpr long HW_TYPE_STRING_ATTRIBUTE = 12951;
constexpr long HW_TYPE_LONGS_ATTRIBUTE = 12953;
constexpr long IW_TYPE_LONG_ATTRIBUTE = 12954;

class IwVector3dAttribute : public IwAttribute
{
public:
    IwVector3dAttribute(IwContext& context, std::uint64_t id, double x, double y, double z)
        : IwAttribute(context, id), m_value{x, y, z}
    {
    }
    long GetType() const override { return IW_TYPE_VECTOR3D_ATTRIBUTE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_VECTOR3D_ATTRIBUTE || IwAttribute::IsKindOf(type); }
    IwAttribute* MakeCopy(IwContext& context) const override;
    double m_value[3];
};

class HwTSLibStringAttribute : public IwAttribute
{
public:
    HwTSLibStringAttribute(IwContext& context, std::uint64_t id, std::string text)
        : IwAttribute(context, id), m_text(std::move(text))
    {
    }
    long GetType() const override { return HW_TYPE_STRING_ATTRIBUTE; }
    bool IsKindOf(long type) const override { return type == HW_TYPE_STRING_ATTRIBUTE || IwAttribute::IsKindOf(type); }
    IwAttribute* MakeCopy(IwContext& context) const override;
    std::string m_text;
};

class HwTSLibLongsAttribute : public IwAttribute
{
public:
    HwTSLibLongsAttribute(IwContext& context, std::uint64_t id, std::vector<long> values)
        : IwAttribute(context, id), m_values(std::move(values))
    {
    }
    long GetType() const override { return HW_TYPE_LONGS_ATTRIBUTE; }
    bool IsKindOf(long type) const override { return type == HW_TYPE_LONGS_ATTRIBUTE || IwAttribute::IsKindOf(type); }
    IwAttribute* MakeCopy(IwContext& context) const override;
    std::vector<long> m_values;
};

class IwLongAttribute : public IwAttribute
{
public:
    IwLongAttribute(IwContext& context, std::uint64_t id, long value) : IwAttribute(context, id), m_value(value) {}
    long GetType() const override { return IW_TYPE_LONG_ATTRIBUTE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_LONG_ATTRIBUTE || IwAttribute::IsKindOf(type); }
    IwAttribute* MakeCopy(IwContext& context) const override;
    long m_value;
};

// Colour as 0x00RRGGBB: written as each byte over 255, read clamped to 0..1 and rounded (halves to even).
bool GetColor(const IwAObject* object, unsigned& color);
void SetColor(IwAObject* object, unsigned color);
bool GetLevel(const IwAObject* object, long& level);
void SetLevel(IwAObject* object, long level);
bool GetHWName(const IwAObject* object, std::string& utf8);
void SetHWName(IwAObject* object, const std::string& utf8);
bool IsBlanked(const IwAObject* object);
// Does nothing when the object is blanked already.
void SetBlanked(IwAObject* object);
void RemoveBlanked(IwAObject* object);
void RemoveLevel(IwAObject* object);
void RemoveHWAttribute(IwAObject* object, std::uint64_t id);
