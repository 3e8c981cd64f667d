// The preview against its goals: a keystroke's recomputation plus the
// repaint of the preview under 5 ms (median) with a 6000 x 4000 photo already
// decoded, the first draw of the sample photo on a fresh window, and the
// first draw of a 24-megapixel photo as stored, turned upright by its EXIF
// orientation (at most some 10 % dearer), and also in Adobe RGB. Each
// repetition times one keystroke or one first draw, so the aggregates are
// those of single events.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "controls/application.h"
#include "controls/platform_seams.h"
#include "jpeg_encode.h"
#include "jpeg_image.h"
#include "jpeg_markers.h"
#include "main_window.h"
#include "photo_like_image.h"
#include "sample_photo.h"
#include "settings_location.h"

namespace {

// Counts the photo's paints, to show that each timed repaint reached it.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A started, shown window (no settings file beside the benchmark: the
// defaults, ratio lock on).
std::unique_ptr<TMainWindow> ShownWindow()
{
    auto window = std::make_unique<TMainWindow>(TSettingsPlace{SettingsFilePath, SettingsFilePathToWrite});
    window->StartUp(window.get());
    window->Show();
    Settle();
    return window;
}

// The window of the keystroke benchmarks, holding a 6000 x 4000 photo that has
// been decoded and drawn once; freed before the QApplication.
std::unique_ptr<TMainWindow> largePhotoWindow;

TMainWindow& LargePhotoWindow()
{
    if (!largePhotoWindow) {
        largePhotoWindow = ShownWindow();
        TMainWindow& window = *largePhotoWindow;
        window.SetPhoto(JpegPicture(EncodeJpeg(PhotoLikeImage(6000, 4000), 90, false)));
        window.ShowPhotoFigures(&window);
        window.RecomputeMeasures(&window);
        window.matPanel->Widget()->repaint();
        Settle();
    }
    return *largePhotoWindow;
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// One keystroke: `field` alternates between two texts; the preview is then
// repainted at once.
void Keystroke(benchmark::State& state, TEdit* TMainWindow::*field, const char* first, const char* second)
{
    TMainWindow& window = LargePhotoWindow();
    PaintCounter counter;
    window.photoImage->Widget()->installEventFilter(&counter);
    static int keystrokes = 0;
    int timedPaints = 0;
    for (auto _ : state) {
        (window.*field)->SetText(QString::fromLatin1(++keystrokes % 2 ? first : second));
        window.matPanel->Widget()->repaint();
        state.PauseTiming();
        timedPaints += counter.paints;
        Settle();  // the edits' and labels' own repaints, not part of the preview
        counter.paints = 0;
        state.ResumeTiming();
    }
    window.photoImage->Widget()->removeEventFilter(&counter);
    const QImage& decoded = window.photo->Decoded(QSize(1, 1));  // the copy the preview holds
    state.counters["photo_px"] = double(decoded.width()) * decoded.height();
    state.counters["photo_w"] = window.photoImage->Widget()->width();
    state.counters["paints"] = timedPaints;
}

void BM_KeystrokeOpeningWidth(benchmark::State& state)
{
    // The lock is on: the opening's height follows, so the photo changes size.
    Keystroke(state, &TMainWindow::openingWidthEdit, "280", "291");
}

void BM_KeystrokeMatWidth(benchmark::State& state) { Keystroke(state, &TMainWindow::matWidthEdit, "400", "430"); }

// Decoding the sample photo, its first scaled copy and the paint, on a window
// that has never drawn this picture.
void BM_FirstDrawOfSamplePhoto(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TMainWindow> window = ShownWindow();
        window->SetPhoto(JpegPicture(SamplePhotoJpeg()));
        PaintCounter counter;
        window->photoImage->Widget()->installEventFilter(&counter);
        state.ResumeTiming();
        window->matPanel->Widget()->repaint();
        state.PauseTiming();
        state.counters["paints"] += counter.paints;
        window->photoImage->Widget()->removeEventFilter(&counter);
        window.reset();
        Settle();
        state.ResumeTiming();
    }
}

// The first draw of a 6000 x 4000 camera photo: its load, decode, the
// preview's pyramid and scaled copy, and the paint. Argument 0 as stored,
// 1 a portrait shot stored on its side (EXIF orientation 6), 2 that shot
// with an Adobe RGB profile.
void BM_FirstDrawOf24MegapixelPhoto(benchmark::State& state)
{
    static const QByteArray stored = EncodeJpeg(PhotoLikeImage(6000, 4000), 90, false);
    QByteArray jpeg = stored;
    if (state.range(0) >= 1)
        jpeg = WithExif(jpeg, ExifPayload(6, false));
    if (state.range(0) == 2)
        jpeg = WithIccProfile(jpeg, QColorSpace(QColorSpace::AdobeRgb).iccProfile());
    std::unique_ptr<TMainWindow> window = ShownWindow();
    PaintCounter counter;
    window->photoImage->Widget()->installEventFilter(&counter);
    for (auto _ : state) {
        window->SetPhoto(JpegPicture(jpeg));
        window->matPanel->Widget()->repaint();
        state.PauseTiming();
        window->SetPhoto(nullptr);  // the next load starts afresh
        Settle();
        state.ResumeTiming();
    }
    window->photoImage->Widget()->removeEventFilter(&counter);
    state.counters["paints"] = counter.paints;
    state.SetLabel(state.range(0) == 0 ? "as stored" : state.range(0) == 1 ? "turned upright" : "turned, Adobe RGB");
}

void Configure(benchmark::internal::Benchmark* bench, int repetitions)
{
    bench->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("p90", [](const std::vector<double>& v) { return Percentile(v, 0.9); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

}  // namespace

BENCHMARK(BM_KeystrokeOpeningWidth)->Apply([](benchmark::internal::Benchmark* b) { Configure(b, 200); });
BENCHMARK(BM_KeystrokeMatWidth)->Apply([](benchmark::internal::Benchmark* b) { Configure(b, 200); });
BENCHMARK(BM_FirstDrawOfSamplePhoto)->Apply([](benchmark::internal::Benchmark* b) { Configure(b, 30); });
BENCHMARK(BM_FirstDrawOf24MegapixelPhoto)->Arg(0)->Arg(1)->Arg(2)->Apply([](benchmark::internal::Benchmark* b) {
    Configure(b, 20);
});

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApplication(argc, argv);
    TApplication application;
    application.SetTitle(QStringLiteral("Kvadrel"));
    // A box would wait for a person; the benchmark only tells.
    Seams().errorBox = [](const QString& caption, const QString& text, bool) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    };

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    largePhotoWindow.reset();
    return 0;
}
