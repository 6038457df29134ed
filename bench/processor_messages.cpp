// links: qor_lib
// A large result crossing the processor link: building its payload in pages, and reassembling it on the
// receiving side from socket-sized reads.
#include "commands/ProcessorMessages.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
std::vector<uint8_t> Block(size_t size)
{
    std::vector<uint8_t> block(size);
    for (size_t i = 0; i < size; ++i)
        block[i] = static_cast<uint8_t>(i * 31);
    return block;
}

// Mesh-sized pieces, as a result with display meshes is written.
void BuildPayload(benchmark::State& state)
{
    const size_t total = size_t(state.range(0)) << 20;
    const std::vector<uint8_t> piece = Block(4096);
    for (auto _ : state)
    {
        InterProcessMemorySender sender;
        sender.Begin(nullptr, ProcessorMessage_Result, 1);
        for (size_t written = 0; written < total; written += piece.size())
            sender.AddData(piece.data(), piece.size());
        InterProcessMemorySenderData data;
        sender.End(&data);
        benchmark::DoNotOptimize(data.pages.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}
BENCHMARK(BuildPayload)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

void ReassemblePayload(benchmark::State& state)
{
    const size_t total = size_t(state.range(0)) << 20;
    InterProcessMemorySender sender;
    sender.Begin(nullptr, ProcessorMessage_Result, 1);
    const std::vector<uint8_t> payload = Block(total);
    sender.AddData(payload.data(), payload.size());
    InterProcessMemorySenderData data;
    sender.End(&data);
    QByteArray wire;
    QBuffer device(&wire);
    device.open(QIODevice::WriteOnly);
    data.Send(&device);
    device.close();
    for (auto _ : state)
    {
        device.open(QIODevice::ReadOnly);
        InterProcessMemoryReceiver receiver;
        while (!receiver.ReceiveData(&device))
        {
        }
        benchmark::DoNotOptimize(receiver.GetPayload().data());
        device.close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}
BENCHMARK(ReassemblePayload)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);
} // namespace

