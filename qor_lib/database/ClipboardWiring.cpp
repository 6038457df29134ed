// The object stream, the selection, the style list and the active construction plane take their places
// behind copy and paste when the library loads.
#include "database/ClipboardLinks.h"
#include "database/Selection.h"
#include "database/Serialize.h"
#include "database/Styles.h"
#include "runtime/ActiveCPlane.h"

#include <new>

namespace
{
// Clipboard streams use large pages: a copy is often a whole model.
constexpr uint64_t c_ClipPageSize = 200000;

bool WriteClip(const ClipWriteRequest& request, QByteArray& out)
{
    std::vector<uint32_t> styleMap;
    if (!request.styleRemap.empty())
    {
        styleMap.resize(request.styleRemap.rbegin()->first + 1);
        for (uint32_t i = 0; i < styleMap.size(); ++i)
            styleMap[i] = i;
        for (const auto& [from, to] : request.styleRemap)
            styleMap[from] = to;
    }
    std::vector<CRefPtr<ObjectStyle>>& styles = GetObjectStyleManager().GetStyles();
    try
    {
        Serializer stream(c_ClipPageSize);
        for (GeomObjectBase* object : request.objects)
            stream.WriteObject(object, false, false, false, &styleMap);
        for (uint32_t index : request.usedStyles)
            if (index < styles.size())
                stream.WriteObjectStyle(styles[index]);
        stream.WriteConstructionPlane(request.constructionPlane);
        std::unique_ptr<QByteArray> block;
        stream.GetCompressedData(block);
        if (!block)
            return false;
        out = *block;
        return true;
    }
    catch (const serialize_error&)
    {
        return false;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool ReadClip(const uint8_t* data, size_t length, bool buildMeshes, ClipContents& out)
{
    if (!data || length == 0)
        return false;
    std::vector<CRefPtr<ObjectStyle>> styles;
    try
    {
        Unserializer stream(data, length, c_ClipPageSize);
        stream.ReadObjects(out.objects, !buildMeshes, &styles, &out.frame);
    }
    catch (const serialize_error&)
    {
        out.objects.clear();
        return false;
    }
    catch (const std::bad_alloc&)
    {
        out.objects.clear();
        return false;
    }
    out.styles = std::move(styles);
    return true;
}

void MergeClipStyles(ClipContents& contents)
{
    auto* styles = std::any_cast<std::vector<CRefPtr<ObjectStyle>>>(&contents.styles);
    if (styles)
        MergeStyles(*styles, contents.objects);
}

const bool s_Installed = []
{
    ClipboardLinks& links = GetClipboardLinks();
    links.writeClip = &WriteClip;
    links.readClip = &ReadClip;
    links.clearSelection = [] { return ClearSelection(false, false); };
    links.mergeStyles = &MergeClipStyles;
    links.constructionPlane = &GetActiveCPlane;
    return true;
}();
} // namespace
