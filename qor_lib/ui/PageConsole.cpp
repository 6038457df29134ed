#include "ui/PageConsole.h"

#include "runtime/SystemServices.h"
#include "script/EscapeStop.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"

#include <QtDebug>

void PageConsole::Report(bool isError, const QString& message, int line, const QString& source)
{
    // A page script stopped with Escape is the user's cancel, no error.
    if (message.isEmpty() || IsScriptCancelText(message.toStdWString()))
        return;
    const qint64 now = static_cast<qint64>(QorGetTickCount());
    if (!isError || m_Showing || now - m_LastShown < c_QuietMilliseconds)
    {
        qInfo().noquote() << "Page console:" << message << "in" << source << "line" << line;
        return;
    }
    m_LastShown = now;
    ScriptErrorInfo info;
    info.message = message.toStdWString();
    info.line = line;
    info.source = source.toStdWString();
    // The box is modal: errors that come while it is open only go to the log.
    m_Showing = true;
    DisplayScriptError(info, std::wstring());
    m_Showing = false;
}
