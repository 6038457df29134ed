#pragma once

// Big-endian IFF output for LightWave objects. `IFFOutput` collects the bytes and hands full blocks to the
// file; `IFFChunk` writes one chunk (an ID4, a size and the data) whose size is filled in when it ends,
// in place when the size field is still held, else in the file. A chunk of odd size gets one zero pad
// byte that its size does not count.

#include "runtime/Point.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class IFFOutput
{
public:
    explicit IFFOutput(FILE* file) : m_File(file) {}

    void Byte(uint8_t value);
    void U2(uint16_t value);
    void U4(uint32_t value);
    void F4(float value);
    uint64_t Position() const { return m_Flushed + m_Buffer.size(); }
    // Overwrites bytes written earlier.
    void Patch(uint64_t position, const uint8_t* bytes, size_t count);
    // False once any write failed.
    bool Flush();

private:
    void Reserve();

    FILE* m_File;
    std::vector<uint8_t> m_Buffer;
    uint64_t m_Flushed = 0;
    bool m_Good = true;
};

class IFFChunk
{
public:
    // A sub-chunk with the short-size flag has a 16-bit size.
    explicit IFFChunk(IFFOutput& out, bool shortSize = false) : m_Out(out), m_ShortSize(shortSize) {}

    void Begin(const char (&id)[5]);
    void End();

    // S0: the bytes, a zero, and a second zero for an even length. Wide text in the locale's code page.
    void Write(const std::string& text);
    void Write(const std::wstring& text);
    // VEC12 with y and z exchanged.
    void Write(const BasePoint3D<double>& point, double scale = 1);
    // VX: two bytes up to 0xFEFF, else four with the top byte 0xFF.
    void WriteIndex(uint32_t index);
    // The normal in the axes of the chosen style (the settings' vertex-normal styles 0, 1 and 2).
    void WriteVertexNormal(const BasePoint3D<double>& normal, int style);
    void WriteColor(float red, float green, float blue);
    void WriteID(const char (&id)[5]);

    IFFOutput& Out() { return m_Out; }

private:
    IFFOutput& m_Out;
    bool m_ShortSize;
    uint64_t m_Start = 0;
};
