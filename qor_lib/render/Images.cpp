#include "render/Images.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>
#include <limits>

namespace
{
// A PNG whose chunk announces more bytes than the data holds makes the decoder allocate and wait for them:
// such data is refused before decoding.  Other data passes.
bool PngChunksFit(QIODevice& device)
{
    static constexpr char c_Signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    char head[8];
    if (device.peek(head, 8) != 8 || std::memcmp(head, c_Signature, 8) != 0)
        return true;
    const qint64 size = device.size();
    bool fits = true;
    for (qint64 position = 8; position + 8 <= size;)
    {
        unsigned char header[8];
        if (!device.seek(position) || device.read(reinterpret_cast<char*>(header), 8) != 8)
            break;
        const qint64 length = qint64(header[0]) << 24 | qint64(header[1]) << 16 | qint64(header[2]) << 8 | header[3];
        if (length > 0x7FFFFFFF || position + 12 + length > size)
        {
            fits = false;
            break;
        }
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            break;
        position += 12 + length;
    }
    device.seek(0);
    return fits;
}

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
    image = QImage();
    const QString name = QString::fromStdWString(fileName);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly) || !PngChunksFit(file))
        return false;
    // The file name's extension tells the formats without a signature.
    QImageReader reader(&file, QFileInfo(name).suffix().toLatin1());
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
    if (!PngChunksFit(buffer))
        return false;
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
