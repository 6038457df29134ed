#pragma once

// The kernel's database stream: the primitive values its database writer and reader pass to the host,
// which decides where they go.  The kernel's "long" is 32 bits wide on every platform, so a host can
// store each one in four bytes without losing anything; counts the kernel writes must fit in it.
// Every operation answers IW_SUCCESS, or a failure status when the host cannot deliver or take the
// values.  Unimplemented operations fail.

#include "platform/kernel/IwBase.h"

#include <cstddef>
#include <cstdint>

class IwDatabaseIO
{
public:
    virtual ~IwDatabaseIO() = default;

    virtual IwStatus WriteLongs(const std::uint32_t* values, std::size_t count);
    virtual IwStatus WriteDoubles(const double* values, std::size_t count);
    virtual IwStatus WriteFloats(const float* values, std::size_t count);
    virtual IwStatus WriteCharacters(const char* values, std::size_t count);
    virtual IwStatus WriteLong(std::int32_t value);
    virtual IwStatus WriteBoolean(int value);
    virtual IwStatus WriteDouble(double value);
    virtual IwStatus WriteShort(std::int16_t value);

    virtual IwStatus ReadLongs(std::uint32_t* values, std::size_t count);
    virtual IwStatus ReadDoubles(double* values, std::size_t count);
    virtual IwStatus ReadFloats(float* values, std::size_t count);
    virtual IwStatus ReadCharacters(char* values, std::size_t count);
    virtual IwStatus ReadLong(std::int32_t& value);
    virtual IwStatus ReadLong(std::uint32_t& value);
    virtual IwStatus ReadBoolean(int& value);
    virtual IwStatus ReadDouble(double& value);
    virtual IwStatus ReadShort(std::int16_t& value);
};
