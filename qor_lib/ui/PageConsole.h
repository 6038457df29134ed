#pragma once

#include <QString>

// Messages that the scripts of one panel's page write to the console, and the errors of page
// scripts (which come the same way).  Errors are shown to the user as script
// errors, but at most one box every few seconds: a page that writes errors in
// a loop must not bury the user in boxes.  The rest, and every other message,
// goes to the log.
class PageConsole
{
public:
    static constexpr qint64 c_QuietMilliseconds = 5000;

    void Report(bool isError, const QString& message, int line, const QString& source);

private:
    qint64 m_LastShown = -c_QuietMilliseconds;
    bool m_Showing = false;
};
