#pragma once

// Names for the frames of a crash report. The crash handler writes raw frame addresses ("#3 0x…") and the
// lines of the process's memory map that hold them ("Mappings:"), because looking names up inside a signal
// handler would take the dynamic loader's lock. When the report is shown at the next start, each frame line
// is completed with the module, the offset in its file and, where the module's symbol table knows it, the
// function and the offset into it. Names come from the module files as they are now: a file changed since
// the crash is marked, since its names may no longer fit.

#include <QDateTime>
#include <QString>

// The report's text with every unresolved frame line completed; other lines stay as they are. `crashTime`
// (when valid) marks frames whose module file is newer than the crash.
QString ResolveCrashReportFrames(const QString& report, const QDateTime& crashTime = QDateTime());

// Rewrites the report file with resolved frames, keeping the file's time (the time of the crash). False
// when there was nothing to resolve or the file could not be read or written.
bool ResolveCrashReportFile(const QString& path);
