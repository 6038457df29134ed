#pragma once

// The in-memory diagnostic log: a 64 KiB ring that the debug stream, failed
// assertions, the kernel's log callbacks and scripts append to, read back
// oldest byte first.

#include <QRecursiveMutex>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

// Guards the ring and `cdbg`. Recursive because flushing `cdbg` while a writer
// holds the lock appends to the ring, which locks again.
extern QRecursiveMutex g_LogLock;

// The debug stream: text collects until a flush (every std::endl) and then
// goes into the ring as one piece. Writers hold `g_LogLock` for the whole line.
extern std::ostream cdbg;

// Size of the ring in bytes.
constexpr std::size_t c_LogRingSize = 65536;

// Appends bytes to the ring. A text longer than the ring is dropped whole.
void WriteLog(const std::string& text);

// The ring's content, oldest byte first; empty before the first write.
std::string ReadLog();

// The ring's content as two pieces, older first, without taking the lock or
// allocating: for the crash handler, which runs in signal context.
std::pair<std::string_view, std::string_view> GetLogRingUnlocked();

// Writes one line of the debug stream with the writer's source location as
// prefix ("file line: message").
#define QOR_LOG(message)                                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        QMutexLocker qorLogLocker_(&g_LogLock);                                                              \
        cdbg << __FILE__ << ' ' << __LINE__ << ": " << message << std::endl;                                 \
    } while (false)

// Sends text to the system log.
void QorNSLog(const char* text);
void QorNSLog(const std::wstring& text);
