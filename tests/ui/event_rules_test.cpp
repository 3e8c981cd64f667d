// The controls' event rules, which the recomputation relies on.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "window_fixture.h"

namespace {

// Counts a control's events, then runs the window's own handler.
struct EventCounter {
    // Number of times the wrapped handler has run; it is only read by the tests, never reset.
    int count = 0;
    // The returned handler counts first and then passes the sender on to the window's handler. It
    // holds a pointer to this counter, so the counter must stay alive for as long as the control
    // can fire it.
    TNotifyEvent Wrap(TNotifyEvent inner)
    {
        return [this, inner](TObject* sender) {
            ++count;
            // An empty inner handler, as in Wrap(nullptr), leaves only the counting.
            if (inner)
                inner(sender);
        };
    }
};

}  // namespace

using EventRulesTest = WindowTest;

// Building the window from its layout fired no event. The labels keep their placeholder captions
// and the state keeps its zeros, because no recomputation has run yet.
TEST_F(EventRulesTest, ReadingTheLayoutRunsNoHandler)
{
    EXPECT_EQ(window->state.matWidth, 0);
    EXPECT_EQ(window->state.openingHeight, 0);
    EXPECT_EQ(window->topMeasureLabel->Caption(), "LblTop");
    EXPECT_EQ(window->photoWidthEdit->Text(), "FWidth");
    EXPECT_EQ(window->matHeightEdit->Text(), "300");
    EXPECT_FALSE(window->lockRatioCheck->Checked());
    EXPECT_EQ(window->placementChoice->ItemIndex(), 0);
}

// The mat width field already holds "400", so writing "400" fires nothing. Writing "500" fires
// once, and writing "500" again fires nothing.
TEST_F(EventRulesTest, WritingTheSameTextFiresNothingAndANewTextFiresOnceBeforeReturning)
{
    EventCounter changes;
    window->matWidthEdit->OnChange = changes.Wrap(window->matWidthEdit->OnChange);

    window->matWidthEdit->SetText(QStringLiteral("400"));
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(window->topMeasureLabel->Caption(), "LblTop");

    window->matWidthEdit->SetText(QStringLiteral("500"));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(window->state.matWidth, 500);  // the recomputation ran before SetText returned
    EXPECT_EQ(window->sideMeasureLabel->Caption(), "100.0");

    window->matWidthEdit->SetText(QStringLiteral("500"));
    EXPECT_EQ(changes.count, 1);
}

TEST_F(EventRulesTest, EveryKeystrokeThatChangesTheTextRecomputes)
{
    EventCounter changes;
    window->openingWidthEdit->OnChange = changes.Wrap(window->openingWidthEdit->OnChange);
    // The cast reaches the Qt line edit inside the control so that real key events can be sent.
    // Selecting all makes the first keystroke replace the old text.
    auto* edit = static_cast<QLineEdit*>(window->openingWidthEdit->Widget());
    edit->setFocus();
    edit->selectAll();

    // The text goes "2", "25", "250", and each of these is a change, so there are three events.
    // The side caption matches (400 − 250) / 2 = 75.0 for the 400 wide mat.
    QTest::keyClicks(edit, QStringLiteral("250"));
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(window->openingWidthEdit->Text(), "250");
    EXPECT_EQ(window->state.openingWidth, 250);
    EXPECT_EQ(window->sideMeasureLabel->Caption(), " 75.0");

    // Backspace leaves "25", which is a fourth change and a fourth recomputation.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(changes.count, 4);
    EXPECT_EQ(window->state.openingWidth, 25);
}

TEST_F(EventRulesTest, ADisabledEditStillTakesTextAndFires)
{
    EventCounter changes;
    // Wrap(nullptr) counts without running any window handler, so this test sees only the event
    // itself.
    window->photoWidthEdit->OnChange = changes.Wrap(nullptr);
    ASSERT_FALSE(window->photoWidthEdit->Enabled());
    window->photoWidthEdit->SetText(QStringLiteral("600"));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(static_cast<QLineEdit*>(window->photoWidthEdit->Widget())->text(), "600");
}

