// The cutting sheet's pages read back as a person and a ruler would: poppler's
// pdftotext finds the window's own texts on them, and pdftoppm at 300 dpi
// shows a check bar of 100 mm and a tiled outline that adds up to the mat.
// Saved as PDF and through the print preview alike.
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "controls/error_reports.h"
#include "cutting_sheet.h"
#include "cutting_template.h"
#include "jpeg_encode.h"
#include "program_run.h"
#include "window_fixture.h"

namespace {

constexpr double kDotsPerMm = 300 / 25.4;

bool HaveTool(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

#define NEED_POPPLER()                                                                               \
    if (!HaveTool("pdftotext") || !HaveTool("pdftoppm"))                                             \
        GTEST_SKIP() << "poppler's pdftotext and pdftoppm are missing (scripts/install-deps test installs them)"

// Runs of dark, neutral ink (the outline, the bar, the text), and the marks'
// blue, told apart in a rendered page.
bool Ink(QRgb pixel) { return qRed(pixel) < 128 && qGreen(pixel) < 128 && qBlue(pixel) < 128; }
bool MarkInk(QRgb pixel) { return qBlue(pixel) - qRed(pixel) > 60; }

// One page at 300 dpi.
class Page {
public:
    explicit Page(const QString& path) : image_(QImage(path).convertToFormat(QImage::Format_RGB32)) {}

    bool Loaded() const { return !image_.isNull(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    QRgb At(int x, int y) const { return reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x]; }

    // For each row (across) or column (down), its longest unbroken run of ink.
    std::vector<int> LongestRuns(bool across) const
    {
        const int lines = across ? Height() : Width(), length = across ? Width() : Height();
        std::vector<int> longest(static_cast<size_t>(lines), 0);
        for (int line = 0; line < lines; ++line) {
            int run = 0;
            for (int i = 0; i < length; ++i) {
                run = Ink(across ? At(i, line) : At(line, i)) ? run + 1 : 0;
                longest[static_cast<size_t>(line)] = std::max(longest[static_cast<size_t>(line)], run);
            }
        }
        return longest;
    }

    // The centres of the crosses in the marks' colour: pixels joined to each
    // other, about as wide as high, 5 to 9 mm across.
    std::vector<QPointF> Crosses() const
    {
        std::vector<QPointF> centres;
        std::vector<char> seen(static_cast<size_t>(Width()) * static_cast<size_t>(Height()), 0);
        auto index = [this](int x, int y) {
            return static_cast<size_t>(y) * static_cast<size_t>(Width()) + static_cast<size_t>(x);
        };
        for (int y = 0; y < Height(); ++y) {
            for (int x = 0; x < Width(); ++x) {
                if (seen[index(x, y)] || !MarkInk(At(x, y)))
                    continue;
                std::vector<QPoint> todo{{x, y}};
                seen[index(x, y)] = 1;
                double sumX = 0, sumY = 0, count = 0;
                int left = x, right = x, top = y, bottom = y;
                while (!todo.empty()) {
                    const QPoint p = todo.back();
                    todo.pop_back();
                    sumX += p.x();
                    sumY += p.y();
                    ++count;
                    left = std::min(left, p.x()), right = std::max(right, p.x());
                    top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
                    for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                        const QPoint n = p + step;
                        const bool inside = n.x() >= 0 && n.y() >= 0 && n.x() < Width() && n.y() < Height();
                        if (!inside || seen[index(n.x(), n.y())] || !MarkInk(At(n.x(), n.y())))
                            continue;
                        seen[index(n.x(), n.y())] = 1;
                        todo.push_back(n);
                    }
                }
                const int w = right - left + 1, h = bottom - top + 1;
                if (w >= 5 * kDotsPerMm && w <= 9 * kDotsPerMm && h >= 5 * kDotsPerMm && h <= 9 * kDotsPerMm)
                    centres.emplace_back(sumX / count, sumY / count);
            }
        }
        return centres;
    }

private:
    QImage image_;
};

// Lines of ink at least `least` pixels long, as bands of neighbouring rows or
// columns: where each starts and ends.
struct Band {
    int first, last;
    double Centre() const { return (first + last) / 2.0; }
    int Thickness() const { return last - first + 1; }
};

std::vector<Band> LongLines(const std::vector<int>& longestRuns, int least)
{
    std::vector<Band> bands;
    for (int i = 0; i < static_cast<int>(longestRuns.size()); ++i) {
        if (longestRuns[static_cast<size_t>(i)] < least)
            continue;
        if (!bands.empty() && bands.back().last == i - 1)
            bands.back().last = i;
        else
            bands.push_back({i, i});
    }
    return bands;
}

// The outline's lines are thin; the check bar is 2 mm thick.
std::vector<Band> ThinLines(const std::vector<int>& longestRuns, int least)
{
    std::vector<Band> bands = LongLines(longestRuns, least);
    const auto thick = [](const Band& b) { return b.Thickness() > 0.8 * kDotsPerMm; };
    bands.erase(std::remove_if(bands.begin(), bands.end(), thick), bands.end());
    return bands;
}

// The crosses whose x (or y) lies within a millimetre of the largest (or
// smallest) of them: the ones of one join.
std::vector<QPointF> CrossesAt(std::vector<QPointF> crosses, bool byX, bool largest)
{
    auto key = [byX](const QPointF& p) { return byX ? p.x() : p.y(); };
    if (crosses.empty())
        return crosses;
    const double edge = key(*std::max_element(crosses.begin(), crosses.end(), [&](const QPointF& a, const QPointF& b) {
        return largest ? key(a) < key(b) : key(a) > key(b);
    }));
    crosses.erase(std::remove_if(crosses.begin(), crosses.end(),
                                 [&](const QPointF& p) { return std::abs(key(p) - edge) > kDotsPerMm; }),
                  crosses.end());
    return crosses;
}

double Mean(const std::vector<QPointF>& points, bool byX)
{
    double sum = 0;
    for (const QPointF& p : points)
        sum += byX ? p.x() : p.y();
    return sum / static_cast<double>(points.size());
}

class SheetPagesTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(folder.Made());
        StartUp();
    }

