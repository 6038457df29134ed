#include "runtime/CrashHandler.h"

#include "runtime/AppFolders.h"
#include "runtime/FileUtils.h"
#include "runtime/Log.h"

#include <QDir>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
constexpr int c_CrashSignals[] = {SIGILL, SIGFPE, SIGBUS, SIGSEGV};

// Everything the handler needs is prepared beforehand: it may only fill
// static buffers and call write(2).
char s_ReportsDir[4096] = {};
char s_ReportPath[4096 + 64] = {};

const char* SignalName(int signal)
{
    switch (signal)
    {
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGBUS:
        return "SIGBUS";
    case SIGSEGV:
        return "SIGSEGV";
    default:
        return "signal";
    }
}

// Appending to a fixed buffer without allocation; output beyond its end is cut.
class FixedText
{
public:
    FixedText(char* buffer, std::size_t size) : m_pBuffer(buffer), m_Size(size) { m_pBuffer[0] = 0; }

    FixedText& operator<<(const char* text)
    {
        while (*text != 0 && m_Length + 1 < m_Size)
            m_pBuffer[m_Length++] = *text++;
        m_pBuffer[m_Length] = 0;
        return *this;
    }

    // A number in decimal, padded with zeros to `width` digits.
    FixedText& Number(long value, int width = 1)
    {
        char digits[24];
        int count = 0;
        unsigned long magnitude = value < 0 ? -static_cast<unsigned long>(value) : value;
        do
        {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0 || count < width);
        if (value < 0)
            *this << "-";
        char text[24];
        for (int i = 0; i < count; ++i)
            text[i] = digits[count - 1 - i];
        text[count] = 0;
        return *this << text;
    }

    // An address in hexadecimal with the prefix "0x", 16 digits.
    FixedText& Address(std::uintptr_t value)
    {
        char text[19] = "0x";
        for (int i = 0; i < 16; ++i)
            text[2 + i] = "0123456789abcdef"[(value >> (4 * (15 - i))) & 0xf];
        text[18] = 0;
        return *this << text;
    }

    std::size_t Length() const { return m_Length; }

private:
    char* m_pBuffer;
    std::size_t m_Size;
    std::size_t m_Length = 0;
};

// UTC date and time as "YYYY-MM-DD" + separator + "HHMMSS" (or "HH:MM:SS"), from
// seconds since the epoch, without the locale and time-zone machinery of the C
// library, which is not safe in a signal handler.
void AppendUtcTime(FixedText& text, std::time_t now, const char* dateTimeSeparator, const char* timeSeparator)
{
    const long days = static_cast<long>(now / 86400);
    const long seconds = static_cast<long>(now % 86400);
    // Civil date from a day count (proleptic Gregorian calendar).
    const long z = days + 719468;
    const long era = z / 146097;
    const long dayOfEra = z - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long mp = (5 * dayOfYear + 2) / 153;
    const long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    const long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    text.Number(year, 4) << "-";
    text.Number(month, 2) << "-";
    text.Number(day, 2) << dateTimeSeparator;
    text.Number(seconds / 3600, 2) << timeSeparator;
    text.Number(seconds / 60 % 60, 2) << timeSeparator;
    text.Number(seconds % 60, 2);
}

void WriteAll(int fd, const char* text, std::size_t length)
{
    while (length > 0)
    {
        const ssize_t written = write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= written;
    }
}

// Reads a hexadecimal number at `text`, advancing it past the digits.
std::uintptr_t ReadHex(const char*& text)
{
    std::uintptr_t value = 0;
    for (;; ++text)
    {
        const char c = *text;
        if (c >= '0' && c <= '9')
            value = value * 16 + std::uintptr_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + std::uintptr_t(c - 'a' + 10);
        else
            return value;
    }
}

