#pragma once

// A text file opened by a script ("qor.filesystem.openFileStream"): read and written line by line in a
// chosen codec, UTF-8 unless the script sets another or the data begins with a byte-order mark.  The
// file stays open until "close" or until the last script reference goes.  A file that could not be
// opened reads as empty (atEOF true); writing to it, or a write the system refuses (a full disk), fails
// with "Operation failed" so that a script never takes lost text for saved text.  Main thread only.

#include "script/Scriptable.h"

#include <QFile>
#include <QTextStream>

#include <string>

class FileStreamObjectModel : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(FileStreamObjectModel)
public:
    // path in native form; mode as "openFileStream" takes it (the letters r, w and a).
    FileStreamObjectModel(const std::wstring& path, const std::wstring& mode);
    ~FileStreamObjectModel() override;

    bool IsOpen() const { return m_File.isOpen(); }

    QorVariant readLine(MethodArgs& args);
    QorVariant writeLine(MethodArgs& args);
    QorVariant get_atEOF();
    QorVariant close(MethodArgs& args);
    QorVariant setWriteBOM(MethodArgs& args);
    QorVariant setCodec(MethodArgs& args);

private:
    // Declared in this order so that the stream, which flushes into the file, goes first.
    QFile m_File;
    QTextStream m_Stream;
    bool m_Written = false;
};

// The open flags of a mode text: r and w (lower case, anywhere) choose read, write or both (neither
// means both; w alone empties the file), a adds appending.
QIODevice::OpenMode FileStreamOpenMode(const std::wstring& mode);
