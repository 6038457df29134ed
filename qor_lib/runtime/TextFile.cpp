#include "runtime/TextFile.h"

#include <QByteArray>
#include <QFile>
#include <QTextStream>

void InitReadQTextStream(QTextStream& stream)
{
    stream.setCodec("Windows-1252");
    stream.setAutoDetectUnicode(true);
}

bool LoadTextFileFromMemory(const char* bytes, size_t length, std::wstring& out)
{
    QByteArray data = QByteArray::fromRawData(bytes, static_cast<int>(length));
    QTextStream stream(&data, QIODevice::ReadOnly);
    InitReadQTextStream(stream);
    out = stream.readAll().toStdWString();
    return true;
}

bool LoadTextFile(const std::wstring& path, std::wstring& out)
{
    QFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    InitReadQTextStream(stream);
    out = stream.readAll().toStdWString();
    return true;
}
