/*
 * Writes mesh settings through a sender, checks the raw bytes, then feeds altered copies of them
 * to a receiver to pin down what the reader accepts.
 */
#include "commands/ProcessorMessages.h"
#include "tessellation/MeshSettings.h"
#include "tessellation/MeshSettingsRecord.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MeshSettingsRecord, RoundTripsWithItsFixedLayoutAndReadsFlagsAsNonZero)
{
    const MeshSettings settings{12.5, 30, true, false};
    InterProcessMemorySender sender;
    sender.Begin(nullptr, ProcessorMessage_CalculateFactory, 1);
    AddMeshSettings(sender, settings);
    InterProcessMemorySenderData data;
    sender.End(&data);
    // Two doubles fill bytes 0 to 15, the flags take bytes 16 and 17, and six unused bytes make up
    // the 24.
    ASSERT_EQ(data.header.length, 24u);
    std::vector<uint8_t> payload(data.pages[0].data.get(), data.pages[0].data.get() + 24);
    double trim = 0;
    std::memcpy(&trim, payload.data(), 8);
    EXPECT_EQ(trim, 12.5);
    EXPECT_EQ(payload[16], 1);
    EXPECT_EQ(payload[17], 0);

    payload[16] = 0x40; // another writer's non-zero flag
    // Bytes 18 to 23 hold no setting, so junk there must not change the result.
    std::fill(payload.begin() + 18, payload.end(), 0xAB);
    InterProcessMemoryReceiver receiver;
    receiver.SetMessage(data.header, payload);
    MeshSettings read;
    ASSERT_TRUE(ReadMeshSettings(receiver, read));
    EXPECT_EQ(read.trimAngleDegrees, 12.5);
    EXPECT_EQ(read.srfAngleDegrees, 30);
    EXPECT_TRUE(read.doDetailedInflections);
    EXPECT_FALSE(read.degradeLargeSurfaces);

    // One byte short, the read must fail before consuming anything or overwriting the default trim
    // angle of 10.
    payload.resize(23);
    receiver.SetMessage(data.header, payload);
    MeshSettings untouched;
    EXPECT_FALSE(ReadMeshSettings(receiver, untouched));
    EXPECT_EQ(untouched.trimAngleDegrees, 10);
    EXPECT_EQ(receiver.GetReadPosition(), 0u);
}
