#pragma once

// Opening documents and web pages, starting other programs and running command-line tools whose output is
// read. Main thread.

#include <string>

// Without arguments: opens target (a URL or a path) with the system's default handler. With arguments:
// starts the command line target, a blank and arguments as a detached process, split into program and
// arguments by the toolkit's rules (double quotes group words; a target with blanks must be quoted by the
// caller). No shell is involved. Nothing is waited for or reported.
void QorShellExecute(const std::wstring& target, const std::wstring& arguments);

// Runs the command line (split as above) as a child process and waits for it while events keep being
// processed. The child's standard input is closed at once. True, with the exit code and the standard output
// up to its first zero byte (each byte one Latin-1 character), when the child ran to a normal end, whatever
// its exit code. False with exit code -1 when it could not start, crashed or the wait was cancelled (the
// child is then killed).
bool ExecProcessWaitForFinished(const std::wstring& command, const std::wstring& arguments, int* exitCode,
                                std::wstring* output);
