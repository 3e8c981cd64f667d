// The recomputation seen through the window: the fields in, the measures and
// the preview's geometry out.
#include <ostream>
#include <string>

#include "window_fixture.h"

namespace {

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
    return std::string("Mat") + example.matWidth + "x" + example.matHeight + "Opening" + example.openingWidth + "x" +
           example.openingHeight + (example.locked ? "Locked" : "") + "Placement" + std::to_string(example.placement);
}

void PrintTo(const Example& example, std::ostream* out) { *out << ExampleName(example); }

}  // namespace

using RecomputationTest = WindowTest;

// Each worked example on a window of its own.
class WorkedExamples : public WindowTest, public testing::WithParamInterface<Example> {};

TEST_P(WorkedExamples, GiveTheirMeasuresAndPreview)
{
    const Example& example = GetParam();
    if (example.locked) {
        StartUp();
    } else {
        window->PpWidth->SetText(example.matWidth);
        window->PpHeight->SetText(example.matHeight);
        window->BWidth->SetText(example.openingWidth);
        window->BHeight->SetText(example.openingHeight);
        window->BtnSetPanelClick(window.get());
    }
    window->RadioGroup1->SetItemIndex(example.placement);

    EXPECT_EQ(window->Panel2->Top(), example.top);
    EXPECT_EQ(window->Panel2->Left(), example.left);
    EXPECT_EQ(window->LblTop->Caption(), example.topText);
    EXPECT_EQ(window->LblBot->Caption(), example.bottomText);
    EXPECT_EQ(window->LblSide->Caption(), example.sideText);
    EXPECT_EQ(window->Panel1->Width(), window->state.matWidth);
    EXPECT_EQ(window->Panel1->Height(), window->state.matHeight);
    EXPECT_EQ(window->Panel2->Width(), window->state.openingWidth);
    EXPECT_EQ(window->Panel2->Height(), window->state.openingHeight);
}

INSTANTIATE_TEST_SUITE_P(RecomputationTest, WorkedExamples, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<Example>& example) { return ExampleName(example.param); });

TEST_F(RecomputationTest, StartUpWithoutSettingsShowsNoPlaceholder)
{
    StartUp();
    EXPECT_EQ(window->FWidth->Text(), "600");
    EXPECT_EQ(window->FHeight->Text(), "402");
    EXPECT_EQ(window->lblRatio->Caption(), "1.49");
    EXPECT_EQ(window->LblFotWmm->Caption(), " 50.8");
    EXPECT_EQ(window->BHeight->Text(), "188");
    EXPECT_EQ(window->LblTop->Caption(), " 81.5");
    EXPECT_EQ(window->Left(), 380);
    EXPECT_EQ(window->Top(), 100);
    EXPECT_EQ(window->Width(), 720);
    EXPECT_EQ(window->Height(), 630);
}

TEST_F(RecomputationTest, UnfinishedTypingNeverFails)
{
    window->BWidth->SetText(QStringLiteral("300"));
    window->PpWidth->SetText(QString());
    EXPECT_EQ(window->state.matWidth, 0);
    EXPECT_EQ(window->LblSide->Caption(), "-150.0");  // wider than the label, kept whole
    window->PpWidth->SetText(QStringLiteral("-"));
    EXPECT_EQ(window->state.matWidth, 0);
    window->PpWidth->SetText(QStringLiteral("-35mm"));
    EXPECT_EQ(window->state.matWidth, 35);
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(RecomputationTest, SizesBeyondAnyMatNeitherCrashNorFail)
{
    const char* const texts[] = {"99999999999", "-2147483648", "2147483647", "$FFFFFFFF", "0x7fffffff"};
    for (const char* mat : texts)
        for (const char* opening : texts) {
            window->PpWidth->SetText(mat);
            window->PpHeight->SetText(mat);
            window->BWidth->SetText(opening);
            window->BHeight->SetText(opening);
            for (int placement = 0; placement < 3; ++placement)
                window->RadioGroup1->SetItemIndex(placement);
        }
    window->Lock->SetChecked(true);
    window->state.photoRatio = 1.0 / 65500.0;
    window->BWidth->SetText(QStringLiteral("2147483647"));
    EXPECT_EQ(window->BHeight->Text().toStdString(), IntToText(window->state.openingHeight));
    window->Window()->grab();  // and the preview still paints
    EXPECT_TRUE(errorBoxes.isEmpty());
}
