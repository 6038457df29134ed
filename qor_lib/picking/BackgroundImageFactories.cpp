/*
 * Turns the inputs of three geometry factories into the frame, width and height of a background
 * image, and offers image snap points to point pickers. An Update with enough input writes
 * straight to the image and then calls BackgroundImagesChanged. The aligning and wheel factories
 * compute from a frame saved beforehand, so setImage or Initialize must come before Update. Commit
 * records an undo unit for the image, while the two factories that override Cancel either take the
 * new image out of the list or put the old placement back.
 */
#include "picking/BackgroundImageFactories.h"

#include "commands/FactoryRegistry.h"
#include "picking/PointPicker.h"
#include "render/ImageDialogs.h"
#include "runtime/FileUtils.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"
#include "views/ViewLinks.h"

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

constexpr double c_Zero = 1e-12;
constexpr double c_ZeroSq = 1e-24;

constexpr GeometryFactoryBase::InputData c_PlaceInputs[] = {
    {FactoryInput_String, L"FileName"}, {FactoryInput_CoordinateFrame, L"Base"}, {FactoryInput_Point, L"Corner"}};
constexpr GeometryFactoryBase::InputData c_AlignInputs[] = {
    {FactoryInput_Point, L"P1"}, {FactoryInput_Point, L"P2"}, {FactoryInput_Point, L"P3"}, {FactoryInput_Point, L"P4"}};
constexpr GeometryFactoryBase::InputData c_RotateWheelInputs[] = {{FactoryInput_ObjectList, L"Objects"},
                                                                  {FactoryInput_CoordinateFrame, L"Frame"}};

// N comes from the array type, so the reported count follows the table when an input is added.
// Either output may be null, and the pointer handed out stays valid because the tables have static
// storage.
template <size_t N>
void Answer(const GeometryFactoryBase::InputData (&inputs)[N], const GeometryFactoryBase::InputData** table,
            unsigned long* count)
{
    if (table)
        *table = inputs;
    if (count)
        *count = N;
}

// Rounding noise becomes an exact zero, so callers can compare with == 0: 1e-13 gives 0, while
// 1e-12 itself is kept.
double Snapped(double value)
{
    return std::abs(value) < c_Zero ? 0 : value;
}

std::wstring Text(const wchar_t* key)
{
    // The link may be unset; the key then serves as its own label.
    const auto getText = GetViewLinks().getText;
    return getText ? getText(key) : std::wstring(key);
}

// Argument 0 as the object it must be: the required-argument error when it is missing, the invalid-argument
// error when it is no object.
bool ObjectArg(MethodArgs& args, QorScriptable*& object, QorVariant& error)
{
    if (args.GetCount() == 0 || args.GetArgs()[0].IsUndefined())
    {
        error = ThrowRequiredArgMissing(0, object);
        return false;
    }
    if (!args.GetArg(0, object) || !object)
    {
        error = ThrowInvalidArgument(0);
        return false;
    }
    return true;
}

// Argument 0 as the background image it must be, or the script error.
bool ImageArg(MethodArgs& args, CRefPtr<BackgroundImage>& image, QorVariant& error)
{
    QorScriptable* object = nullptr;
    if (!ObjectArg(args, object, error))
        return false;
    image = dynamic_cast<BackgroundImage*>(object);
    if (!image)
    {
        error = ThrowInvalidArgument(0);
        return false;
    }
    return true;
}

// Registration is a side effect of initialising this constant. The wheel factory is not registered
// here; it is given its image through Initialize.
const bool s_Registered = []
{
    RegisterFactoryClass(BackgroundImageFactory::GetFactoryName(), &FactoryCreator<BackgroundImageFactory>);
    RegisterFactoryClass(AlignBackgroundImageFactory::GetFactoryName(),
                         &FactoryCreator<AlignBackgroundImageFactory>);
    return true;
}();
} // namespace

const wchar_t* const pBackgroundImageRotateWheelFactoryName = L"backgroundimagerotatewheel";


