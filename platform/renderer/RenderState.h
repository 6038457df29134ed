#pragma once

// The render-state word of a submission: write masks, depth test, blending,
// primitive and multisampling, as bit fields of one 64-bit value.

#include <cstdint>

namespace bgfx::state
{
constexpr uint64_t WriteRgb = 0x1;
constexpr uint64_t WriteA = 0x2;
constexpr uint64_t WriteZ = 0x4;

constexpr uint64_t DepthTestLess = 0x10;
constexpr uint64_t DepthTestLequal = 0x20;
constexpr uint64_t DepthTestEqual = 0x30;
constexpr uint64_t DepthTestGequal = 0x40;
constexpr uint64_t DepthTestGreater = 0x50;
constexpr uint64_t DepthTestNotEqual = 0x60;
constexpr uint64_t DepthTestNever = 0x70;
constexpr uint64_t DepthTestAlways = 0x80;
constexpr uint64_t DepthTestMask = 0xF0;
constexpr int DepthTestShift = 4;

// Blend factors in four 4-bit fields from bit 12: source colour, destination
// colour, source alpha, destination alpha.
constexpr int BlendShift = 12;
constexpr uint64_t BlendMask = 0xFFFFull << BlendShift;
enum BlendFactor : uint64_t
{
    BlendZero = 1,
    BlendOne = 2,
    BlendSrcColor = 3,
    BlendInvSrcColor = 4,
    BlendSrcAlpha = 5,
    BlendInvSrcAlpha = 6,
    BlendDstAlpha = 7,
    BlendInvDstAlpha = 8,
    BlendDstColor = 9,
    BlendInvDstColor = 10,
};
constexpr uint64_t BlendFunc(uint64_t src, uint64_t dst)
{
    return (src | dst << 4 | src << 8 | dst << 12) << BlendShift;
}
constexpr uint64_t BlendAlpha = BlendFunc(BlendSrcAlpha, BlendInvSrcAlpha);
static_assert(BlendAlpha == 0x6565000);

constexpr uint64_t CullCw = 0x0000001000000000;
constexpr uint64_t CullCcw = 0x0000002000000000;
constexpr uint64_t CullMask = 0x0000003000000000;

// Triangles when no primitive bit is set.
constexpr uint64_t PtTriStrip = 0x0001000000000000;
constexpr uint64_t PtLines = 0x0002000000000000;
constexpr uint64_t PtLineStrip = 0x0003000000000000;
constexpr uint64_t PtPoints = 0x0004000000000000;
constexpr uint64_t PtMask = 0x0007000000000000;

constexpr uint64_t Msaa = 0x0100000000000000;

constexpr uint64_t Default = WriteRgb | WriteA | WriteZ | DepthTestLess | CullCw | Msaa;
} // namespace bgfx::state
