// The recomputation seen through the window: the fields in, the measures and
// the preview's geometry out.
#include <ostream>
#include <string>

#include "window_fixture.h"

namespace {

// One worked example: the four field texts, whether to start up locked instead of typing them, the
// placement index, and the opening panel's expected top and left with the three measure captions,
// padded to five characters.
struct Example {
    const char *matWidth, *matHeight, *openingWidth, *openingHeight;
    bool locked;
    int placement;
    int top, left;
    const char *topText, *bottomText, *sideText;
};

// The worked examples: design-time texts, the settings defaults, and the
// defaults locked to the sample photo (600 x 402).
const Example kExamples[] = {
    {"400", "300", "300", "201", false, 0, 38, 50, " 38.1", " 60.9", " 50.0"},
    {"400", "300", "300", "201", false, 1, 50, 50, " 50.0", " 49.0", " 50.0"},
    {"400", "300", "300", "201", false, 2, 50, 50, " 49.5", " 49.5", " 50.0"},
    {"400", "400", "280", "280", false, 0, 46, 60, " 46.2", " 73.8", " 60.0"},
    {"400", "400", "280", "280", false, 1, 60, 60, " 60.0", " 60.0", " 60.0"},
    {"400", "400", "280", "280", false, 2, 60, 60, " 60.0", " 60.0", " 60.0"},
    {"400", "400", "280", "280", true, 0, 82, 60, " 81.5", "130.5", " 60.0"},
    {"400", "400", "280", "280", true, 1, 60, 60, " 60.0", "152.0", " 60.0"},
    {"400", "400", "280", "280", true, 2, 106, 60, "106.0", "106.0", " 60.0"},
};

// "Mat400x300Opening300x201Placement0", "...Locked...".
std::string ExampleName(const Example& example)
{
    // Built from letters and digits only, so gtest accepts it as the name of each instantiated
    // test.
    return std::string("Mat") + example.matWidth + "x" + example.matHeight + "Opening" + example.openingWidth + "x" +
           example.openingHeight + (example.locked ? "Locked" : "") + "Placement" + std::to_string(example.placement);
}

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const Example& example, std::ostream* out) { *out << ExampleName(example); }

}  // namespace

using RecomputationTest = WindowTest;

// Each worked example on a window of its own.
class WorkedExamples : public WindowTest, public testing::WithParamInterface<Example> {};

TEST_P(WorkedExamples, GiveTheirMeasuresAndPreview)
{
    const Example& example = GetParam();
    // Locked rows type nothing. StartUp sets the defaults and derives the opening height from the
    // sample photo, 280 * 402 / 600 = 187.6, shown as 188. That leaves 400 - 188 = 212 mm to split
    // between top and bottom, e.g. 81.5 + 130.5.
    if (example.locked) {
        StartUp();
    } else {
        window->matWidthEdit->SetText(example.matWidth);
        window->matHeightEdit->SetText(example.matHeight);
        window->openingWidthEdit->SetText(example.openingWidth);
        window->openingHeightEdit->SetText(example.openingHeight);
        // Recomputes once, with all four texts in place.
        window->RecomputeMeasures(window.get());
    }
    // Changing the placement must relayout on its own, since nothing else runs before the checks.
    window->placementChoice->SetItemIndex(example.placement);

    // Top is the top measure rounded: 38.1 gives 38, 49.5 gives 50, 81.5 gives 82.
    EXPECT_EQ(window->openingPanel->Top(), example.top);
    EXPECT_EQ(window->openingPanel->Left(), example.left);
    EXPECT_EQ(window->topMeasureLabel->Caption(), example.topText);
    EXPECT_EQ(window->bottomMeasureLabel->Caption(), example.bottomText);
    EXPECT_EQ(window->sideMeasureLabel->Caption(), example.sideText);
    // The preview panels take their sizes straight from the computed state.
    EXPECT_EQ(window->matPanel->Width(), window->state.matWidth);
    EXPECT_EQ(window->matPanel->Height(), window->state.matHeight);
    EXPECT_EQ(window->openingPanel->Width(), window->state.openingWidth);
    EXPECT_EQ(window->openingPanel->Height(), window->state.openingHeight);
}

INSTANTIATE_TEST_SUITE_P(RecomputationTest, WorkedExamples, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<Example>& example) { return ExampleName(example.param); });

// No settings file exists, so the defaults and the sample photo apply.
TEST_F(RecomputationTest, StartUpWithoutSettingsShowsNoPlaceholder)
{
    StartUp();
    EXPECT_EQ(window->photoWidthEdit->Text(), "600");
    EXPECT_EQ(window->photoHeightEdit->Text(), "402");
    EXPECT_EQ(window->photoRatioLabel->Caption(), "1.49");
    EXPECT_EQ(window->photoWidthMmLabel->Caption(), " 50.8");
    // 280 * 402 / 600 = 187.6, rounded to 188 because the lock is on.
    EXPECT_EQ(window->openingHeightEdit->Text(), "188");
    EXPECT_EQ(window->topMeasureLabel->Caption(), " 81.5");
    EXPECT_EQ(window->Left(), 380);
    EXPECT_EQ(window->Top(), 100);
    EXPECT_EQ(window->Width(), 720);
    EXPECT_EQ(window->Height(), 630);
}

TEST_F(RecomputationTest, UnfinishedTypingNeverFails)
{
    window->openingWidthEdit->SetText(QStringLiteral("300"));
    window->matWidthEdit->SetText(QString());
    EXPECT_EQ(window->state.matWidth, 0);
    // An empty mat counts as 0, so (0 - 300) / 2 = -150.0, six characters that overflow the
    // five-character pad.
    EXPECT_EQ(window->sideMeasureLabel->Caption(), "-150.0");  // wider than the label, kept whole
    window->matWidthEdit->SetText(QStringLiteral("-"));
    EXPECT_EQ(window->state.matWidth, 0);
    // The minus sign is dropped and the trailing letters are ignored.
    window->matWidthEdit->SetText(QStringLiteral("-35mm"));
    EXPECT_EQ(window->state.matWidth, 35);
    // No error box was shown for any of the partial texts.
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(RecomputationTest, SizesBeyondAnyMatNeitherCrashNorFail)
{
    // Overflowing, extreme and hex-looking texts, tried as every mat/opening pair under all three
    // placements.
    const char* const texts[] = {"99999999999", "-2147483648", "2147483647", "$FFFFFFFF", "0x7fffffff"};
    for (const char* mat : texts)
        for (const char* opening : texts) {
            window->matWidthEdit->SetText(mat);
            window->matHeightEdit->SetText(mat);
            window->openingWidthEdit->SetText(opening);
            window->openingHeightEdit->SetText(opening);
            for (int placement = 0; placement < 3; ++placement)
                window->placementChoice->SetItemIndex(placement);
        }
    window->lockRatioCheck->SetChecked(true);
    // The derived height is about 2147483647 * 65500, far beyond int. The field must still show
    // exactly the state's value.
    window->state.photoRatio = 1.0 / 65500.0;
    window->openingWidthEdit->SetText(QStringLiteral("2147483647"));
    EXPECT_EQ(window->openingHeightEdit->Text().toStdString(), IntToText(window->state.openingHeight));
    // Painting the preview to a pixmap runs its paint code with these extreme sizes.
    window->Window()->grab();  // and the preview still paints
    EXPECT_TRUE(errorBoxes.isEmpty());
}