// The caller must supply room for nine points. The order is fixed: corners, edge midpoints,
// centre, so for a 4 by 2 image the last entry is (2, 1).
void GetBackgroundImageSnapPoints(const BackgroundImage& image, BackgroundImageSnapPoint points[9])
{
    const double w = image.width, h = image.height;
    const BackgroundImageSnapPoint all[9] = {{0, 0, L"End"},         {w, 0, L"End"},         {0, h, L"End"},
                                             {w, h, L"End"},         {w / 2, 0, L"Mid"},     {w / 2, h, L"Mid"},
                                             {0, h / 2, L"Mid"},     {w, h / 2, L"Mid"},     {w / 2, h / 2, L"Cen"}};
    std::copy(std::begin(all), std::end(all), points);
}

void AddBackgroundImageSnaps(QorScriptable* object)
{
    PointPicker* picker = AsPointPicker(object);
    if (!picker)
        return;
    for (const CRefPtr<BackgroundImage>& image : GetBackgroundImageManager().images)
    {
        // An image being edited offers no points, or it could snap to itself while it moves.
        if (image->hidden || image->editing)
            continue;
        BackgroundImageSnapPoint points[9];
        GetBackgroundImageSnapPoints(*image, points);
        for (const BackgroundImageSnapPoint& point : points)
            picker->AddSnapPoint(image->frame.Evaluate(point.x, point.y, 0), Text(point.key));
    }
}

// --- "backgroundimage" -----------------------------------------------------------------------------------

QOR_SCRIPTABLE_MEMBERS(BackgroundImageFactory, GeometryFactoryBase)
{
    table.Method(L"getOpenFileName", &BackgroundImageFactory::getOpenFileName);
    table.Method(L"addSnaps", &BackgroundImageFactory::addSnaps);
}

void BackgroundImageFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    Answer(c_PlaceInputs, table, count);
}

// Fits the picture to the dragged box in the base frame: corner minus origin gives signed extents,
// the picture's aspect enlarges one of them if needed, and the origin moves so that the base point
// stays a corner. The first usable call creates the image; later ones only reshape it.
void BackgroundImageFactory::Update()
{
    if (IsUpdateDisabled())
        return;
    // Set before the inputs are read, so Commit can tell that an Update ran even if it returned
    // early.
    m_Updated = true;
    if (GetState() != State_Active)
        return;
    std::wstring fileName;
    BaseParamPlane<double> frame;
    P3 corner;
    if (!GetStringInput(0, fileName) || !GetCoordinateFrameInput(1, frame) || !GetPointInput(2, corner))
        return;
    double dx = (corner - frame.origin).Dot(frame.xaxis), dy = (corner - frame.origin).Dot(frame.yaxis);
    // A drag without extent along one axis of the base plane, to a corner off that plane: the rectangle
    // stands in the plane through the base point that holds the corner.
    if ((std::abs(dx) < c_Zero || std::abs(dy) < c_Zero) &&
        std::abs(corner.Dot(frame.zaxis) - frame.origin.Dot(frame.zaxis)) > c_Zero)
    {
        ReorientDegenerateRectFrame(frame, corner);
        // The axes have changed, so both extents must be measured again.
        dx = (corner - frame.origin).Dot(frame.xaxis);
        dy = (corner - frame.origin).Dot(frame.yaxis);
    }
    // Noise must not choose a side: a dx of -1e-13 would otherwise pass the dx < 0 test below and
    // put the whole picture on the other side of the base point.
    dx = Snapped(dx);
    dy = Snapped(dy);
    if (dx == 0 && dy == 0)
        return;
    // One image serves the whole drag; a file name changed later has no effect on it.
    if (!m_Image)
    {
        CreateBackgroundImage(fileName, L"", m_Image);
        AddBackgroundImageAtFront(m_Image.Get());
    }
    const QImage& picture = m_Image->image;
    // Without pixels there is no aspect to divide by, so frame and size stay as they are.
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return;
    // The smallest rectangle of the picture's aspect that holds the dragged box, anchored at the base point.
    const double W = picture.width(), H = picture.height();
    double a = std::abs(dx), b = std::abs(dy);
    // A 400 by 200 picture dragged to 3 by 2 has a / b = 1.5, below 2, so b stays 2 and a grows to
    // 4; dragged to 6 by 2, b grows to 3. The zero tests come first and keep a / b from dividing
    // by zero.
    if (a == 0)
        a = b * W / H;
    else if (b == 0 || a / b > W / H)
        b = a * H / W;
    else
        a = b * W / H;
    // The origin is the rectangle's (0, 0) corner, so a drag to the negative side shifts it by the
    // fitted size, not the dragged one, and the axes keep their directions: dx = -3 with a = 4
    // moves it by 4.
    if (dx < 0)
        frame.origin = frame.origin - frame.xaxis * a;
    if (dy < 0)
        frame.origin = frame.origin - frame.yaxis * b;
    m_Image->frame = frame;
    m_Image->width = a;
    m_Image->height = b;
    BackgroundImagesChanged();
}

