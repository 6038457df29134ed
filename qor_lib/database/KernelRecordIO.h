#pragma once

// The adapters through which the geometry kernel writes its curve and B-rep records into an object stream
// and reads them back: kernel longs as 4 bytes, booleans 4, doubles 8, floats 4, shorts 2, characters as
// given.  WriterIO appends to a Serializer; ReaderIO reads from an Unserializer and throws serialize_error
// past the end; ValidatorIO reads a Serializer's raw pages back from a remembered place and answers a
// failure status when they run out.

#include "database/Serialize.h"
#include "platform/kernel/IwDatabaseIO.h"

class WriterIO : public IwDatabaseIO
{
public:
    explicit WriterIO(Serializer& serializer) : m_Serializer(serializer) {}

    IwStatus WriteLongs(const std::uint32_t* values, std::size_t count) override;
    IwStatus WriteDoubles(const double* values, std::size_t count) override;
    IwStatus WriteFloats(const float* values, std::size_t count) override;
    IwStatus WriteCharacters(const char* values, std::size_t count) override;
    IwStatus WriteLong(std::int32_t value) override;
    IwStatus WriteBoolean(int value) override;
    IwStatus WriteDouble(double value) override;
    IwStatus WriteShort(std::int16_t value) override;

private:
    Serializer& m_Serializer;
};

// The read operations over one byte source.
class ByteReaderIO : public IwDatabaseIO
{
public:
    IwStatus ReadLongs(std::uint32_t* values, std::size_t count) override;
    IwStatus ReadDoubles(double* values, std::size_t count) override;
    IwStatus ReadFloats(float* values, std::size_t count) override;
    IwStatus ReadCharacters(char* values, std::size_t count) override;
    IwStatus ReadLong(std::int32_t& value) override;
    IwStatus ReadLong(std::uint32_t& value) override;
    IwStatus ReadBoolean(int& value) override;
    IwStatus ReadDouble(double& value) override;
    IwStatus ReadShort(std::int16_t& value) override;

protected:
    virtual IwStatus ReadBytes(std::uint8_t* destination, std::uint64_t n) = 0;
};

class ReaderIO : public ByteReaderIO
{
public:
    explicit ReaderIO(Unserializer& unserializer) : m_Unserializer(unserializer) {}

protected:
    IwStatus ReadBytes(std::uint8_t* destination, std::uint64_t n) override;

private:
    Unserializer& m_Unserializer;
};

class ValidatorIO : public ByteReaderIO
{
public:
    ValidatorIO(const Serializer& serializer, size_t page, uint64_t offset)
        : m_Serializer(serializer), m_Page(page), m_Offset(offset)
    {
    }

protected:
    IwStatus ReadBytes(std::uint8_t* destination, std::uint64_t n) override;

private:
    const Serializer& m_Serializer;
    size_t m_Page;
    uint64_t m_Offset;
};