    QString File(const std::string& name) const { return QString::fromStdString(folder.File(name)); }

    void ChoosePhoto(const std::string& name)
    {
        QImage image(90, 60, QImage::Format_RGB888);
        image.fill(QColor(180, 120, 60));
        const QByteArray jpeg = EncodeJpeg(image, 90, false);
        folder.Write(name, std::string_view(jpeg.constData(), static_cast<size_t>(jpeg.size())));
        openDialogAnswer = File(name);
        window->ChoosePhoto(window.get());
    }

    // The sizes as typed, the ratio lock off.
    void SetSizes(const char* matWidth, const char* matHeight, const char* openingWidth, const char* openingHeight)
    {
        window->lockRatioCheck->SetChecked(false);
        window->matWidthEdit->SetText(QString::fromLatin1(matWidth));
        window->matHeightEdit->SetText(QString::fromLatin1(matHeight));
        window->openingWidthEdit->SetText(QString::fromLatin1(openingWidth));
        window->openingHeightEdit->SetText(QString::fromLatin1(openingHeight));
    }

    // The sheet saved as `name` through the save command.
    std::string SavedPdf(const std::string& name)
    {
        saveDialogAnswer = File(name);
        Guard([this] { window->SaveCuttingSheetPdf(window.get()); });
        EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(QLatin1Char('\n')).toStdString();
        return folder.File(name);
    }

    // The PDF's text, pages parted by form feeds, blanks and line ends as
    // single spaces; a space at either end, so that " 81.5 " finds a word.
    std::string TextOf(const std::string& pdf)
    {
        const std::string out = pdf + ".txt";
        const TOutcome run = RunToEnd({"pdftotext", "-enc", "UTF-8", pdf, out}, Environment({}));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::string text = " ";
        for (const char c : ReadFileBytes(out)) {
            const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
            if (c == '\f')
                text += " \f ";
            else if (!blank || text.back() != ' ')
                text += blank ? ' ' : c;
        }
        std::remove(out.c_str());
        return text + " ";
    }

