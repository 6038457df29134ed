// Style lists as object-stream blobs, the form in which undo keeps them.
#include "database/Serialize.h"
#include "database/Styles.h"

#include <new>

bool SerializeObjectStyles(std::vector<CRefPtr<ObjectStyle>>& styles, std::vector<uint8_t>& bytes)
{
    if (styles.empty())
        return false;
    try
    {
        Serializer& serializer = GetSmallPageSer();
        serializer.Init();
        for (const CRefPtr<ObjectStyle>& style : styles)
            serializer.WriteObjectStyle(style);
        serializer.GetCompressedData(bytes);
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

bool UnserializeObjectStyles(std::vector<CRefPtr<ObjectStyle>>& styles, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return false;
    try
    {
        Unserializer& unserializer = GetSmallPageUnser();
        unserializer.Init(bytes.data(), bytes.size());
        while (!unserializer.AtEnd())
        {
            ChunkHeader header;
            unserializer.ReadChunkHeader(header);
            if (header.type != ObjectStreamChunk_ObjectStyle)
                return false;
            CRefPtr<ObjectStyle> style;
            unserializer.ReadObjectStyle(header, style);
            styles.push_back(style);
        }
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
