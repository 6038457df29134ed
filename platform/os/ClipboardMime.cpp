#include "platform/os/ClipboardMime.h"

namespace
{
// The type of a clipboard name that has no registered type: "Qor geometry clip" travels as
// "application/x-qor-geometry-clip".
QString DynamicType(const char* pasteboardName)
{
    return QStringLiteral("application/x-") +
           QString::fromLatin1(pasteboardName).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

QString Normalized(const QString& type)
{
    QString result = type.toLower();
    result.remove(QLatin1Char(' '));
    return result;
}
} // namespace

QString ClipboardMimeType(int format)
{
    switch (format)
    {
    case 0:
        return DynamicType("Qor geometry clip");
    case 6:
        return QStringLiteral("application/illustrator");
    case 7:
        return QStringLiteral("application/pdf");
    case 8:
        return DynamicType("Rhino3dm");
    case 10:
        return QStringLiteral("image/png");
    case 11:
        return QStringLiteral("image/bmp");
    case 12:
        return QStringLiteral("text/plain;charset=utf-8");
    case 13:
        return QStringLiteral("text/plain;charset=utf-16");
    default:
        // 3DM in other applications' flavours and the classic Illustrator type have no MIME form.
        return QString();
    }
}

bool MimeTypeConformsTo(const QString& type, const QString& flavor)
{
    const QString a = Normalized(type);
    const QString b = Normalized(flavor);
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a == b || a.section(QLatin1Char(';'), 0, 0) == b;
}
