/*
 * Stores a B-rep as one block of bytes in a file and builds a new one from such a block. Both
 * directions hold the whole content in memory, so the kernel's reader and writer never touch the
 * stream. Failures are logged with the prefix "B-rep dump" and returned as false or null.
 */
#include "kernel/BrepFiles.h"

#include "kernel/KernelContext.h"
#include "runtime/FileUtils.h"
#include "runtime/Log.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepIO.h"

#include <fstream>
#include <iterator>
#include <vector>

bool WriteBrepToFile(const IwBrep* brep, const std::wstring& fileName)
{
    if (!brep)
        return false;
    // Converted before the file is opened, so a B-rep that cannot be stored leaves an existing
    // file untouched.
    const std::vector<std::uint8_t> bytes = IwWriteBrep(*brep);
    if (bytes.empty())
    {
        QOR_LOG("B-rep dump: the B-rep's topology is incomplete; nothing written");
        return false;
    }
    // Names are UTF-8 in the file system, whatever the user's locale.
    std::ofstream file(FileNameW2A(fileName), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the test below also catches a write that fails only
    // then, as on a full disk.
    file.close();
    if (!file)
    {
        QOR_LOG("B-rep dump: cannot write " << FileNameW2A(fileName));
        return false;
    }
    return true;
}

IwBrep* ReadBrepFromBytes(const std::uint8_t* data, std::size_t size)
{
    // The storage reader validates every count against the bytes that follow.
    return IwReadBrep(*GetIwContext(), data, size);
}

IwBrep* ReadBrepFromFile(const std::wstring& fileName)
{
    std::ifstream file(FileNameW2A(fileName), std::ios::binary);
    if (!file)
    {
        QOR_LOG("B-rep dump: cannot open " << FileNameW2A(fileName));
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    if (file.bad())
    {
        QOR_LOG("B-rep dump: cannot read " << FileNameW2A(fileName));
        return nullptr;
    }
    IwBrep* brep = ReadBrepFromBytes(bytes.data(), bytes.size());
    // ReadBrepFromBytes logs nothing itself, so the message with the file name is written here.
    if (!brep)
        QOR_LOG("B-rep dump: " << FileNameW2A(fileName) << " does not hold a well-formed B-rep");
    return brep;
}
