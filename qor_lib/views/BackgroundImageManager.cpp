// The background-image list, the making of images, their undo units on the live editor's stack, and what
// the document asks of the images (whether there are any, their bounds, scaling with the units, clearing
// them for a new document and at shutdown).

#include "views/BackgroundImage.h"

#include "database/DatabaseServices.h"
#include "database/DocumentFileServices.h"
#include "database/GeometryDatabase.h"
#include "database/SceneQueries.h"
#include "database/UndoStack.h"
#include "database/VisibleObjectCaches.h"
#include "objects/ObjectTypes.h"
#include "runtime/DocumentComponents.h"
#include "runtime/FileUtils.h"

#include <algorithm>

namespace
{
// Not owned. Null while no editor is tracked, and then edits go through without an undo unit.
UndoStack* s_EditorUndoStack = nullptr;

// One step on the editor's stack. It holds a counted reference to its image, so an image taken out
// of the list stays alive for as long as a unit can still put it back.
class BackgroundImageUndoUnit : public IUndoUnit
{
public:
    enum Kind
    {
        Kind_Position,
        Kind_Remove,
        Kind_Reinsert,
    };

    BackgroundImageUndoUnit(Kind kind, BackgroundImage* image) : m_Kind(kind), m_Image(image) {}

    // Position kind: the placement to restore.
    BaseParamPlane<double> savedFrame;
    double savedWidth = 0;
    double savedHeight = 0;
    // Re-insert kind: the entry the image followed, or null for the front.
    CRefPtr<BackgroundImage> previousImage;

    // Each kind records its inverse first, so that undo and redo alternate through the editor's stack.
    void Exec() override
    {
        BackgroundImage* image = m_Image.Get();
        if (!image)
            return;
        switch (m_Kind)
        {
        case Kind_Remove:
            // Remove() records the re-insertion and announces the change itself, hence the return
            // instead of a break to the common ending.
            image->Remove();
            return;
        case Kind_Reinsert:
            // The inverse needs no position: Remove() looks up the predecessor at the time it
            // runs.
            CreateRemoveUndoUnit(image);
            Reinsert(image);
            break;
        case Kind_Position:
            // The current placement has to be recorded before it is overwritten. With a width of
            // 10 and a savedWidth of 4, the new unit stores 10 and the image becomes 4; running
            // that unit swaps them back.
            CreatePositionUndoUnit(image, image->frame, image->width, image->height);
            image->frame = savedFrame;
            image->width = savedWidth;
            image->height = savedHeight;
            break;
        }
        BackgroundImagesChanged();
    }

private:
    // Puts the image right behind previousImage, or at the front when that is null or has left the
    // list meanwhile. If B was removed from A, B, C, previousImage is A and B returns between A
    // and C.
    void Reinsert(BackgroundImage* image) const
    {
        std::list<CRefPtr<BackgroundImage>>& images = GetBackgroundImageManager().images;
        auto at = images.begin();
        if (previousImage)
        {
            const auto previous = std::find_if(images.begin(), images.end(), [&](const CRefPtr<BackgroundImage>& e)
                                               { return e.Get() == previousImage.Get(); });
            if (previous != images.end())
                at = std::next(previous);
        }
        images.insert(at, CRefPtr<BackgroundImage>(image));
    }

    Kind m_Kind;
    CRefPtr<BackgroundImage> m_Image;
};

// Skipping images without extent matters: a new image is a single point at the world origin until
// it is sized, and would stretch the box to there.
void UniteBounds(BoundingBox& box)
{
    for (const CRefPtr<BackgroundImage>& image : GetBackgroundImageManager().images)
        if (!image->hidden && image->HasExtent())
            box.Union(image->GetBoundingBox());
}

// The projection plays no part, as the four corners are fed whatever the view. A false from the
// callback ends the walk and is passed on.
bool AddCorners(const ViewProjection&, IBoundingPointCallback* callback)
{
    for (const CRefPtr<BackgroundImage>& image : GetBackgroundImageManager().images)
    {
        if (image->hidden || !image->HasExtent())
            continue;
        BasePoint3D<double> corners[4];
        image->GetBoundingPoints(corners);
        if (!callback->AddPoints(corners, 4))
            return false;
    }
    return true;
}

// A change of the document's units scales the images about the world origin with the model.
void ScaleImages(double factor)
{
    for (const CRefPtr<BackgroundImage>& image : GetBackgroundImageManager().images)
    {
        // The frame's axes are directions and keep their length; only the origin and the size
        // scale. With a factor of 25.4, an image at (2, 0, 0) and 10 wide moves to (50.8, 0, 0)
        // and becomes 254 wide. Hidden images scale too.
        image->frame.origin = image->frame.origin * factor;
        image->width *= factor;
        image->height *= factor;
    }
    if (!GetBackgroundImageManager().images.empty())
        BackgroundImagesChanged();
}

// The value is of no interest: its initializer runs for the side effect of hooking the functions
// above into the database, file, scene and teardown services.
const bool s_Installed = []
{
    GetDatabaseServices().anyBackgroundImages = [] { return !GetBackgroundImageManager().images.empty(); };
    GetDatabaseServices().scaleBackgroundImages = &ScaleImages;
    GetDocumentFileServices().clearBackgroundImages = &ClearAllBackgroundImages;
    GetDocumentFileServices().keepBackgroundImages = []() -> std::function<void()>
    {
        // The copied list holds references, so the images outlive a clearing of the real one.
        // Calling the returned function brings back the same objects in the same order and
        // replaces whatever the list holds by then.
        return [kept = GetBackgroundImageManager().images]
        {
            GetBackgroundImageManager().images = kept;
            BackgroundImagesChanged();
        };
    };
    GetSceneServices().uniteBackgroundImageBounds = &UniteBounds;
    GetSceneServices().addBackgroundImageCorners = &AddCorners;
    SetDocumentTeardownStep(DocumentTeardownStep::BackgroundImages, &ClearAllBackgroundImages);
    return true;
}();
} // namespace

