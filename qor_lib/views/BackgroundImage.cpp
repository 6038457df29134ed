/*
 * Implements the image object: its scripted properties, the loading of its pixels, its texture key
 * and its corners in model space. A setter that changes a field ends in BackgroundImagesChanged,
 * and a new file name also loads the pixels again. Loading and texture removal go through the
 * function pointers of GetBackgroundImageLinks, each tested for null before the call. The setters
 * record no undo; of the scripted members, only remove() reaches the editor's undo stack.
 */
#include "views/BackgroundImage.h"

#include "database/GeometryDatabase.h"
#include "runtime/FileUtils.h"
#include "script/CoordinateFrameOM.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"
#include "views/ViewportOperations.h"

#include <cmath>
#include <sstream>

namespace
{
constexpr double c_ZeroSize = 1e-12;

// The setters' common ending: the change shows and the document counts as changed.
template <typename T> bool Store(T& field, const T& value)
{
    // Assigning an equal value leaves the revision alone, and the false result lets put_fileName
    // skip its reload.
    if (field == value)
        return false;
    field = value;
    BackgroundImagesChanged();
    return true;
}
// A size too small to tell from none is ignored; any other, negative ones included, is stored.
void PutSize(double& field, const QorVariant& value)
{
    const double size = value.ToDouble();
    if (std::abs(size) <= c_ZeroSize)
        return;
    field = size;
    BackgroundImagesChanged();
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(BackgroundImage, QorScriptableBase)
{
    table.Property(L"fileName", &BackgroundImage::get_fileName, &BackgroundImage::put_fileName);
    table.Property(L"hidden", &BackgroundImage::get_hidden, &BackgroundImage::put_hidden);
    table.Property(L"embedded", &BackgroundImage::get_embedded, &BackgroundImage::put_embedded);
    table.Property(L"frame", &BackgroundImage::get_frame, &BackgroundImage::put_frame);
    table.Property(L"width", &BackgroundImage::get_width, &BackgroundImage::put_width);
    table.Property(L"height", &BackgroundImage::get_height, &BackgroundImage::put_height);
    table.Method(L"remove", &BackgroundImage::remove);
    table.Method(L"reload", &BackgroundImage::reload);
}

BackgroundImage::BackgroundImage() = default;

BackgroundImage::~BackgroundImage()
{
    // The texture key is built from this object's address, which a later image may get again, so
    // the texture has to leave the cache first.
    RemoveTextures();
}

void BackgroundImage::Reload()
{
    const GeometryDatabase* database = GetGeometryDatabase();
    const std::wstring resolved = GetImageFileName(fileName, database ? database->GetCurrentFileName() : L"");
    if (!FileExists(resolved))
        return;
    // The key stays the same whatever the pixels are, so a texture left in the cache would go on
    // standing for the old picture. Without an installed loader the image stays null from here.
    RemoveTextures();
    image = QImage();
    if (const auto load = GetBackgroundImageLinks().loadImage)
        load(image, resolved);
    InvalidateViewports();
}

void BackgroundImage::RemoveTextures()
{
    if (const auto remove = GetBackgroundImageLinks().removeTexture)
        remove(GetTextureKey());
}

std::wstring BackgroundImage::GetTextureKey() const
{
    std::wostringstream key;
    key << L"$$BackgroundImage$$" << static_cast<const void*>(this);
    return key.str();
}

void BackgroundImage::GetBoundingPoints(BasePoint3D<double> points[4]) const
{
    // The order runs round the rectangle, so neighbours in the array share a side; the grips are
    // numbered in a different order.
    points[0] = frame.Evaluate(0, 0, 0);
    points[1] = frame.Evaluate(width, 0, 0);
    points[2] = frame.Evaluate(width, height, 0);
    points[3] = frame.Evaluate(0, height, 0);
}

BoundingBox BackgroundImage::GetBoundingBox() const
{
    BasePoint3D<double> points[4];
    GetBoundingPoints(points);
    BoundingBox box;
    box.Initialize(points, 4);
    return box;
}

bool BackgroundImage::HasExtent() const
{
    // Absolute values, because a width or height may be negative. A NaN fails the first
    // comparisons and an infinity the isfinite tests.
    return std::abs(width) > c_ZeroSize && std::abs(height) > c_ZeroSize && std::isfinite(width) &&
           std::isfinite(height);
}

QorVariant BackgroundImage::get_fileName()
{
    // A copy is converted, because the stored name has to stay as it is.
    std::wstring name = fileName;
    ProcessFileNameToUI(name);
    return ToScriptPath(name);
}

void BackgroundImage::put_fileName(QorVariant& value)
{
    std::wstring name = value.ToString();
    ProcessFileNameFromUI(name);
    // The native form is what gets compared and stored. Assigning the name already held loads
    // nothing; a script calls reload() for that.
    if (Store(fileName, ToNativePath(name)))
        Reload();
}

QorVariant BackgroundImage::get_hidden()
{
    return hidden;
}

void BackgroundImage::put_hidden(QorVariant& value)
{
    const bool hide = value.ToBool();
    // Tested ahead of Store, since otherwise assigning the current state would clear the
    // highlights below.
    if (hide == hidden)
        return;
    // Highlights are dropped on hiding and on showing alike, and before Store, so that the change
    // it announces already covers them.
    highlighted = false;
    std::fill(std::begin(gripHighlight), std::end(gripHighlight), false);
    Store(hidden, hide);
}

QorVariant BackgroundImage::get_embedded()
{
    return embedded;
}

void BackgroundImage::put_embedded(QorVariant& value)
{
    Store(embedded, value.ToBool());
}

QorVariant BackgroundImage::get_frame()
{
    return QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(frame)));
}

void BackgroundImage::put_frame(QorVariant& value)
{
    BaseParamPlane<double> plane;
    // A value that gives no plane leaves the frame alone. Unlike in Store, a frame equal to the
    // current one still counts as a change.
    if (!PlaneFromCoordinateFrame(plane, value))
        return;
    frame = plane;
    BackgroundImagesChanged();
}

QorVariant BackgroundImage::get_width()
{
    return width;
}

void BackgroundImage::put_width(QorVariant& value)
{
    PutSize(width, value);
}

QorVariant BackgroundImage::get_height()
{
    return height;
}

void BackgroundImage::put_height(QorVariant& value)
{
    PutSize(height, value);
}

QorVariant BackgroundImage::remove(MethodArgs&)
{
    Remove();
    return QorVariant();
}

QorVariant BackgroundImage::reload(MethodArgs&)
{
    Reload();
    return QorVariant();
}