    static int Pages(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\f')); }

    // The texts the window shows that the sheet repeats.
    std::vector<std::string> WindowTexts() const
    {
        auto trimmed = [](const QString& text) { return text.trimmed().toStdString(); };
        const int placement = window->placementChoice->ItemIndex();
        return {window->placementChoice->Button(placement)->text().toStdString(),
                "Top",
                "Bund",
                "Sider",
                " " + trimmed(window->topMeasureLabel->Caption()) + " ",
                " " + trimmed(window->bottomMeasureLabel->Caption()) + " ",
                " " + trimmed(window->sideMeasureLabel->Caption()) + " "};
    }

    // Renders pages first to last at `dpi` into the scratch folder.
    std::vector<std::string> Render(const std::string& pdf, int first, int last, int dpi)
    {
        const std::string prefix = folder.File("page");
        const TOutcome run = RunToEnd({"pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(first), "-l",
                                       std::to_string(last), pdf, prefix},
                                      Environment({}));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::vector<std::string> pages;
        for (int page = first; page <= last; ++page) {
            // pdftoppm numbers its files with as many digits as the PDF's last page needs.
            for (const char* format : {"%s-%d.ppm", "%s-%02d.ppm", "%s-%03d.ppm"}) {
                char name[4096];
                std::snprintf(name, sizeof name, format, prefix.c_str(), page);
                if (QFile::exists(QString::fromStdString(name))) {
                    pages.emplace_back(name);
                    break;
                }
            }
        }
        EXPECT_EQ(pages.size(), static_cast<size_t>(last - first + 1));
        return pages;
    }

    TScratchFolder folder{"sheet-pages"};
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(SheetPagesTest, TheSheetRepeatsTheWindowsTextsForEachPlacement)
{
    NEED_POPPLER();
    ChoosePhoto("sommerhus ø.jpg");
    SetSizes("300", "400", "200", "260");
    for (int placement = 0; placement < 3; ++placement) {
        window->placementChoice->SetItemIndex(placement);
        SCOPED_TRACE(window->placementChoice->Button(placement)->text().toStdString());
        const QDate before = QDate::currentDate();
        const std::string text = TextOf(SavedPdf("ark.pdf"));
        const QDate after = QDate::currentDate();

        EXPECT_EQ(Pages(text), 5);  // the sheet and 2 x 2 pages of template
        for (const std::string& expected : WindowTexts())
            EXPECT_TRUE(Contains(text, expected)) << expected;
        const std::vector<std::string> sheetTexts = {
            "Kvadrel skæreark",
            "300 × 400 mm",
            "200 × 260 mm",
            "Foto: sommerhus ø.jpg",
            window->photoWidthEdit->Text().toStdString() + " × " + window->photoHeightEdit->Text().toStdString() +
                " px",
            window->photoWidthMmLabel->Caption().trimmed().toStdString() + " mm @ 300 dpi",
            "Forhold " + window->photoRatioLabel->Caption().trimmed().toStdString(),
            "række 1 af 2, kolonne 2 af 2 · side 3 af 5",
            "række 2 af 2, kolonne 1 af 2 · side 4 af 5",
            "100 mm",
        };
        for (const std::string& expected : sheetTexts)
            EXPECT_TRUE(Contains(text, expected)) << expected;
        EXPECT_TRUE(Contains(text, SheetDateText(before).toStdString()) ||
                    Contains(text, SheetDateText(after).toStdString()));
        // The photo on page 1 only.
        EXPECT_EQ(text.find("Foto:"), text.rfind("Foto:"));
        EXPECT_LT(text.find("Foto:"), text.find('\f'));
    }
}

TEST_F(SheetPagesTest, TheSamplePhotoIsNotTheUsersAndGetsNoPlace)
{
    NEED_POPPLER();
    // Colour on page 1 is the photo's thumbnail: the sheet itself is black.
    auto colouredPixels = [this](const std::string& pdf) {
        const Page page(QString::fromStdString(Render(pdf, 1, 1, 30).front()));
        int coloured = 0;
        for (int y = 0; y < page.Height(); ++y)
            for (int x = 0; x < page.Width(); ++x) {
                const QRgb p = page.At(x, y);
                coloured += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 40;
            }
        return coloured;
    };
    const std::string sample = SavedPdf("eksempel.pdf");
    EXPECT_FALSE(Contains(TextOf(sample), "Foto:"));
    EXPECT_EQ(colouredPixels(sample), 0);

    ChoosePhoto("foto.jpg");
    const std::string own = SavedPdf("eget.pdf");
    EXPECT_TRUE(Contains(TextOf(own), "Foto: foto.jpg"));
    EXPECT_GT(colouredPixels(own), 100);
}

TEST_F(SheetPagesTest, TheTemplateIsTrueSize)
{
    NEED_POPPLER();
    // 300 x 400 mm takes 2 x 2 A4 pages: page 2 shows the top-left corner,
    // page 3 the top-right, page 4 the bottom-left.
    SetSizes("300", "400", "200", "260");
    const std::vector<std::string> files = Render(SavedPdf("ark.pdf"), 2, 4, 300);
    ASSERT_EQ(files.size(), 3u);
    const Page topLeft(QString::fromStdString(files[0])), topRight(QString::fromStdString(files[1])),
        bottomLeft(QString::fromStdString(files[2]));
    ASSERT_TRUE(topLeft.Loaded() && topRight.Loaded() && bottomLeft.Loaded());
    const int longLine = static_cast<int>(80 * kDotsPerMm);  // longer than any text

    // The check bar: 2 mm thick, on every page.
    for (const Page* page : {&topLeft, &topRight, &bottomLeft}) {
        std::vector<Band> bars = LongLines(page->LongestRuns(true), longLine);
        bars.erase(std::remove_if(bars.begin(), bars.end(), [](const Band& b) { return b.Thickness() < kDotsPerMm; }),
                   bars.end());
        ASSERT_EQ(bars.size(), 1u);
        const int middle = (bars[0].first + bars[0].last) / 2;
        const double barMm = page->LongestRuns(true)[static_cast<size_t>(middle)] / kDotsPerMm;
        std::printf("check bar: %.2f mm\n", barMm);
        EXPECT_NEAR(barMm, 100.0, 0.2);
    }

    // The outline's edges, each where it shows: the first line from the top
    // and from the left on the top-left page, the last from the left on the
    // top-right page, the last from the top on the bottom-left one.
    const std::vector<Band> topLeftRows = ThinLines(topLeft.LongestRuns(true), longLine);
    const std::vector<Band> topLeftColumns = ThinLines(topLeft.LongestRuns(false), longLine);
    const std::vector<Band> topRightColumns = ThinLines(topRight.LongestRuns(false), longLine);
    const std::vector<Band> bottomLeftRows = ThinLines(bottomLeft.LongestRuns(true), longLine);
    ASSERT_FALSE(topLeftRows.empty() || topLeftColumns.empty() || topRightColumns.empty() || bottomLeftRows.empty());

    // The crosses of each join, on both its pages; laid over each other they
    // join the pages, as the user tapes them.
    const std::vector<QPointF> topLeftCrosses = topLeft.Crosses();
    const std::vector<QPointF> acrossOnLeft = CrossesAt(topLeftCrosses, true, true);
    const std::vector<QPointF> acrossOnRight = CrossesAt(topRight.Crosses(), true, false);
    const std::vector<QPointF> downOnTop = CrossesAt(topLeftCrosses, false, true);
    const std::vector<QPointF> downOnBottom = CrossesAt(bottomLeft.Crosses(), false, false);
    ASSERT_EQ(acrossOnLeft.size(), 2u);
    ASSERT_EQ(acrossOnRight.size(), 2u);
    ASSERT_EQ(downOnTop.size(), 2u);
    ASSERT_EQ(downOnBottom.size(), 2u);
    // The pages of a row show the crosses at one height, of a column at one place across.
    EXPECT_NEAR(Mean(acrossOnLeft, false), Mean(acrossOnRight, false), 1.0);
    EXPECT_NEAR(Mean(downOnTop, true), Mean(downOnBottom, true), 1.0);

    const double widthMm = ((Mean(acrossOnLeft, true) - topLeftColumns.front().Centre()) +
                            (topRightColumns.back().Centre() - Mean(acrossOnRight, true))) /
                           kDotsPerMm;
    const double heightMm = ((Mean(downOnTop, false) - topLeftRows.front().Centre()) +
                             (bottomLeftRows.back().Centre() - Mean(downOnBottom, false))) /
                            kDotsPerMm;
    std::printf("tiled outline: %.2f x %.2f mm\n", widthMm, heightMm);
    EXPECT_NEAR(widthMm, 300.0, 0.5);
    EXPECT_NEAR(heightMm, 400.0, 0.5);
}

TEST_F(SheetPagesTest, BadInputGetsPageOneWithTheMeasuresAndTheReason)
{
    NEED_POPPLER();
    const struct {
        const char *matWidth, *matHeight, *openingWidth, *openingHeight;
        int placement;
        const char* reason;
    } cases[] = {
        {"", "300", "300", "201", 0, "Ingen skabelon: passepartoutets bredde og højde skal være over 0 mm."},
        {"400", "-5", "300", "201", 0, "Ingen skabelon: passepartoutets bredde og højde skal være over 0 mm."},
        {"400", "300", "0", "201", 0, "Ingen skabelon: udskæringens bredde og højde skal være over 0 mm."},
        {"300", "200", "400", "210", 0, "Ingen skabelon: udskæringen er større end passepartoutet."},
        {"400", "300", "300", "260", 1,
         "Ingen skabelon: med denne placering når udskæringen uden for passepartoutet."},
        {"3000", "3000", "2000", "2000", 0,
         "Ingen skabelon: den ville fylde 221 sider, og der udskrives højst 100."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        SetSizes(c.matWidth, c.matHeight, c.openingWidth, c.openingHeight);
        window->placementChoice->SetItemIndex(c.placement);
        const std::string text = TextOf(SavedPdf("ark.pdf"));
        EXPECT_EQ(Pages(text), 1);
        EXPECT_TRUE(Contains(text, c.reason)) << text;
        for (const std::string& expected : WindowTexts())
            EXPECT_TRUE(Contains(text, expected)) << expected;
    }
}

// Answers the next print preview from inside its event loop: `pages` gets
// how many pages it shows, then it is closed without printing.
void CountPreviewPages(int& pages)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &pages] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        if (auto* preview = dialog->findChild<QPrintPreviewWidget*>())
            pages = preview->pageCount();
        dialog->reject();
    });
    timer->start(10);
}

TEST_F(SheetPagesTest, ThePrintPreviewShowsTheSheetsPages)
{
    NEED_POPPLER();
    SetSizes("300", "400", "200", "260");
    // What paintRequested gets, on a PDF printer: the same pages as the PDF.
    printPreviewPdf = File("udskrift.pdf");
    window->PrintCuttingSheet(window.get());
    EXPECT_EQ(printPreviewRuns, 1);
    const std::string printed = TextOf(printPreviewPdf.toStdString());
    EXPECT_EQ(Pages(printed), 5);
    for (const std::string& expected : WindowTexts())
        EXPECT_TRUE(Contains(printed, expected)) << expected;
    EXPECT_TRUE(Contains(printed, "række 2 af 2, kolonne 2 af 2 · side 5 af 5"));
    EXPECT_TRUE(Contains(printed, "100 mm"));

    // Qt's own preview dialog shows them too.
    Seams().printPreviewDialog = RealSeams().printPreviewDialog;
    int shown = -1;
    CountPreviewPages(shown);
    window->PrintCuttingSheet(window.get());
    EXPECT_EQ(shown, 5);
    EXPECT_TRUE(errorBoxes.isEmpty());
}

}  // namespace