// Copies the lines of /proc/self/maps that hold one of the frames: the module and file offset behind each
// address, from which the next start resolves the names. Only open, read and write: the dynamic loader's
// own lookups take its lock, which the crashing thread may hold.
void WriteFrameMappings(int fd, void* const* frames, int count)
{
    char chunk[4096];
    char line[4096 + 256];
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    std::size_t length = 0;
    for (;;)
    {
        const ssize_t got = read(maps, chunk, sizeof(chunk));
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i)
        {
            if (length + 1 < sizeof(line))
                line[length++] = chunk[i];
            if (chunk[i] != '\n')
                continue;
            // A line cut at the buffer's end still ends its line.
            line[length - 1] = '\n';
            line[length] = 0;
            const char* cursor = line;
            const std::uintptr_t start = ReadHex(cursor);
            const std::uintptr_t end = *cursor == '-' ? ReadHex(++cursor) : 0;
            for (int frame = 0; frame < count; ++frame)
            {
                const auto address = reinterpret_cast<std::uintptr_t>(frames[frame]);
                if (address >= start && address < end)
                {
                    WriteAll(fd, line, length);
                    break;
                }
            }
            length = 0;
        }
    }
    close(maps);
}

void WriteCrashReport(int signal)
{
    if (s_ReportsDir[0] == 0)
        return;
    const std::time_t now = std::time(nullptr);
    FixedText path(s_ReportPath, sizeof(s_ReportPath));
    path << s_ReportsDir << "Qor_";
    AppendUtcTime(path, now, "-", "");
    path << "_";
    path.Number(getpid()) << ".crash";
    const int fd = open(s_ReportPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;

    char headerBuffer[256];
    FixedText header(headerBuffer, sizeof(headerBuffer));
    header << "Qor crash report\nSignal: " << SignalName(signal) << " (";
    header.Number(signal) << ")\nTime: ";
    AppendUtcTime(header, now, " ", ":");
    header << " UTC\nProcess: ";
    header.Number(getpid()) << "\n\nBacktrace:\n";
    WriteAll(fd, headerBuffer, header.Length());

    // Raw addresses only; names are looked up when the report is shown at the next start.
    void* frames[64];
    const int count = backtrace(frames, 64);
    for (int i = 0; i < count; ++i)
    {
        char lineBuffer[64];
        FixedText line(lineBuffer, sizeof(lineBuffer));
        line << "#";
        line.Number(i) << " ";
        line.Address(reinterpret_cast<std::uintptr_t>(frames[i])) << "\n";
        WriteAll(fd, lineBuffer, line.Length());
    }
    const char mappingsHeading[] = "\nMappings:\n";
    WriteAll(fd, mappingsHeading, sizeof(mappingsHeading) - 1);
    WriteFrameMappings(fd, frames, count);

    const char logHeading[] = "\nLog:\n";
    WriteAll(fd, logHeading, sizeof(logHeading) - 1);
    const auto [older, newer] = GetLogRingUnlocked();
    WriteAll(fd, older.data(), older.size());
    WriteAll(fd, newer.data(), newer.size());
    close(fd);
}

// A stack of its own for the handlers of the installing thread, so that a
// stack overflow can still be reported.
void InstallAlternateStack()
{
    static char* s_pStack = nullptr;
    if (s_pStack != nullptr)
        return;
    constexpr std::size_t size = 256 * 1024;
    s_pStack = new char[size];
    stack_t stack = {};
    stack.ss_sp = s_pStack;
    stack.ss_size = size;
    sigaltstack(&stack, nullptr);
}
} // namespace

std::wstring GetCrashReportsDir()
{
    return GetAppDataDir() + L"CrashReports/";
}

void SetSignalHandler(void (*handler)(int), int flags)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    for (const int signal : c_CrashSignals)
        sigaction(signal, &action, nullptr);
}

void InitCrashHandler(const std::wstring& reportsDir)
{
    QDir().mkpath(QString::fromStdWString(reportsDir));
    const std::string bytes = FileNameW2A(reportsDir);
    if (bytes.size() < sizeof(s_ReportsDir))
        std::memcpy(s_ReportsDir, bytes.c_str(), bytes.size() + 1);
    // The first backtrace loads the unwinder, which allocates: do it now.
    void* frame = nullptr;
    backtrace(&frame, 1);
    InstallAlternateStack();
    SetSignalHandler(SignalHandler, SA_ONSTACK);
}

void InitSilentCrashHandler()
{
    InstallAlternateStack();
    SetSignalHandler(SilentExitSignalHandler, SA_ONSTACK);
}

void SignalHandler(int signal)
{
    WriteCrashReport(signal);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // Blocked until the handler returns, then fatal with the default action.
    pthread_kill(pthread_self(), signal);
}

void SilentExitSignalHandler(int)
{
    _exit(c_CrashExitCode);
}
