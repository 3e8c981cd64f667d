// The small commands: the lock, the usage text, the web log, and clicks on the
// preview.
#include <QPlainTextEdit>
#include <QTest>

#include "window_fixture.h"

using CommandsTest = WindowTest;

TEST_F(CommandsTest, LockFollowsThePhotoAndUnlockingKeepsTheLastHeight)
{
    StartUp();
    window->Lock->SetChecked(false);
    window->BHeight->SetText(QStringLiteral("250"));
    EXPECT_TRUE(window->BHeight->Enabled());

    window->Lock->SetChecked(true);
    EXPECT_FALSE(window->BHeight->Enabled());
    EXPECT_EQ(window->BHeight->Text(), "188");

    window->Lock->SetChecked(false);
    EXPECT_TRUE(window->BHeight->Enabled());
    EXPECT_EQ(window->BHeight->Text(), "188");
    EXPECT_EQ(window->state.openingHeight, 188);
}

TEST_F(CommandsTest, LockWithoutARatioKeepsTheHeightItHas)
{
    window->BtnSetPanelClick(window.get());  // reads 201 from the field
    ASSERT_EQ(window->state.photoRatio, 0.0);
    window->BHeight->SetText(QStringLiteral("abc"));
    window->Lock->SetChecked(true);
    EXPECT_EQ(window->BHeight->Text(), "0");  // the opening height was set to 0 by reading "abc"
}

TEST_F(CommandsTest, UsageTextTogglesAndKeepsWhatWasTyped)
{
    EXPECT_FALSE(window->Memo1->Visible());
    const QStringList lines = window->Memo1->Lines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], "Indtast størrelse på passepartout og billede, og vælg derefter hvordan billedet skal ");
    EXPECT_EQ(lines[5], "Sluk dette ved at trykke på knappen igen.");

    QTest::mouseClick(window->Button1->Widget(), Qt::LeftButton);
    EXPECT_TRUE(window->Memo1->Visible());
    auto* memo = static_cast<QPlainTextEdit*>(window->Memo1->Widget());
    memo->appendPlainText(QStringLiteral("min note"));
    QTest::mouseClick(window->Button1->Widget(), Qt::LeftButton);
    EXPECT_FALSE(window->Memo1->Visible());
    EXPECT_EQ(window->Memo1->Lines().last(), "min note");
}

TEST_F(CommandsTest, OnlyTheButtonOpensTheWebLog)
{
    QTest::mouseClick(window->Label1->Widget(), Qt::LeftButton);
    EXPECT_TRUE(openedUrls.empty());
    QTest::mouseClick(window->Button2->Widget(), Qt::LeftButton);
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0], QUrl(QString::fromLatin1(kWebLogAddress)));
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(CommandsTest, MatClickPicksItsColourAndNothingElse)
{
    StartUp();
    const QColor before = window->Panel1->Color();
    QColor offered;
    Seams().colorDialog = [&](TColorDialog& dialog) {
        ++colorDialogRuns;
        offered = dialog.Color;
        if (!colorDialogAnswer)
            return false;
        dialog.Color = *colorDialogAnswer;
        return true;
    };
    window->state.matWidth = -1;  // a recomputation would put the mat's width back

    QTest::mouseClick(window->Panel1->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(colorDialogRuns, 1);
    EXPECT_FALSE(offered.isValid());  // nothing chosen in advance the first time
    EXPECT_EQ(window->Panel1->Color(), before);  // cancelled

    colorDialogAnswer = QColor(0x80, 0x20, 0x30);
    QTest::mouseClick(window->Panel1->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->Panel1->Color(), QColor(0x80, 0x20, 0x30));
    EXPECT_EQ(window->state.matWidth, -1);

    colorDialogAnswer.reset();
    QTest::mouseClick(window->Panel1->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(offered, QColor(0x80, 0x20, 0x30));  // the last confirmed colour
    EXPECT_EQ(window->Panel1->Color(), QColor(0x80, 0x20, 0x30));
}

TEST_F(CommandsTest, BevelClickDoesNothingAndPhotoClickRecomputes)
{
    StartUp();
    window->state.matWidth = -1;
    QTest::mouseClick(window->Panel2->Widget(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(colorDialogRuns, 0);
    EXPECT_EQ(window->state.matWidth, -1);

    QTest::mouseClick(window->Image1->Widget(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(colorDialogRuns, 0);
    EXPECT_EQ(window->state.matWidth, 400);
    EXPECT_EQ(window->LblTop->Caption(), " 81.5");
}
