#include "objectmodel/FileStreamObjectModel.h"

#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <QString>
#include <QTextCodec>

QIODevice::OpenMode FileStreamOpenMode(const std::wstring& mode)
{
    const bool read = mode.find(L'r') != std::wstring::npos;
    const bool write = mode.find(L'w') != std::wstring::npos;
    const bool append = mode.find(L'a') != std::wstring::npos;
    QIODevice::OpenMode flags = QIODevice::ReadWrite;
    if (write && !read)
        flags = QIODevice::WriteOnly;
    else if (read && !write)
        flags = QIODevice::ReadOnly;
    if (append)
        flags |= QIODevice::Append | QIODevice::WriteOnly;
    else if (flags == QIODevice::WriteOnly)
        flags |= QIODevice::Truncate;
    return flags;
}

QOR_SCRIPTABLE_MEMBERS(FileStreamObjectModel, QorScriptableBase)
{
    using F = FileStreamObjectModel;
    table.Method(L"readLine", &F::readLine);
    table.Method(L"writeLine", &F::writeLine);
    table.Getter(L"atEOF", &F::get_atEOF);
    table.Method(L"close", &F::close);
    table.Method(L"setWriteBOM", &F::setWriteBOM);
    table.Method(L"setCodec", &F::setCodec);
}

FileStreamObjectModel::FileStreamObjectModel(const std::wstring& path, const std::wstring& mode)
    : m_File(QString::fromStdWString(path))
{
    m_File.open(FileStreamOpenMode(mode));
    m_Stream.setDevice(&m_File);
    m_Stream.setCodec("UTF-8");
    m_Stream.setAutoDetectUnicode(true);
}

FileStreamObjectModel::~FileStreamObjectModel()
{
    m_Stream.flush();
    m_Stream.setDevice(nullptr);
}

QorVariant FileStreamObjectModel::readLine(MethodArgs&)
{
    if (!m_File.isReadable())
        return std::wstring();
    return m_Stream.readLine().toStdWString();
}

QorVariant FileStreamObjectModel::writeLine(MethodArgs& args)
{
    std::wstring text;
    if (!args.GetArg(0, text))
        return ThrowRequiredArgMissing(0, text);
    // Line ends are always a bare line feed, whatever end the text brought.
    if (!text.empty() && text.back() == L'\n')
        text.pop_back();
    if (!text.empty() && text.back() == L'\r')
        text.pop_back();
    if (!m_File.isWritable())
        return ThrowOperationFailed();
    m_Stream << QString::fromStdWString(text) << QLatin1Char('\n');
    m_Written = true;
    // Written through at once, so that a refused write fails the call that made it.
    m_Stream.flush();
    if (m_Stream.status() != QTextStream::Ok)
    {
        m_Stream.resetStatus();
        return ThrowOperationFailed();
    }
    return QorVariant();
}

QorVariant FileStreamObjectModel::get_atEOF()
{
    return !m_File.isReadable() || m_Stream.atEnd();
}

QorVariant FileStreamObjectModel::close(MethodArgs&)
{
    m_Stream.flush();
    m_File.close();
    return QorVariant();
}

QorVariant FileStreamObjectModel::setWriteBOM(MethodArgs& args)
{
    bool write = true;
    args.GetArg(0, write);
    // The toolkit would write a mark again in the middle of the text.
    if (!m_Written)
        m_Stream.setGenerateByteOrderMark(write);
    return QorVariant();
}

QorVariant FileStreamObjectModel::setCodec(MethodArgs& args)
{
    std::wstring name;
    if (!args.GetArg(0, name))
        return ThrowRequiredArgMissing(0, name);
    if (QTextCodec* codec = QTextCodec::codecForName(QString::fromStdWString(name).toLatin1()))
        m_Stream.setCodec(codec);
    return QorVariant();
}
