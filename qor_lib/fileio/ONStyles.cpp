/*
 * Turns the layer table of a 3DM archive into object styles. LoadStylesFrom3DMFile opens the file,
 * reads the start sections and steps past the earlier tables, since the archive is read in
 * sequence. It then has ReadONLayerTable collect the layers and converts them one by one.
 */
#include "fileio/ONStyles.h"

#include "fileio/ONSession.h"

#include "platform/opennurbs/ON_3dmSettings.h"
#include "platform/opennurbs/ON_Archives.h"
#include "platform/opennurbs/ON_Layer.h"

#include <QFile>

#include <cstdio>

void ConvertONLayerToObjectStyle(const ON_Layer* layer, CRefPtr<ObjectStyle>& style)
{
    if (!layer)
        return;
    const ON_Color c = layer->Color();
    // Packs the colour with red in the high byte: red 255, green 128, blue 0 gives 0xFF8000.
    CreateObjectStyle(static_cast<uint32_t>(c.Red() << 16 | c.Green() << 8 | c.Blue()), layer->Name(), style);
}

void ReadONLayerTable(ON_BinaryArchive& archive, std::vector<std::unique_ptr<ON_Layer>>& layers)
{
    if (!archive.BeginRead3dmLayerTable())
        return;
    for (;;)
    {
        ON_Layer* layer = nullptr;
        // Remembered so that a failed read which consumed nothing can be told from one that moved
        // on.
        const std::uint64_t before = archive.CurrentPosition();
        const int rc = archive.Read3dmLayer(&layer);
        if (rc == 0)
            break;
        if (rc < 0 || !layer)
        {
            delete layer;
            // Without this test a damaged record that does not advance the archive would be read
            // again forever.
            if (archive.BytesLeftInChunk() == 0 || archive.CurrentPosition() == before)
                break;
            layer = new ON_Layer();
            layer->SetLayerIndex(static_cast<int>(layers.size()));
        }
        layers.emplace_back(layer);
    }
    archive.EndRead3dmLayerTable();
}

void LoadStylesFrom3DMFile(const std::wstring& path, std::vector<CRefPtr<ObjectStyle>>& styles)
{
    const QByteArray name = QFile::encodeName(QString::fromStdWString(path));
    // Declared before the session and the archive, so it is destroyed after them and the file
    // stays open as long as the archive can use it. The deleter is not called for a null file.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name.constData(), "rb"), std::fclose);
    if (!file)
        return;
    // The buffer has to be set before the first read from the stream.
    std::setvbuf(file.get(), nullptr, _IOFBF, 16384);
    ONSession session;
    ON_BinaryFile archive(ON::archive_mode::read3dm, file.get());
    int version = 0;
    ON_wString comment;
    ON_3dmProperties properties;
    ON_3dmSettings settings;
    if (!archive.Read3dmStartSection(&version, comment) || !archive.Read3dmProperties(properties) ||
        !archive.Read3dmSettings(settings))
        return;
    // The tables before the layers are passed over.
    if (archive.BeginRead3dmBitmapTable())
        archive.EndRead3dmBitmapTable();
    if (archive.BeginRead3dmTextureMappingTable())
        archive.EndRead3dmTextureMappingTable();
    if (archive.BeginRead3dmMaterialTable())
        archive.EndRead3dmMaterialTable();
    if (archive.BeginRead3dmLinetypeTable())
        archive.EndRead3dmLinetypeTable();
    std::vector<std::unique_ptr<ON_Layer>> layers;
    ReadONLayerTable(archive, layers);
    for (const std::unique_ptr<ON_Layer>& layer : layers)
    {
        CRefPtr<ObjectStyle> style;
        ConvertONLayerToObjectStyle(layer.get(), style);
        styles.push_back(style);
    }
}
