// links: qor_lib
// Down-scaling an 8k picture to a quarter of its sides: the area-averaging scaler next to the toolkit's
// smooth scaling of the same picture. The toolkit spreads large scalings over its thread pool, so CPU time
// is counted over the whole process: the work each takes, whatever the load on the machine.
#include "render/ImageScaling.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace
{
const QImage& Picture()
{
    static const QImage picture = []
    {
        QImage image(7680, 4320, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
        {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgba(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF, 255);
        }
        return image;
    }();
    return picture;
}

void BM_DownScaleImageBits(benchmark::State& state)
{
    const QImage& src = Picture();
    QImage dst(src.width() / 4, src.height() / 4, QImage::Format_ARGB32);
    for (auto _ : state)
    {
        DownScaleImageBits(reinterpret_cast<const uint32_t*>(src.constBits()), src.width(), src.height(),
                           int(src.bytesPerLine()), reinterpret_cast<uint32_t*>(dst.bits()), dst.width(),
                           dst.height(), int(dst.bytesPerLine()));
        benchmark::DoNotOptimize(dst.constBits());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(src.width()) * src.height());
}
BENCHMARK(BM_DownScaleImageBits)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_QtSmoothScaling(benchmark::State& state)
{
    const QImage& src = Picture();
    for (auto _ : state)
    {
        QImage dst = src.scaled(src.width() / 4, src.height() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(dst.constBits());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(src.width()) * src.height());
}
BENCHMARK(BM_QtSmoothScaling)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
} // namespace
