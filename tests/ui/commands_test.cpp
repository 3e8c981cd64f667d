// The small commands: the lock, the usage text, the web log, and clicks on the
// preview.
#include <QPlainTextEdit>
#include <QTest>

#include "window_fixture.h"

using CommandsTest = WindowTest;

TEST_F(CommandsTest, LockFollowsThePhotoAndUnlockingKeepsTheLastHeight)
{
    StartUp();
    window->lockRatioCheck->SetChecked(false);
    window->openingHeightEdit->SetText(QStringLiteral("250"));
    EXPECT_TRUE(window->openingHeightEdit->Enabled());

    // Locking takes the height from the photo's ratio, here 188, and disables the field, so the
    // 250 typed before is replaced.
    window->lockRatioCheck->SetChecked(true);
    EXPECT_FALSE(window->openingHeightEdit->Enabled());
    EXPECT_EQ(window->openingHeightEdit->Text(), "188");

    // Unlocking keeps the computed 188 in the field and in the state instead of bringing back the
    // 250.
    window->lockRatioCheck->SetChecked(false);
    EXPECT_TRUE(window->openingHeightEdit->Enabled());
    EXPECT_EQ(window->openingHeightEdit->Text(), "188");
    EXPECT_EQ(window->state.openingHeight, 188);
}

// Without StartUp no photo is loaded, so the photo ratio stays 0 and locking cannot derive a
// height.
TEST_F(CommandsTest, LockWithoutARatioKeepsTheHeightItHas)
{
    window->RecomputeMeasures(window.get());  // reads 201 from the field
    ASSERT_EQ(window->state.photoRatio, 0.0);
    window->openingHeightEdit->SetText(QStringLiteral("abc"));
    // With no ratio, locking shows the height the state already has rather than computing one.
    window->lockRatioCheck->SetChecked(true);
    EXPECT_EQ(window->openingHeightEdit->Text(), "0");  // the opening height was set to 0 by reading "abc"
}

// The memo starts hidden; each click on "Om brug" only flips its visibility and leaves its text,
// so a line appended while shown is still there after hiding.
TEST_F(CommandsTest, UsageTextTogglesAndKeepsWhatWasTyped)
{
    EXPECT_FALSE(window->usageMemo->Visible());
    const QStringList lines = window->usageMemo->Lines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], "Indtast størrelse på passepartout og billede, og vælg derefter hvordan billedet skal ");
    EXPECT_EQ(lines[5], "Sluk dette ved at trykke på knappen igen.");

    QTest::mouseClick(Captioned("Om brug"), Qt::LeftButton);
    EXPECT_TRUE(window->usageMemo->Visible());
    auto* memo = static_cast<QPlainTextEdit*>(window->usageMemo->Widget());
    memo->appendPlainText(QStringLiteral("min note"));
    QTest::mouseClick(Captioned("Om brug"), Qt::LeftButton);
    EXPECT_FALSE(window->usageMemo->Visible());
    EXPECT_EQ(window->usageMemo->Lines().last(), "min note");
}

TEST_F(CommandsTest, OnlyTheButtonOpensTheWebLog)
{
    // A click on the caption beside the button opens nothing; only "Bloggen" opens the address,
    // exactly once.
    QTest::mouseClick(Captioned("Se om der er nyt på programmørens site:"), Qt::LeftButton);
    EXPECT_TRUE(openedUrls.empty());
    QTest::mouseClick(Captioned("Bloggen"), Qt::LeftButton);
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0], QUrl(QString::fromLatin1(kWebLogAddress)));
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(CommandsTest, MatClickPicksItsColourAndNothingElse)
{
    StartUp();
    const QColor before = window->matPanel->Color();
    QColor offered;
    // The colour dialog records the colour it is offered and answers with colorDialogAnswer, or
    // cancels when that is empty.
    Seams().colorDialog = [&](TColorDialog& dialog) {
        ++colorDialogRuns;
        offered = dialog.Color;
        if (!colorDialogAnswer)
            return false;
        dialog.Color = *colorDialogAnswer;
        return true;
    };
    // After a recomputation matWidth would read 400 again, so a remaining -1 shows the click only
    // picked a colour.
    window->state.matWidth = -1;  // a recomputation would put the mat's width back

    QTest::mouseClick(window->matPanel->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(colorDialogRuns, 1);
    EXPECT_FALSE(offered.isValid());  // nothing chosen in advance the first time
    EXPECT_EQ(window->matPanel->Color(), before);  // cancelled

    colorDialogAnswer = QColor(0x80, 0x20, 0x30);
    QTest::mouseClick(window->matPanel->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->matPanel->Color(), QColor(0x80, 0x20, 0x30));
    EXPECT_EQ(window->state.matWidth, -1);

    // Cancelling now must keep the colour confirmed before, and the dialog must open at it.
    colorDialogAnswer.reset();
    QTest::mouseClick(window->matPanel->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(offered, QColor(0x80, 0x20, 0x30));  // the last confirmed colour
    EXPECT_EQ(window->matPanel->Color(), QColor(0x80, 0x20, 0x30));
}

TEST_F(CommandsTest, BevelClickDoesNothingAndPhotoClickRecomputes)
{
    StartUp();
    window->state.matWidth = -1;
    // A click on the opening panel neither opens the colour dialog nor recomputes, so matWidth
    // keeps -1.
    QTest::mouseClick(window->openingPanel->Widget(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(colorDialogRuns, 0);
    EXPECT_EQ(window->state.matWidth, -1);

    // A click on the photo recomputes, reading matWidth 400 back from its field and restoring the
    // top measure.
    QTest::mouseClick(window->photoImage->Widget(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(colorDialogRuns, 0);
    EXPECT_EQ(window->state.matWidth, 400);
    EXPECT_EQ(window->topMeasureLabel->Caption(), " 81.5");
}
