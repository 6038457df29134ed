#include "runtime/QuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace
{
constexpr int c_QuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The pipe's ends; -1 while no QuitOnSignals exists. The handler reads only the write end.
volatile sig_atomic_t s_WriteEnd = -1;
int s_ReadEnd = -1;
struct sigaction s_Previous[3];
// A signal the process was started to ignore (nohup, a background job) stays ignored.
bool s_Installed[3] = {};

void QuitSignalHandler(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (s_WriteEnd >= 0)
    {
        // A full pipe already holds a wake-up; losing this byte loses nothing.
        const ssize_t written = ::write(s_WriteEnd, &number, 1);
        (void)written;
    }
    errno = savedErrno;
}

void SetAction(int signal, void (*handler)(int), struct sigaction* previous)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, previous);
}
} // namespace

QuitOnSignals::QuitOnSignals(std::function<void(int signal)> quit, QObject* parent)
    : QObject(parent), m_Quit(std::move(quit))
{
    if (s_ReadEnd >= 0)
        return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    s_ReadEnd = ends[0];
    s_WriteEnd = ends[1];
    m_pNotifier = new QSocketNotifier(s_ReadEnd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &QuitOnSignals::OnReadable);
    for (size_t i = 0; i < std::size(c_QuitSignals); ++i)
    {
        ::sigaction(c_QuitSignals[i], nullptr, &s_Previous[i]);
        s_Installed[i] = s_Previous[i].sa_handler != SIG_IGN;
        if (s_Installed[i])
            SetAction(c_QuitSignals[i], &QuitSignalHandler, nullptr);
    }
}

QuitOnSignals::~QuitOnSignals()
{
    if (!m_pNotifier)
        return;
    for (size_t i = 0; i < std::size(c_QuitSignals); ++i)
        if (s_Installed[i])
            ::sigaction(c_QuitSignals[i], &s_Previous[i], nullptr);
    delete m_pNotifier;
    const int writeEnd = s_WriteEnd;
    s_WriteEnd = -1;
    ::close(writeEnd);
    ::close(s_ReadEnd);
    s_ReadEnd = -1;
}

void QuitOnSignals::OnReadable()
{
    unsigned char numbers[64];
    ssize_t got = 0;
    int signal = 0;
    while ((got = ::read(s_ReadEnd, numbers, sizeof numbers)) > 0)
        if (signal == 0)
            signal = numbers[0];
    if (signal == 0 || m_Received != 0)
        return;
    m_Received = signal;
    // A second signal ends the process the ordinary way, should the shutdown hang.
    for (size_t i = 0; i < std::size(c_QuitSignals); ++i)
        if (s_Installed[i])
            SetAction(c_QuitSignals[i], SIG_DFL, nullptr);
    if (m_Quit)
        m_Quit(signal);
}