void BackgroundImageFactory::Commit()
{
    if (GetState() != State_Active)
        return;
    // Keeps the factory alive to the end of the call, even if the base Commit causes the last
    // outside reference to be released.
    const CRefPtr<BackgroundImageFactory> self(this);
    if (!m_Image && !m_Updated)
        Update();
    // The undo unit needs the image, so it is made before the reference is dropped.
    CreateRemoveUndoUnit(m_Image.Get());
    m_Image.Reset();
    // The base ends the factory; the image it made stays in the list and no update may make another.
    SetUpdateDisabled(true);
    GeometryFactoryBase::Commit();
}

void BackgroundImageFactory::Cancel()
{
    if (GetState() != State_Active)
        return;
    const CRefPtr<BackgroundImageFactory> self(this);
    // An image exists only if some Update got far enough to create it; the change is announced
    // only when the removal reports success.
    if (m_Image && RemoveBackgroundImageEntries(m_Image.Get()))
        BackgroundImagesChanged();
    m_Image.Reset();
    GeometryFactoryBase::Cancel();
}

QorVariant BackgroundImageFactory::getOpenFileName(MethodArgs&)
{
    std::wstring name;
    if (!GetImageOpenFileName(name))
        return std::wstring();
    return name;
}

QorVariant BackgroundImageFactory::addSnaps(MethodArgs& args)
{
    QorScriptable* picker = nullptr;
    QorVariant error;
    if (!ObjectArg(args, picker, error))
        return error;
    // AddBackgroundImageSnaps silently ignores other objects, so the script error has to come from
    // here.
    if (!AsPointPicker(picker))
        return ThrowInvalidArgument(0);
    AddBackgroundImageSnaps(picker);
    return QorVariant();
}

// --- "alignbackgroundimage" ------------------------------------------------------------------------------

QOR_SCRIPTABLE_MEMBERS(AlignBackgroundImageFactory, GeometryFactoryBase)
{
    table.Method(L"setImage", &AlignBackgroundImageFactory::setImage);
}

void AlignBackgroundImageFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    Answer(c_AlignInputs, table, count);
}

