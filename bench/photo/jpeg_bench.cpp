// JPEG loading against its goals, on a 6000 x 4000 photo-like picture made
// here: load (read the file and its header) under 2 ms; load plus first
// bitmap within 1.15x of libjpeg-turbo's djpeg on the same file; resident
// peak of a fresh load and draw within compressed size + one bitmap + 64 MiB.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "jpeg_encode.h"
#include "jpeg_image.h"
#include "memory_growth.h"
#include "photo_like_image.h"
#include "photo_scaler.h"

extern char** environ;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int64_t kMiB = 1024 * 1024;

// The two test files, written once to the temp folder and removed at exit.
struct BenchFiles {
    std::string baseline;
    std::string progressive;

    BenchFiles()
    {
        const QImage photo = PhotoLikeImage(kWidth, kHeight);
        const std::string folder = QDir::tempPath().toStdString() + "/";
        const std::string stem = "kvadrel_bench_" + std::to_string(getpid());
        baseline = Write(folder + stem + "_baseline.jpg", EncodeJpeg(photo, 90, false));
        progressive = Write(folder + stem + "_progressive.jpg", EncodeJpeg(photo, 90, true));
    }
    ~BenchFiles()
    {
        std::remove(baseline.c_str());
        std::remove(progressive.c_str());
    }

    static std::string Write(const std::string& path, const QByteArray& bytes)
    {
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
        return path;
    }

    const std::string& Path(int64_t progressiveArg) const { return progressiveArg ? progressive : baseline; }
};

const BenchFiles& Files()
{
    static const BenchFiles files;
    return files;
}

QByteArray ReadFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void Label(benchmark::State& state)
{
    state.SetLabel(state.range(0) ? "progressive" : "baseline");
}

void BM_Load(benchmark::State& state)
{
    const std::string& path = Files().Path(state.range(0));
    for (auto _ : state) {
        auto picture = TJPEGImage::FromBytes(ReadFile(path));
        benchmark::DoNotOptimize(picture->Width());
    }
    Label(state);
}
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadAndFirstBitmap(benchmark::State& state)
{
    const std::string& path = Files().Path(state.range(0));
    for (auto _ : state) {
        auto picture = JpegPicture(ReadFile(path));
        benchmark::DoNotOptimize(picture->Whole().constBits());
    }
    Label(state);
}
BENCHMARK(BM_LoadAndFirstBitmap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The reference: djpeg's default decode (islow DCT, fancy upsampling) of the
// same file, in a child process, including its start-up.
void BM_Djpeg(benchmark::State& state)
{
    std::string path = Files().Path(state.range(0));
    char program[] = "/usr/bin/djpeg";
    char outfileOption[] = "-outfile";
    char devNull[] = "/dev/null";
    char* argv[] = {program, outfileOption, devNull, path.data(), nullptr};
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("djpeg not started (package libjpeg-turbo-progs)");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("djpeg failed");
            break;
        }
    }
    Label(state);
}
BENCHMARK(BM_Djpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// Which format to decode colour photos to: the decode itself, and the first
// step of the preview's scaler, which works in RGB32.
void BM_DecodeAndHalve(benchmark::State& state)
{
    const QByteArray compressed = ReadFile(Files().Path(0));
    const QImage::Format format = state.range(0) ? QImage::Format_RGB32 : QImage::Format_RGB888;
    for (auto _ : state) {
        QImage bitmap;
        DecodeJpegBitmap(compressed, format, bitmap);
        if (state.range(1))
            benchmark::DoNotOptimize(HalveImage(bitmap).constBits());
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    state.SetLabel(std::string(state.range(0) ? "RGB32" : "RGB888") + (state.range(1) ? " + halve" : ""));
}
BENCHMARK(BM_DecodeAndHalve)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

// Loads and draws the photo, and keeps it while its growth is read.
TMemoryGrowth MemoryGrowthOfLoadAndDraw(const std::string& path)
{
    return MemoryGrowthOf([&path] {
        std::shared_ptr<TPicture> picture = JpegPicture(ReadFile(path));
        benchmark::DoNotOptimize(picture->Whole().constBits());
        return std::shared_ptr<void>(picture);
    });
}

void BM_PeakMemory(benchmark::State& state)
{
    const std::string& path = Files().Path(state.range(0));
    TMemoryGrowth growth;
    for (auto _ : state)
        growth = MemoryGrowthOfLoadAndDraw(path);
    const int64_t compressed = QFile(QString::fromStdString(path)).size();
    const int64_t bitmap = BitmapBytes(kWidth, kHeight, kJpegColourFormat == QImage::Format_RGB32 ? 4 : 3);
    const int64_t budget = compressed + bitmap + 64 * kMiB;
    state.counters["peak_MiB"] = double(growth.peak) / kMiB;
    state.counters["after_MiB"] = double(growth.afterward) / kMiB;
    state.counters["budget_MiB"] = double(budget) / kMiB;
    state.counters["within"] = growth.peak >= 0 && growth.peak <= budget ? 1 : 0;
    Label(state);
}
BENCHMARK(BM_PeakMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
