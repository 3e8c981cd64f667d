// How errors reach the user: the box of a handler's error, and the report of
// an error that ended the program.
#include <QTest>
#include <stdexcept>

#include "controls/error_report_text.h"
#include "window_fixture.h"

TEST(ErrorBoxText, AddsAFullStopOnlyAfterCharactersThatSortAfterIt)
{
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Cannot open file /a/b.jpg", "Cannot open file /a/b.jpg."},
        {"JPEG error #53", "JPEG error #53."},
        {"Unknown picture file extension (.png)", "Unknown picture file extension (.png)"},
        {"Ends with a stop.", "Ends with a stop."},
        {"Quoted \"x\"", "Quoted \"x\""},
        {"Trailing blank ", "Trailing blank "},
        {"Slash/", "Slash/."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown)) << c.message;
}

TEST(ApplicationErrorText, NamesTheKindTheModuleAndTheMessage)
{
    const std::runtime_error plain("Unable to write to /x/Kvadrel.ini");
    const QString text = ApplicationErrorText(plain, QStringLiteral("kvadrel"), nullptr);
    EXPECT_EQ(text, "Exception runtime_error in module kvadrel at 00000000.\nUnable to write to /x/Kvadrel.ini.");

    const std::runtime_error stopped("Already ends.");
    EXPECT_TRUE(ApplicationErrorText(stopped, QStringLiteral("kvadrel"), nullptr).endsWith("\nAlready ends."));
}

using HandlerErrorTest = WindowTest;

// A handler's error shows once, in the box captioned with the title; what the
// handler had done stays done, and the program goes on.
TEST_F(HandlerErrorTest, ShowsOnceAndTheProgramGoesOn)
{
    StartUp();
    window->matHeightEdit->OnChange = [this](TObject*) {
        window->topMeasureLabel->SetCaption(QStringLiteral("begun"));
        throw std::runtime_error("Something went wrong");
    };
    auto* edit = window->matHeightEdit->Widget();
    QTest::keyClicks(edit, QStringLiteral("9"));
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(errorBoxes[0], "Kvadrel|Something went wrong.");
    EXPECT_EQ(window->topMeasureLabel->Caption(), "begun");

    QTest::mouseClick(window->photoImage->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(window->state.matHeight, 4009);
    EXPECT_EQ(window->topMeasureLabel->Caption(), "1469.6");
}

// An error inside a nested event travels out through the handler that fired
// it, and is shown once by the outermost one.
TEST_F(HandlerErrorTest, AnErrorInANestedEventIsShownOnceByTheOutermostHandler)
{
    StartUp();
    window->openingHeightEdit->OnChange = [](TObject*) { throw std::runtime_error("nested"); };
    QTest::keyClicks(window->openingWidthEdit->Widget(), QStringLiteral("1"));  // 2801: the locked height changes
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(errorBoxes[0], "Kvadrel|nested.");
    EXPECT_EQ(window->openingHeightEdit->Text(), "1877");
    EXPECT_EQ(window->topMeasureLabel->Caption(), " 81.5");  // the outer pass stopped before the measures
}