BackgroundImageManager& GetBackgroundImageManager()
{
    // Built on the first call, so initializers in other source files can use it whatever order
    // they run in.
    static BackgroundImageManager s_Manager;
    return s_Manager;
}

BackgroundImageLinks& GetBackgroundImageLinks()
{
    static BackgroundImageLinks links;
    return links;
}

void BackgroundImagesChanged()
{
    InvalidateDynamicVisibleCache();
    IncrementGeometryDatabaseRevision();
}

void AddBackgroundImage(BackgroundImage* image)
{
    if (!image)
        return;
    GetBackgroundImageManager().images.emplace_back(image);
    InvalidateDynamicVisibleCache();
}

void AddBackgroundImageAtFront(BackgroundImage* image)
{
    if (!image)
        return;
    GetBackgroundImageManager().images.emplace_front(image);
    BackgroundImagesChanged();
}

bool RemoveBackgroundImageEntries(BackgroundImage* image)
{
    // The entries may hold the last references: keep the image alive until the list is done with it.
    const CRefPtr<BackgroundImage> keep(image);
    // The comparison needs the count that std::list::remove_if returns since C++20; under earlier
    // standards it returns nothing.
    return GetBackgroundImageManager().images.remove_if([image](const CRefPtr<BackgroundImage>& entry)
                                                        { return entry.Get() == image; }) > 0;
}

void ClearAllBackgroundImages()
{
    std::list<CRefPtr<BackgroundImage>>& images = GetBackgroundImageManager().images;
    // An empty list returns early so that the revision does not advance for nothing. Clearing
    // records no undo, and an image that an undo unit still refers to lives on outside the list.
    if (images.empty())
        return;
    images.clear();
    BackgroundImagesChanged();
}

std::wstring GetImageFileName(const std::wstring& fileName, const std::wstring& documentPath)
{
    if (FileExists(fileName) || documentPath.empty())
        return fileName;
    // For "C:/scans/plan.png" and a document in "D:/job/", this gives "D:/job/plan.png". The parts
    // are joined as they are, so the directory has to end in its separator. Whether the second
    // file exists is not checked here.
    return GetFileDirectory(documentPath) + GetFileFileName(fileName);
}

void CreateBackgroundImage(const std::wstring& fileName, const std::wstring& documentPath,
                           CRefPtr<BackgroundImage>& out)
{
    out = new BackgroundImage;
    // The name is kept as given, even when the pixels come from the document's folder.
    out->fileName = fileName;
    if (const auto load = GetBackgroundImageLinks().loadImage)
        load(out->image, GetImageFileName(fileName, documentPath));
}

void CreateBackgroundImage(const void* bytes, size_t length, CRefPtr<BackgroundImage>& out)
{
    out = new BackgroundImage;
    const auto load = GetBackgroundImageLinks().loadPng;
    // Unlike in the file form, a failure drops the object. On success fileName is still empty,
    // since bytes carry no name.
    if (!load || !load(out->image, bytes, length))
        out.Reset();
}

void TrackBackgroundImageEditor(UndoStack* stack)
{
    s_EditorUndoStack = stack;
}

void ForgetBackgroundImageEditor(UndoStack* stack)
{
    // When a second editor is tracked before the first one is gone, the late call of the first
    // finds another stack here and leaves it in place.
    if (s_EditorUndoStack == stack)
        s_EditorUndoStack = nullptr;
}

UndoStack* GetBackgroundImageUndoStack()
{
    return s_EditorUndoStack;
}

void CreateRemoveUndoUnit(BackgroundImage* image)
{
    if (image && s_EditorUndoStack)
        s_EditorUndoStack->AddUndoUnit(new BackgroundImageUndoUnit(BackgroundImageUndoUnit::Kind_Remove, image));
}

// The placement comes from the caller and not from the image, so a drag can record where it began
// after the image has already moved.
void CreatePositionUndoUnit(BackgroundImage* image, const BaseParamPlane<double>& frame, double width,
                            double height)
{
    if (!image || !s_EditorUndoStack)
        return;
    auto* unit = new BackgroundImageUndoUnit(BackgroundImageUndoUnit::Kind_Position, image);
    unit->savedFrame = frame;
    unit->savedWidth = width;
    unit->savedHeight = height;
    s_EditorUndoStack->AddUndoUnit(unit);
}

void BackgroundImage::Remove()
{
    std::list<CRefPtr<BackgroundImage>>& images = GetBackgroundImageManager().images;
    if (s_EditorUndoStack)
    {
        // The neighbour has to be looked up while the image is still in the list.
        const auto entry = std::find_if(images.begin(), images.end(),
                                        [this](const CRefPtr<BackgroundImage>& e) { return e.Get() == this; });
        auto* unit = new BackgroundImageUndoUnit(BackgroundImageUndoUnit::Kind_Reinsert, this);
        // The first entry has no predecessor, and neither has an image that is not listed;
        // previousImage then stays null, which means the front.
        if (entry != images.end() && entry != images.begin())
            unit->previousImage = std::prev(entry)->Get();
        s_EditorUndoStack->AddUndoUnit(unit);
    }
    // Without an undo unit or another holder, the list may own the last reference and this call
    // may destroy the object, so no member may be touched after it.
    RemoveBackgroundImageEntries(this);
    BackgroundImagesChanged();
}
