#include "render/Images.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <limits>

namespace
{
// Reads the picture when its header announces a size within the limits.
bool Read(QImageReader& reader, QImage& image)
{
    image = QImage();
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > c_MaxImageSide || size.height() > c_MaxImageSide ||
                           static_cast<long long>(size.width()) * size.height() > c_MaxImagePixels))
        return false;
    // Formats whose header gives no size are held to the same limit while decoding.
    reader.setAutoTransform(false);
    QImage read;
    if (!reader.read(&read) || read.isNull() || read.width() > c_MaxImageSide || read.height() > c_MaxImageSide ||
        static_cast<long long>(read.width()) * read.height() > c_MaxImagePixels)
        return false;
    image = read.format() == QImage::Format_ARGB32 ? read : read.convertToFormat(QImage::Format_ARGB32);
    return !image.isNull();
}
} // namespace

bool LoadQImage(QImage& image, const std::wstring& fileName)
{
    QImageReader reader(QString::fromStdWString(fileName));
    return Read(reader, image);
}

bool LoadQImageFromMemoryBuffer(QImage& image, const void* bytes, size_t length)
{
    image = QImage();
    if (!bytes || length == 0 || length > size_t(std::numeric_limits<int>::max()))
        return false;
    const QByteArray data = QByteArray::fromRawData(static_cast<const char*>(bytes), int(length));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    reader.setDecideFormatFromContent(false);
    return Read(reader, image);
}

bool LoadQImageFromMemoryBuffer(QImage& image, const ByteVector& bytes)
{
    return LoadQImageFromMemoryBuffer(image, bytes.data(), bytes.size());
}

bool WriteQImageToMemoryBuffer(const QImage& image, ByteVector& bytes)
{
    // Encoded once, and the result checked: a truncated picture must not end up in a saved file.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
    {
        bytes.clear();
        return false;
    }
    bytes.assign(encoded.begin(), encoded.end());
    return true;
}