TEST_F(EventRulesTest, CheckBoxFiresOnEveryChangeOfStateByProgramOrUser)
{
    EventCounter clicks;
    window->lockRatioCheck->OnClick = clicks.Wrap(window->lockRatioCheck->OnClick);

    // The box starts unchecked, as the layout test shows, so setting false is no change and fires
    // nothing.
    window->lockRatioCheck->SetChecked(false);
    EXPECT_EQ(clicks.count, 0);
    window->lockRatioCheck->SetChecked(true);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_FALSE(window->openingHeightEdit->Enabled());  // ToggleRatioLock ran

    // A real click toggles the box back to unchecked. It fires once more, and the handler enables
    // the opening height again.
    QTest::mouseClick(window->lockRatioCheck->Widget(), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(clicks.count, 2);
    EXPECT_FALSE(window->lockRatioCheck->Checked());
    EXPECT_TRUE(window->openingHeightEdit->Enabled());
}

TEST_F(EventRulesTest, RadioGroupFiresOncePerNewSelection)
{
    EventCounter clicks;
    window->placementChoice->OnClick = clicks.Wrap(window->placementChoice->OnClick);

    // Index 0 is already selected, as the layout test shows, so it fires nothing.
    window->placementChoice->SetItemIndex(0);
    EXPECT_EQ(clicks.count, 0);
    window->placementChoice->SetItemIndex(2);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(window->topMeasureLabel->Caption(), " 49.5");

    auto buttons = window->placementChoice->Widget()->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 3);
    QTest::mouseClick(buttons[1], Qt::LeftButton, {}, QPoint(6, buttons[1]->height() / 2));
    EXPECT_EQ(clicks.count, 2);
    EXPECT_EQ(window->placementChoice->ItemIndex(), 1);
    // Clicking the radio button that is already selected changes nothing, so the count stays at 2.
    QTest::mouseClick(buttons[1], Qt::LeftButton, {}, QPoint(6, buttons[1]->height() / 2));
    EXPECT_EQ(clicks.count, 2);
}

// The lock's write into the opening height fires that field's change event,
// which recomputes once more inside the first pass; the second pass writes the
// same text and so ends the chain.
TEST_F(EventRulesTest, TheLockedHeightRecomputesOnceNestedAndEndsAsOnePass)
{
    StartUp();  // 400 x 400, opening 280 wide, locked to the sample photo's 600 x 402
    ASSERT_EQ(window->openingHeightEdit->Text(), "188");

    // depth counts how deep the handlers are nested right now; deepest keeps its highest value.
    // heightChanges counts only the opening height's events.
    int depth = 0, deepest = 0, heightChanges = 0;
    // The inner handler is called without a check, so both fields must already have handlers. The
    // locals are captured by reference and must outlive these handlers.
    auto track = [&](TNotifyEvent inner, bool isHeight) -> TNotifyEvent {
        return [&, inner, isHeight](TObject* sender) {
            heightChanges += isHeight;
            deepest = std::max(deepest, ++depth);
            inner(sender);
            --depth;
        };
    };
    window->openingWidthEdit->OnChange = track(window->openingWidthEdit->OnChange, false);
    window->openingHeightEdit->OnChange = track(window->openingHeightEdit->OnChange, true);

    // 300 × 402 / 600 = 201, which differs from the 188 that comes from 280 × 402 / 600 = 187.6.
    // So the height field changes once, at depth 2, and its own recomputation writes "201" again,
    // which fires nothing.
    window->openingWidthEdit->SetText(QStringLiteral("300"));
    EXPECT_EQ(heightChanges, 1);
    EXPECT_EQ(deepest, 2);
    EXPECT_EQ(window->openingHeightEdit->Text(), "201");
    EXPECT_EQ(window->state.openingHeight, 201);
    EXPECT_EQ(window->openingPanel->Height(), 201);
    EXPECT_EQ(window->openingPanel->Top(), 77);
    EXPECT_EQ(window->topMeasureLabel->Caption(), " 76.5");
    EXPECT_EQ(window->bottomMeasureLabel->Caption(), "122.5");
}
