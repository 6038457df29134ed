// links: qor_lib
//
// 3DM data pasted from other programs may begin with a stated archive length that does not match what was
// received: the archive handed on must always lie inside the received bytes. The first input byte picks the
// clipboard format, the rest is the data (copied to a buffer of its exact size, so a read past it is found).

#include "database/DocumentClipboard.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto format = static_cast<ClipboardFormat_t>(data[0] % ClipboardFormat_None);
    const std::vector<uint8_t> received(data + 1, data + size);
    const uint8_t* archive = nullptr;
    size_t length = 0;
    Get3DMArchiveFromClipboardData(format, received.data(), received.size(), archive, length);
    if (length > 0 && (archive < received.data() || archive + length > received.data() + received.size()))
        std::abort();
    unsigned sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += archive[i];
    return static_cast<int>(sum & 0);
}
