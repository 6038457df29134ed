// links: qor_lib
// The script file stream reading outside bytes line by line under each codec a script may choose, with
// the byte-order-mark detection on: every read must end, at the end of the data, with atEOF true.
#include "objectmodel/FileStreamObjectModel.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("stream.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    static const wchar_t* const codecs[] = {L"UTF-8",      L"UTF-16",     L"UTF-16LE",   L"UTF-16BE",
                                            L"UTF-32",     L"UTF-32LE",   L"UTF-32BE",   L"ISO-8859-1",
                                            L"ISO-8859-15", L"Shift_JIS", L"no-such-codec"};
    for (const wchar_t* codec : codecs)
    {
        CRefPtr<FileStreamObjectModel> stream(new FileStreamObjectModel(path.toStdWString(), L"r"));
        const QorVariant name{std::wstring(codec)};
        MethodArgs codecArgs(1, &name), none(0, nullptr);
        stream->setCodec(codecArgs);
        // Each line takes at least one byte, so more reads than bytes means the reader is stuck.
        std::size_t reads = 0;
        while (!stream->get_atEOF().ToBool())
        {
            stream->readLine(none);
            if (++reads > size + 1)
                std::abort();
        }
        if (!stream->readLine(none).ToString().empty())
            std::abort();
    }
    return 0;
}
