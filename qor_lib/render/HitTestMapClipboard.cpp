// The diagnostic copy of the active viewport's hit-test map: each pixel's id as its four colour bytes
// (red the lowest), so that an image viewer shows which object owns which pixel.

#include "render/HitTestMap.h"
#include "render/ViewportHitTestMaps.h"
#include "views/ActiveViewport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <cstring>

void CopyHitTestMapToClipboard()
{
    Viewport* viewport = GetActiveViewport();
    if (!viewport)
        return;
    const HitTestMap& map = GetViewportHitTestMap(*viewport);
    const uint32_t width = map.GetWidth(), height = map.GetHeight();
    if (width == 0 || height == 0)
        return;
    QImage image(int(width), int(height), QImage::Format_RGBX8888);
    for (uint32_t y = 0; y < height; ++y)
    {
        uchar* row = image.scanLine(int(y));
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t id = map.GetId(x, y);
            const uchar bytes[4] = {uchar(id), uchar(id >> 8), uchar(id >> 16), uchar(id >> 24)};
            std::memcpy(row + size_t(x) * 4, bytes, 4);
        }
    }
    QGuiApplication::clipboard()->setImage(image);
}
