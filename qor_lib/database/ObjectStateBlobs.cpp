#include "database/ObjectStateBlobs.h"

#include "database/Serialize.h"
#include "objects/ObjectServices.h"

#include <new>

bool SerializeVersionedObjectState(const GeomObjectBase* object, std::vector<uint8_t>& bytes,
                                   bool includeSubObjects, std::vector<uint32_t>* styleMap)
{
    if (!object)
        return false;
    try
    {
        Serializer& serializer = GetSmallPageSer();
        serializer.Init();
        serializer.WriteVersionedObjectState(object, includeSubObjects, styleMap);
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

bool UnserializeVersionedObjectState(GeomObjectBase* object, const std::vector<uint8_t>& bytes,
                                     bool includeSubObjects)
{
    if (!object || bytes.empty())
        return false;
    try
    {
        Unserializer& unserializer = GetSmallPageUnser();
        unserializer.Init(bytes.data(), bytes.size());
        ChunkHeader header;
        unserializer.ReadChunkHeader(header);
        if (header.type != ObjectStreamChunk_VersionedObjectState)
            return false;
        unserializer.ReadVersionedObjectState(header, object, includeSubObjects);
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

namespace
{
// Objects pass their versioned state (without sub-objects) through these blobs.
const bool s_Installed = []
{
    ObjectServices& services = GetObjectServices();
    services.serializeVersionedObjectState = [](const GeomObjectBase* object, std::vector<unsigned char>& blob)
    { return SerializeVersionedObjectState(object, blob, false, nullptr); };
    services.unserializeVersionedObjectState = [](GeomObjectBase* object, const std::vector<unsigned char>& blob)
    { return UnserializeVersionedObjectState(object, blob, false); };
    return true;
}();
} // namespace
