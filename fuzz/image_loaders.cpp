// links: qor_lib
// Pictures from outside: PNG bytes as the 3DM reader hands them over, and files in any format the toolkit
// reads (background images, page images).  What loads is scaled down and written back as PNG.
#include "render/ImageScaling.h"
#include "render/Images.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Some formats (SVG with text) need the toolkit's fonts, as they have in the application.
    static QGuiApplication* s_App = []
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_image_loaders";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)s_App;
    if (size == 0)
        return 0;
    QImage image;
    if (data[0] & 1)
    {
        LoadQImageFromMemoryBuffer(image, data + 1, size - 1);
    }
    else
    {
        static const QString path = QDir::temp().filePath(QStringLiteral("qor_fuzz_image_%1").arg(getpid()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
        file.close();
        LoadQImage(image, path.toStdWString());
    }
    if (image.isNull() || image.width() * qint64(image.height()) > 1 << 20)
        return 0;
    QImage half;
    ScaleQImage(image, std::max(1, image.width() / 2), std::max(1, image.height() / 2), half);
    ByteVector png;
    if (WriteQImageToMemoryBuffer(image, png))
    {
        QImage back;
        LoadQImageFromMemoryBuffer(back, png);
    }
    return 0;
}
