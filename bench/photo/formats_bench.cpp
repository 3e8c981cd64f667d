// The formats besides JPEG against JPEG, on one 6000 x 4000 photo-like
// picture made here and saved as JPEG (quality 90), PNG, WebP (lossy,
// quality 90) and HEIC (libheif's quality 50, its default, which gives a
// file the size phones write, and quality 90, a camera's): the header read
// at load, and the first draw, which decodes the photo and makes the
// preview's first copy of it. Each is also given as a ratio to the JPEG's
// time of the same run ("x_jpeg"), and with the resident peak of a fresh
// load and draw. Last, the dearest HEIF that is still decoded: a grid of
// tiles of noise at the highest quality, as many as the estimate lets
// through. For the HEIF files the estimate of the decode's processor time
// is given too ("estimate_s"), which the first draw should stay below.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "jpeg_encode.h"
#include "memory_growth.h"
#include "heif_image.h"
#include "photo_files.h"
#include "photo_like_image.h"
#include "picture_file.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int64_t kMiB = 1024 * 1024;
// The preview's photo in the worked example of the layout.
const QSize kPreviewSize(274, 182);

constexpr int kFiles = 6;
const char* const kFormats[kFiles] = {"jpg", "png", "webp", "heic q50", "heic q90", "heic dearest"};
const char* const kExtensions[kFiles] = {"jpg", "png", "webp", "heic", "heic", "heic"};

// A grid of 8 tiles across of 512 x 512 noise at the highest quality, with
// as many rows as the estimate of its decode lets through.
QByteArray DearestHeif()
{
    const QByteArray tile = HeifPhotoFile(NoiseImage(512, 512), THeifCodec::Hevc, 1, {}, {}, 100);
    QByteArray dearest;
    for (int rows = 1; rows <= 16; ++rows) {
        const QByteArray grid = HeifGridFile(tile, rows, 8, 4096, uint32_t(512 * rows));
        if (THeifImage::FromBytes(grid, "HEIF")->DecodeSeconds() > kMaxHeifDecodeSeconds)
            break;
        dearest = grid;
    }
    return dearest;
}

// The files, written once to the temp folder and removed at exit.
struct BenchFiles {
    std::string paths[kFiles];

    BenchFiles()
    {
        const QImage photo = PhotoLikeImage(kWidth, kHeight);
        const std::string stem = QDir::tempPath().toStdString() + "/kvadrel_formats_bench_" + std::to_string(getpid());
        const QByteArray bytes[] = {
            EncodeJpeg(photo, 90, false),
            QtPhotoFile(photo, "png"),
            QtPhotoFile(photo, "webp", 90),
            HeifPhotoFile(photo, THeifCodec::Hevc, 1, {}, {}, 50, true),
            HeifPhotoFile(photo, THeifCodec::Hevc, 1, {}, {}, 90, true),
            DearestHeif(),
        };
        for (int i = 0; i < kFiles; ++i) {
            paths[i] = stem + "_" + std::to_string(i) + "." + kExtensions[i];
            std::ofstream(paths[i], std::ios::binary).write(bytes[i].constData(), bytes[i].size());
        }
    }
    ~BenchFiles()
    {
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }
};

const BenchFiles& Files()
{
    static const BenchFiles files;
    return files;
}

// The JPEG's time of each benchmark, which runs first.
std::map<std::string, double>& JpegSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

void Report(benchmark::State& state, const std::string& name, double seconds)
{
    const int format = int(state.range(0));
    state.SetLabel(kFormats[format]);
    state.counters["file_MiB"] = double(std::ifstream(Files().paths[format], std::ios::binary | std::ios::ate).tellg()) / kMiB;
    if (std::string(kExtensions[format]) == "heic") {
        std::ifstream file(Files().paths[format], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        state.counters["estimate_s"] =
            THeifImage::FromBytes(QByteArray(bytes.data(), qsizetype(bytes.size())), "HEIF")->DecodeSeconds();
    }
    if (format == 0)
        JpegSeconds()[name] = seconds;
    else if (JpegSeconds().count(name) != 0)
        state.counters["x_jpeg"] = seconds / JpegSeconds()[name];
}

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_HeaderRead(benchmark::State& state)
{
    const std::string& path = Files().paths[state.range(0)];
    const double start = ProcessSeconds();
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(LoadPictureFile(path)->Width());
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
    }
    Report(state, "header", (ProcessSeconds() - start) / double(state.iterations()));
}
BENCHMARK(BM_HeaderRead)->DenseRange(0, kFiles - 1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Load, decode, and the preview's first scaled copy.
void BM_FirstDraw(benchmark::State& state)
{
    const std::string& path = Files().paths[state.range(0)];
    const double start = ProcessSeconds();
    for (auto _ : state) {
        try {
            auto picture = LoadPictureFile(path);
            benchmark::DoNotOptimize(picture->Shown(kPreviewSize, 1.0).constBits());
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
    }
    Report(state, "first draw", (ProcessSeconds() - start) / double(state.iterations()));
}
BENCHMARK(BM_FirstDraw)
    ->DenseRange(0, kFiles - 1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(3);

void BM_PeakMemory(benchmark::State& state)
{
    int64_t peak = -1;
    for (auto _ : state)
        peak = MemoryGrowthOf([path = Files().paths[state.range(0)]] {
                   std::shared_ptr<TPicture> picture = LoadPictureFile(path);
                   benchmark::DoNotOptimize(picture->Shown(kPreviewSize, 1.0).constBits());
                   return std::shared_ptr<void>(picture);
               }).peak;
    state.SetLabel(kFormats[state.range(0)]);
    state.counters["peak_MiB"] = double(peak) / kMiB;
}
BENCHMARK(BM_PeakMemory)->DenseRange(0, kFiles - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
