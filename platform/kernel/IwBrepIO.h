#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class IwBrep;
class IwContext;
class IwCurve;

// The kernel's self-contained, versioned binary form of one B-rep or one curve:
// topology, exact geometry, and every attribute whose id has a registered
// factory. Reading gives back the same structure, geometry bit for bit, and the
// attributes remade by their factories; malformed or unknown data gives null.
// A B-rep whose topology is incomplete (IwBrep::CheckLinks) writes nothing.

std::vector<std::uint8_t> IwWriteBrep(const IwBrep& brep);
IwBrep* IwReadBrep(IwContext& context, const std::uint8_t* data, std::size_t size);

std::vector<std::uint8_t> IwWriteCurve(const IwCurve& curve);
IwCurve* IwReadCurve(IwContext& context, const std::uint8_t* data, std::size_t size);