// Shifts p1 onto p3 while P4 is still open, and with P4 also turns and scales so that p2 meets p4.
// The frame is built from the saved one, so repeated calls during a drag do not add up.
void AlignBackgroundImageFactory::Update()
{
    P3 p1, p2, p3, p4;
    if (!m_Image || !GetPointInput(0, p1) || !GetPointInput(1, p2) || !GetPointInput(2, p3))
        return;
    const bool withP4 = GetPointInput(3, p4);
    const BaseParamPlane<double>& saved = m_SavedFrame;
    p1 = saved.ProjectZ(p1);
    p2 = saved.ProjectZ(p2);
    p3 = saved.ProjectZ(p3);
    p4 = saved.ProjectZ(p4);
    BaseMatrix<double> transform;
    if (!withP4)
    {
        const P3 move = p3 - p1;
        transform.m[3][0] = move.x;
        transform.m[3][1] = move.y;
        transform.m[3][2] = move.z;
    }
    else
    {
        const P3 d1 = p2 - p1, d2 = p4 - p3;
        // Coinciding points give no direction to normalise and no length to divide by.
        if (d1.LengthSq() >= c_ZeroSq && d2.LengthSq() >= c_ZeroSq)
        {
            const P3 z = saved.zaxis;
            // Both frames share the saved normal, so going from one to the other is a turn about
            // that normal plus a shift.
            const auto frameAlong = [&](const P3& origin, const P3& direction)
            {
                const P3 x = direction.Normalized();
                return BaseParamPlane<double>(origin, x, z.Cross(x).Normalized(), z);
            };
            // If P1 to P2 measures 2 and P3 to P4 measures 6, s is 3 and a 4 by 2 image becomes 12
            // by 6.
            const double s = d2.Length() / d1.Length();
            m_Image->width = s * m_SavedWidth;
            m_Image->height = s * m_SavedHeight;
            BaseMatrix<double> scale;
            transform.FrameToFrame(frameAlong(p1, d1), frameAlong(p3, d2));
            // Scaling about p3 leaves that point fixed, so p1 stays on its target.
            BaseMatrix<double>::Multiply(transform, scale.Scaling(p3, s, s, s), transform);
        }
    }
    m_Image->frame = TransformParamPlane(transform, saved);
    BackgroundImagesChanged();
}

void AlignBackgroundImageFactory::Commit()
{
    if (GetState() != State_Active)
        return;
    const CRefPtr<AlignBackgroundImageFactory> self(this);
    if (!IsUpdated())
        Update();
    CreatePositionUndoUnit(m_Image.Get(), m_SavedFrame, m_SavedWidth, m_SavedHeight);
    m_Image.Reset();
    GeometryFactoryBase::Commit();
}

void AlignBackgroundImageFactory::Cancel()
{
    if (GetState() != State_Active)
        return;
    const CRefPtr<AlignBackgroundImageFactory> self(this);
    if (m_Image)
    {
        m_Image->frame = m_SavedFrame;
        m_Image->width = m_SavedWidth;
        m_Image->height = m_SavedHeight;
        BackgroundImagesChanged();
    }
    m_Image.Reset();
    GeometryFactoryBase::Cancel();
}

QorVariant AlignBackgroundImageFactory::setImage(MethodArgs& args)
{
    QorVariant error;
    if (!ImageArg(args, m_Image, error))
        return error;
    // This snapshot is the base of later Updates, the old state for undo and what Cancel restores;
    // calling setImage after an Update makes the moved placement the new base.
    m_SavedFrame = m_Image->frame;
    m_SavedWidth = m_Image->width;
    m_SavedHeight = m_Image->height;
    return QorVariant();
}

// --- The rotation wheels' factory ------------------------------------------------------------------------

void BackgroundImageRotateWheelFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    Answer(c_RotateWheelInputs, table, count);
}

// A null image is accepted; Update and Commit then do nothing.
void BackgroundImageRotateWheelFactory::Initialize(BackgroundImage* image)
{
    GeometryFactoryBase::Initialize(nullptr);
    m_Image = image;
    if (image)
        m_SavedFrame = image->frame;
}

void BackgroundImageRotateWheelFactory::Update()
{
    BaseParamPlane<double> frame;
    if (!m_Image || !GetCoordinateFrameInput(1, frame))
        return;
    // The saved frame is transformed, not the current one, so the input holds the total turn since
    // Initialize: 30 and then 45 degrees end at 45, not 75.
    m_Image->frame = TransformParamPlane(BaseMatrix<double>::FromFrame(frame), m_SavedFrame);
    BackgroundImagesChanged();
}

void BackgroundImageRotateWheelFactory::Commit()
{
    // Update changes only the frame, so the current width and height are also the old ones.
    if (m_Image)
        CreatePositionUndoUnit(m_Image.Get(), m_SavedFrame, m_Image->width, m_Image->height);
}
