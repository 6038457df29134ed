#include "fileio/ONBackgroundImages.h"

#include "objectmodel/ObjectModel.h"
#include "objectmodel/ViewObjectModel.h"
#include "render/FrameSettings.h"
#include "render/Images.h"
#include "runtime/Log.h"
#include "views/BackgroundImage.h"

#include "platform/opennurbs/ON_BinaryArchive.h"

#include <QString>

#include <cmath>
#include <string>

const ON_UUID GUID_BackgroundImageTable = ON_UuidFromString("0F997D5A-000D-4CAA-819A-8117C8138A8A");

namespace
{
constexpr int c_GlobalSettingsRecord = 1;
constexpr int c_ImageRecord = 1;
constexpr int c_PixelsRecord = 2;
// An image record without its name: the name's count, the frame's 12 doubles, width, height, hidden.
constexpr int c_ImageRecordFixedLength = 4 + 12 * 8 + 2 * 8 + 1;
// The smallest record: its id and length.
constexpr uint64_t c_RecordHeaderLength = 8;

bool WritePoint(ON_BinaryArchive& archive, const BasePoint3D<double>& p)
{
    return archive.WriteDouble(p.x) && archive.WriteDouble(p.y) && archive.WriteDouble(p.z);
}

bool ReadPoint(ON_BinaryArchive& archive, BasePoint3D<double>& p)
{
    return archive.ReadDouble(&p.x) && archive.ReadDouble(&p.y) && archive.ReadDouble(&p.z);
}

bool Finite(const BasePoint3D<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool WriteImage(ON_BinaryArchive& archive, const BackgroundImage& image)
{
    const QString name = QString::fromStdWString(ToStoredImageFileName(image.fileName));
    ByteVector png;
    const bool pixels = image.embedded && WriteQImageToMemoryBuffer(image.image, png);
    if (image.embedded && !pixels)
        QOR_LOG("3DM save: background image " << name.toStdString()
                                              << " has no pixels to embed; its name is kept");
    const BaseParamPlane<double>& f = image.frame;
    bool ok =
        archive.WriteInt(pixels ? 2 : 1) && archive.WriteInt(c_ImageRecord) &&
        archive.WriteInt(c_ImageRecordFixedLength + 2 * int(name.size())) &&
        archive.WriteInt(int(name.size())) &&
        archive.WriteShort(size_t(name.size()), reinterpret_cast<const unsigned short*>(name.utf16())) &&
        WritePoint(archive, f.origin) && WritePoint(archive, f.xaxis) && WritePoint(archive, f.yaxis) &&
        WritePoint(archive, f.zaxis) && archive.WriteDouble(image.width) &&
        archive.WriteDouble(image.height) && archive.WriteBool(image.hidden);
    if (pixels)
        ok = ok && archive.WriteInt(c_PixelsRecord) && archive.WriteInt(int(png.size() + 4)) &&
             archive.WriteInt(int(png.size())) && archive.WriteByte(png.size(), png.data());
    return ok;
}

// A record's id and length; false when the length does not fit in what is left of the table.
bool BeginRecord(ON_BinaryArchive& archive, int& id, uint64_t& length, uint64_t& start)
{
    int size = -1;
    if (!archive.ReadInt(&id) || !archive.ReadInt(&size) || size < 0 ||
        uint64_t(size) > archive.BytesLeftInChunk())
        return false;
    length = uint64_t(size);
    start = archive.CurrentPosition();
    return true;
}

// Passes over what a reader left of a record: later versions may append fields.
bool EndRecord(ON_BinaryArchive& archive, uint64_t start, uint64_t length)
{
    const uint64_t read = archive.CurrentPosition() - start;
    return read <= length && (read == length || archive.SeekFromCurrentPosition(int64_t(length - read)));
}

bool ReadGlobalSettings(ON_BinaryArchive& archive, uint64_t length, ONBackgroundImageTable& table)
{
    unsigned char values[3] = {};
    if (length < 3 || !archive.ReadChar(3, values))
        return false;
    // Values the view has no name for would leave its properties unreadable: the view keeps its own.
    table.settingsPresent = values[0] <= BackgroundImageDrawOrder_Above &&
                            values[1] <= BackgroundImageShowIn_OrthoOnly && values[2] <= 100;
    if (table.settingsPresent)
    {
        table.drawOrder = values[0];
        table.showIn = values[1];
        table.transparency = values[2];
    }
    else
        QOR_LOG("3DM load: background-image options " << int(values[0]) << " " << int(values[1]) << " "
                                                      << int(values[2])
                                                      << " are out of range; left unchanged");
    return true;
}

// What an image record holds, before the image is made.
struct ImageRecord
{
    bool present = false;
    std::wstring fileName;
    BaseParamPlane<double> frame;
    double width = 0;
    double height = 0;
    bool hidden = false;
};

bool ReadImageRecord(ON_BinaryArchive& archive, uint64_t length, ImageRecord& record)
{
    int count = -1;
    if (length < uint64_t(c_ImageRecordFixedLength) || !archive.ReadInt(&count) || count < 0 ||
        uint64_t(c_ImageRecordFixedLength) + 2 * uint64_t(count) > length)
        return false;
    std::u16string name(size_t(count), u'\0');
    if (!archive.ReadShort(name.size(), reinterpret_cast<unsigned short*>(name.data())))
        return false;
    BaseParamPlane<double>& f = record.frame;
    if (!ReadPoint(archive, f.origin) || !ReadPoint(archive, f.xaxis) || !ReadPoint(archive, f.yaxis) ||
        !ReadPoint(archive, f.zaxis) || !archive.ReadDouble(&record.width) ||
        !archive.ReadDouble(&record.height) || !archive.ReadBool(&record.hidden))
        return false;
    record.fileName =
        FromStoredImageFileName(QString::fromUtf16(name.data(), qsizetype(name.size())).toStdWString());
    // A placement that is not finite would spoil every bound and drawing of the view: such an image is
    // dropped.
    record.present = Finite(f.origin) && Finite(f.xaxis) && Finite(f.yaxis) && Finite(f.zaxis) &&
                     std::isfinite(record.width) && std::isfinite(record.height);
    if (!record.present)
        QOR_LOG("3DM load: background image " << QString::fromStdWString(record.fileName).toStdString()
                                              << " has no finite placement; left out");
    return true;
}

bool ReadPixelsRecord(ON_BinaryArchive& archive, uint64_t length, ByteVector& png)
{
    int count = -1;
    if (length < 4 || !archive.ReadInt(&count) || count < 0 || uint64_t(count) > length - 4)
        return false;
    png.resize(size_t(count));
    return archive.ReadByte(png.size(), png.data());
}

CRefPtr<BackgroundImage> MakeImage(const ImageRecord& record, const ByteVector& png,
                                   const std::wstring& documentPath)
{
    CRefPtr<BackgroundImage> image;
    if (!png.empty())
        CreateBackgroundImage(png.data(), png.size(), image);
    if (image)
        image->embedded = true;
    else
        CreateBackgroundImage(record.fileName, documentPath, image);
    if (!image)
        return image;
    image->fileName = record.fileName;
    image->frame = record.frame;
    image->width = record.width;
    image->height = record.height;
    image->hidden = record.hidden;
    return image;
}

bool ReadImage(ON_BinaryArchive& archive, const std::wstring& documentPath, ONBackgroundImageTable& table)
{
    int records = -1;
    if (!archive.ReadInt(&records) || records < 0 ||
        !archive.CanRead(uint64_t(records), c_RecordHeaderLength))
        return false;
    ImageRecord record;
    ByteVector png;
    for (int i = 0; i < records; ++i)
    {
        int id = 0;
        uint64_t length = 0, start = 0;
        if (!BeginRecord(archive, id, length, start))
            return false;
        bool ok = true;
        if (id == c_ImageRecord)
            ok = ReadImageRecord(archive, length, record);
        else if (id == c_PixelsRecord)
            ok = ReadPixelsRecord(archive, length, png);
        if (!ok || !EndRecord(archive, start, length))
            return false;
    }
    // Pixels without a name and placement have nowhere to go.
    if (record.present)
        if (CRefPtr<BackgroundImage> image = MakeImage(record, png, documentPath))
            table.images.push_back(image);
    return true;
}
} // namespace

bool WriteBackgroundImageUserTable(ON_BinaryArchive& archive)
{
    const std::list<CRefPtr<BackgroundImage>>& images = GetBackgroundImageManager().images;
    if (images.empty())
        return true;
    const FrameSettings& settings = GetFrameSettings();
    bool ok = archive.BeginWrite3dmUserTable(GUID_BackgroundImageTable, false, 0, 0) && archive.WriteInt(1) &&
              archive.WriteInt(c_GlobalSettingsRecord) && archive.WriteInt(3) &&
              archive.WriteChar(static_cast<unsigned char>(settings.backgroundImageDrawOrder)) &&
              archive.WriteChar(static_cast<unsigned char>(settings.backgroundImageShowIn)) &&
              archive.WriteChar(static_cast<unsigned char>(settings.backgroundImageTransparency)) &&
              archive.WriteInt(int(images.size()));
    for (const CRefPtr<BackgroundImage>& image : images)
        ok = ok && WriteImage(archive, *image);
    return ok && archive.EndWrite3dmUserTable();
}

bool ReadBackgroundImageUserTable(ON_BinaryArchive& archive, const std::wstring& documentPath,
                                  ONBackgroundImageTable& table)
{
    table.settingsPresent = false;
    int globals = -1;
    if (!archive.ReadInt(&globals) || globals < 0 ||
        !archive.CanRead(uint64_t(globals), c_RecordHeaderLength))
        return false;
    for (int i = 0; i < globals; ++i)
    {
        int id = 0;
        uint64_t length = 0, start = 0;
        if (!BeginRecord(archive, id, length, start) ||
            (id == c_GlobalSettingsRecord && !ReadGlobalSettings(archive, length, table)) ||
            !EndRecord(archive, start, length))
            return false;
    }
    int images = -1;
    // Every image has at least its record count.
    if (!archive.ReadInt(&images) || images < 0 || !archive.CanRead(uint64_t(images), 4))
        return false;
    for (int i = 0; i < images; ++i)
        if (!ReadImage(archive, documentPath, table))
            return false;
    return true;
}

void ApplyBackgroundImageTable(const ONBackgroundImageTable& table)
{
    if (table.settingsPresent)
    {
        FrameSettings& settings = GetFrameSettings();
        settings.backgroundImageDrawOrder = table.drawOrder;
        settings.backgroundImageShowIn = table.showIn;
        settings.backgroundImageTransparency = table.transparency;
        if (ObjectModel* root = GetObjectModel())
        {
            PropertyChangeEventSource& view = root->GetViewObjectModel()->GetPropertyChangeEventSource();
            for (const wchar_t* name :
                 {L"backgroundImageDrawOrder", L"backgroundImageShowIn", L"backgroundImageTransparency"})
                view.NotifyChanged(name);
        }
    }
    for (const CRefPtr<BackgroundImage>& image : table.images)
        AddBackgroundImage(image.Get());
}

std::wstring ToStoredImageFileName(const std::wstring& name)
{
    if (name.empty() || name.front() != L'/')
        return name;
    std::wstring stored = L"z:" + name;
    for (wchar_t& c : stored)
        if (c == L'/')
            c = L'\\';
    return stored;
}

std::wstring FromStoredImageFileName(const std::wstring& stored)
{
    if (stored.size() <= 2 || (stored[0] != L'z' && stored[0] != L'Z') || stored[1] != L':' ||
        stored[2] != L'\\')
        return stored;
    std::wstring name = stored.substr(2);
    for (wchar_t& c : name)
        if (c == L'\\')
            c = L'/';
    return name;
}
