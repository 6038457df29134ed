#include "tessellation/MeshSettingsRecord.h"

#include "commands/AsyncFactoryCalculation.h"
#include "commands/ProcessorMessages.h"
#include "tessellation/MeshSettings.h"

#include <cstring>

namespace
{
constexpr size_t c_RecordSize = 24;
constexpr size_t c_DetailedInflectionsOffset = 16;
constexpr size_t c_DegradeLargeSurfacesOffset = 17;

const bool s_Installed = []
{
    SetAddDisplayMeshSettings(
        [](InterProcessMemorySender& sender)
        {
            MeshSettings settings;
            GetMeshSettings(settings);
            AddMeshSettings(sender, settings);
        });
    return true;
}();
} // namespace

void AddMeshSettings(InterProcessMemorySender& sender, const MeshSettings& settings)
{
    uint8_t record[c_RecordSize] = {};
    std::memcpy(record, &settings.trimAngleDegrees, 8);
    std::memcpy(record + 8, &settings.srfAngleDegrees, 8);
    record[c_DetailedInflectionsOffset] = settings.doDetailedInflections ? 1 : 0;
    record[c_DegradeLargeSurfacesOffset] = settings.degradeLargeSurfaces ? 1 : 0;
    sender.AddData(record, sizeof(record));
}

bool ReadMeshSettings(InterProcessMemoryReceiver& receiver, MeshSettings& settings)
{
    if (receiver.GetPayload().empty())
        return true;
    uint8_t record[c_RecordSize];
    if (!receiver.ReadBytes(record, sizeof(record)))
        return false;
    std::memcpy(&settings.trimAngleDegrees, record, 8);
    std::memcpy(&settings.srfAngleDegrees, record + 8, 8);
    settings.doDetailedInflections = record[c_DetailedInflectionsOffset] != 0;
    settings.degradeLargeSurfaces = record[c_DegradeLargeSurfacesOffset] != 0;
    return true;
}
