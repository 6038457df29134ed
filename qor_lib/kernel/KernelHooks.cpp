/*
 * Writes kernel text to the log under the log lock, and stops solvers through a poll function that
 * compares the tick count with the deadline of the thread's registered canceler.
 */
#include "kernel/KernelHooks.h"

#include "runtime/Log.h"
#include "runtime/StringUtils.h"
#include "runtime/SystemServices.h"

#include <QMutexLocker>

namespace
{
thread_local IwGlobalSolverCanceler* s_pCanceler = nullptr;
}

void LogWideCharBuffer(const wchar_t* text)
{
    QMutexLocker lock(&g_LogLock);
    const QorCW2A narrow(text, QorCP_Environment);
    cdbg << narrow.Get() << std::endl;
}

void LogCharBuffer(const char* text)
{
    QMutexLocker lock(&g_LogLock);
    cdbg << text << std::endl;
}

void IwAssert()
{
}

IwGlobalSolverCanceler::IwGlobalSolverCanceler(uint64_t milliseconds)
    : m_previous(SetIwGlobalSolverCancelFunc(&IwGlobalSolverCanceler::SolverCancelFunc)),
      m_deadline(QorGetTickCount() + milliseconds)
{
    s_pCanceler = this;
}

IwGlobalSolverCanceler::~IwGlobalSolverCanceler()
{
    SetIwGlobalSolverCancelFunc(m_previous);
    s_pCanceler = nullptr;
}

int IwGlobalSolverCanceler::SolverCancelFunc()
{
    // The deadline tick itself still runs: started at tick 1000 with 500 ms, a poll at 1500
    // returns 0 and one at 1501 returns 1.
    if (!s_pCanceler || QorGetTickCount() <= s_pCanceler->m_deadline)
        return 0;
    s_pCanceler->m_cancelled = true;
    return 1;
}
