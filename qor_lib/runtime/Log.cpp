#include "runtime/Log.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <new>
#include <sstream>
#include <string_view>
#include <syslog.h>

QRecursiveMutex g_LogLock;

namespace
{
// The ring lives from its first write to process exit and is never freed, so
// that late writers during shutdown never see it vanish.
char* s_Buffer = nullptr;
char* pWriteCursor = nullptr;

// Collects the debug stream's text and hands it to the ring at each flush.
class debugbuf : public std::stringbuf
{
public:
    ~debugbuf() override { sync(); }

protected:
    int sync() override
    {
        QMutexLocker lock(&g_LogLock);
        const std::string collected = str();
        WriteLog(collected.substr(0, collected.find('\0')));
        str(std::string());
        return 0;
    }
};

debugbuf s_DebugBuf;
} // namespace

std::ostream cdbg(&s_DebugBuf);

void WriteLog(const std::string& text)
{
    if (text.empty())
        return;
    QMutexLocker lock(&g_LogLock);
    if (s_Buffer == nullptr)
    {
        // Out of memory here only costs this text; the next write tries again.
        s_Buffer = new (std::nothrow) char[c_LogRingSize];
        if (s_Buffer == nullptr)
            return;
        std::memset(s_Buffer, 0, c_LogRingSize);
        pWriteCursor = s_Buffer;
    }
    if (text.size() > c_LogRingSize)
        return;

    const char* const end = s_Buffer + c_LogRingSize;
    const char* source = text.data();
    std::size_t left = text.size();
    while (left > 0)
    {
        const std::size_t n = std::min<std::size_t>(left, end - pWriteCursor);
        std::memcpy(pWriteCursor, source, n);
        source += n;
        left -= n;
        pWriteCursor += n;
        if (pWriteCursor == end)
            pWriteCursor = s_Buffer;
    }
}

std::string ReadLog()
{
    QMutexLocker lock(&g_LogLock);
    if (s_Buffer == nullptr)
        return std::string();
    const std::string_view ring(s_Buffer, c_LogRingSize);
    const std::size_t cursor = pWriteCursor - s_Buffer;
    // The ring starts zero-filled, so any byte after the cursor means it has wrapped.
    const bool wrapped = ring.find_first_not_of('\0', cursor) != std::string_view::npos;
    std::string result;
    if (wrapped)
        result = ring.substr(cursor);
    result += ring.substr(0, cursor);
    return result;
}

void QorNSLog(const char* text)
{
    if (text == nullptr)
        return;
    syslog(LOG_NOTICE, "%s", text);
}

void QorNSLog(const std::wstring& text)
{
    QorNSLog(QString::fromStdWString(text).toUtf8().constData());
}
