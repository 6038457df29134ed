#pragma once

// Background images: reference pictures (scans, photographs, drawings) laid on rectangles in model space for
// tracing over.  They are not document objects: they live in one process-wide ordered list, whose order is
// the drawing order and decides ties in the editor's hit tests.  Their edits can be undone only while a
// background-image editor lives, on that editor's own undo stack.  Main thread only, except that both
// CreateBackgroundImage forms may build a new image on the file-loading thread before it enters the list.

#include "runtime/BoundingBox.h"
#include "runtime/ParamPlane.h"
#include "script/RefCounted.h"
#include "script/Scriptable.h"

#include <QImage>

#include <cstddef>
#include <list>
#include <string>

class QorVariant;
class MethodArgs;
class UndoStack;

class BackgroundImage : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(BackgroundImage)

public:
    BackgroundImage();
    ~BackgroundImage() override;

    // The name unchanged from its source; for an image read from a 3DM file the stored name, whether or not
    // the pixels came from the file.
    std::wstring fileName;
    // Origin at the picture's lower-left corner, x along its bottom row, y towards its top row; seen from
    // the z side the picture reads unmirrored.  Until its creator sizes it: a zero-size rectangle on the
    // world XY plane, which bounds and drawing skip.
    BaseParamPlane<double> frame;
    double width = 0;
    double height = 0;
    bool hidden = false;
    // Saving stores the pixels inside the file.
    bool embedded = false;
    // A drag, scale or rotation of this image is in progress.
    bool editing = false;
    // The whole image is the editor's active part.
    bool highlighted = false;
    // 32-bit ARGB after a successful load; null when nothing could be loaded.
    QImage image;
    bool showGrips = false;
    // Corner grips at (0, 0), (width, 0), (0, height), (width, height), then the rotation grip at
    // (width / 2, height).
    bool gripHighlight[5] = {};

    // Loads the file again, resolved against the document's current file; a missing file keeps the old
    // pixels.
    void Reload();
    void RemoveTextures();
    // The key of the image's texture in the texture cache, unique to the object for its lifetime.
    std::wstring GetTextureKey() const;
    // The corners (0, 0), (width, 0), (width, height), (0, height).
    void GetBoundingPoints(BasePoint3D<double> points[4]) const;
    BoundingBox GetBoundingBox() const;
    // Whether the image has an area to draw, bound or hit.
    bool HasExtent() const;
    // Takes every entry of the image out of the list (recording its re-insertion with an editor open).
    void Remove();

    QorVariant get_fileName();
    void put_fileName(QorVariant& value);
    QorVariant get_hidden();
    void put_hidden(QorVariant& value);
    QorVariant get_embedded();
    void put_embedded(QorVariant& value);
    QorVariant get_frame();
    void put_frame(QorVariant& value);
    QorVariant get_width();
    void put_width(QorVariant& value);
    QorVariant get_height();
    void put_height(QorVariant& value);
    QorVariant remove(MethodArgs& args);
    QorVariant reload(MethodArgs& args);
};

struct BackgroundImageManager
{
    std::list<CRefPtr<BackgroundImage>> images;
    // The corner-grip scaling mode of every image: 1 about the opposite corner, 0 about the centre.
    int scaleFromOppositeCorner = 1;
};

BackgroundImageManager& GetBackgroundImageManager();

// Appends without recording undo or bumping the revision (the 3DM reader's way in); null does nothing.
void AddBackgroundImage(BackgroundImage* image);
// Puts the image at the front of the list, as a new image made by a command goes.
void AddBackgroundImageAtFront(BackgroundImage* image);
// Every entry referring to the image leaves the list; true when one did.
bool RemoveBackgroundImageEntries(BackgroundImage* image);
void ClearAllBackgroundImages();
// The image is made even when its file cannot be loaded (its pixels are then null).
void CreateBackgroundImage(const std::wstring& fileName, const std::wstring& documentPath,
                           CRefPtr<BackgroundImage>& out);
// PNG bytes; out is null when they cannot be decoded.
void CreateBackgroundImage(const void* bytes, size_t length, CRefPtr<BackgroundImage>& out);
// The stored name when that file exists; else, with a document path, the name and extension in the
// document's folder; else the stored name.
std::wstring GetImageFileName(const std::wstring& fileName, const std::wstring& documentPath);

// The image-edit changes every edit ends with: the visible caches and the database revision.
void BackgroundImagesChanged();

// The live background-image editor's undo stack, where the image edits are recorded.  A new editor is
// tracked in place of any other; forgetting an editor that is no longer the tracked one changes nothing,
// so that no unit can reach a destroyed editor's stack.
void TrackBackgroundImageEditor(UndoStack* stack);
void ForgetBackgroundImageEditor(UndoStack* stack);
UndoStack* GetBackgroundImageUndoStack();

// With an editor open: a unit whose undo removes the image again (it undoes the image's addition).
void CreateRemoveUndoUnit(BackgroundImage* image);
// With an editor open: a unit restoring the placement given (the values from before the change).
void CreatePositionUndoUnit(BackgroundImage* image, const BaseParamPlane<double>& frame, double width,
                            double height);

// What the images ask of the renderer, which installs it: the loaders and the texture cache.  Until then
// no pixels are loaded and there is no texture to drop.
struct BackgroundImageLinks
{
    bool (*loadImage)(QImage& image, const std::wstring& fileName) = nullptr;
    bool (*loadPng)(QImage& image, const void* bytes, size_t length) = nullptr;
    void (*removeTexture)(const std::wstring& key) = nullptr;
};

BackgroundImageLinks& GetBackgroundImageLinks();
