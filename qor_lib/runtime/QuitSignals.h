#pragma once

// Ending the main loop cleanly when the user presses Ctrl-C or the system asks the process to end
// (SIGINT, SIGTERM, SIGHUP). The signal handler only writes the signal's number to a pipe (the self-pipe
// technique: nothing else is safe in a handler); the main thread's loop watches the pipe's other end and
// calls the quit function there, so shutdown runs as after any other quit: settings written, the instance
// socket removed. After the first such signal the three signals take their default action again, so a
// second Ctrl-C ends a shutdown that hangs. Main thread only; one instance at a time.

#include <QObject>

#include <functional>

class QSocketNotifier;

class QuitOnSignals : public QObject
{
public:
    // `quit` runs on the main thread with the signal's number; it usually calls QCoreApplication::exit.
    explicit QuitOnSignals(std::function<void(int signal)> quit, QObject* parent = nullptr);
    // Restores the handlers that were there before.
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    // False when the pipe could not be made; the signals then keep their previous action.
    bool IsInstalled() const { return m_pNotifier != nullptr; }
    // The first signal received, 0 before any.
    int ReceivedSignal() const { return m_Received; }

private:
    void OnReadable();

    std::function<void(int)> m_Quit;
    QSocketNotifier* m_pNotifier = nullptr;
    int m_Received = 0;
};
