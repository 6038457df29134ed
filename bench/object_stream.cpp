// links: qor_lib
// The object stream with 10,000 mixed objects (points, construction lines, curves of three segments and
// box B-reps, each with its state), written and read as undo records are; throughput in MB/s of the
// raw stream (the stream's own bytes before compression), in both directions.
#include "database/Serialize.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int c_ObjectCount = 10000;

std::vector<CRefPtr<GeomObjectBase>> MakeObjects()
{
    std::vector<CRefPtr<GeomObjectBase>> objects;
    for (int i = 0; i < c_ObjectCount; ++i)
    {
        const double x = i;
        switch (i % 10)
        {
        case 0:
        {
            BaseParamPlane<double> frame;
            frame.origin = {x, 0, 0};
            objects.emplace_back(CreateBox(frame, 1, 2, 3));
            break;
        }
        case 1:
        case 2:
        case 3:
        {
            const BasePoint3D<double> points[] = {{x, 0, 0}, {x + 1, 1, 0}, {x + 2, 0, 1}, {x + 3, 2, 2}};
            objects.emplace_back(CreatePolylineCurve(points, 4));
            break;
        }
        case 4:
        case 5:
            objects.emplace_back(CreateConstructionLine({{x, 0, 0}, {x, 1, 0}}, false));
            break;
        default:
            objects.emplace_back(CreatePointObject({x, 1, 2}));
            break;
        }
        objects.back()->SetName(L"Object " + std::to_wstring(i));
    }
    return objects;
}

uint64_t WriteAll(Serializer& writer, const std::vector<CRefPtr<GeomObjectBase>>& objects,
                  std::vector<uint8_t>& bytes)
{
    writer.Init();
    for (const CRefPtr<GeomObjectBase>& object : objects)
        writer.WriteObject(object, false, false, false, nullptr);
    writer.GetCompressedData(bytes);
    return writer.GetRawTotal();
}

void BM_WriteObjects(benchmark::State& state)
{
    const std::vector<CRefPtr<GeomObjectBase>> objects = MakeObjects();
    Serializer writer(ObjectStream::c_PageSize);
    std::vector<uint8_t> bytes;
    uint64_t raw = 0;
    for (auto _ : state)
    {
        raw = WriteAll(writer, objects, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(raw) * state.iterations());
    state.counters["compressed_bytes"] = double(bytes.size());
    state.counters["raw_bytes"] = double(raw);
}
BENCHMARK(BM_WriteObjects)->Unit(benchmark::kMillisecond);

void BM_ReadObjects(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    uint64_t raw = 0;
    {
        // The written objects are gone before reading, so every object is made anew.
        Serializer writer(ObjectStream::c_PageSize);
        raw = WriteAll(writer, MakeObjects(), bytes);
    }
    Unserializer reader(ObjectStream::c_PageSize);
    for (auto _ : state)
    {
        reader.Init(bytes.data(), bytes.size());
        std::list<CRefPtr<GeomObjectBase>> objects;
        reader.ReadObjects(objects, true, nullptr, nullptr);
        if (objects.size() != c_ObjectCount)
            state.SkipWithError("objects lost");
    }
    state.SetBytesProcessed(int64_t(raw) * state.iterations());
}
BENCHMARK(BM_ReadObjects)->Unit(benchmark::kMillisecond);
} // namespace
