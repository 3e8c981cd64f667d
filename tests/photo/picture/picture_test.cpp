// The picture between its reader and the preview, with a reader that plays
// a script: which sizes are decoded, when a decode happens again, what a
// failure or a stop leaves, and what the preview is given.
#include <QColorSpace>
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <vector>

#include "picture.h"
#include "picture_errors.h"

namespace {

// What the script's next decode does.
enum class Step { Decode, Fail, Stop };

// A picture of `stored` pixels that decodes, for each size asked, a solid
// image covering it (at most the whole picture), as the script says; and
// notes every size asked.
class ScriptedReader : public TGraphic {
public:
    ScriptedReader(QSize stored, TPhotoOrientation orientation, std::deque<Step> script, std::vector<QSize>* asked)
        : stored_(stored), orientation_(orientation), script_(std::move(script)), asked_(asked)
    {
    }

    int32_t Width() const override { return SwapsSides(orientation_) ? stored_.height() : stored_.width(); }
    int32_t Height() const override { return SwapsSides(orientation_) ? stored_.width() : stored_.height(); }
    TPhotoOrientation Orientation() const override { return orientation_; }

    TDecodedPixels Decode(const QByteArray& bytes, QSize wanted, TDecodeStop&) const override
    {
        EXPECT_EQ(bytes, QByteArray("the file"));
        asked_->push_back(wanted);
        const Step step = script_.empty() ? Step::Decode : script_.front();
        if (!script_.empty())
            script_.pop_front();
        TDecodedPixels decoded;
        if (step == Step::Stop) {
            decoded.stopped = true;
            return decoded;
        }
        const QSize size = wanted.boundedTo(stored_);
        decoded.image = QImage(size, QImage::Format_RGB32);
        decoded.image.fill(step == Step::Fail ? qRgb(128, 128, 128) : qRgb(200, 30, 30));
        decoded.largest = size == stored_;
        if (step == Step::Fail)
            decoded.failure = std::make_exception_ptr(EInvalidGraphic("damaged at " + std::to_string(size.width())));
        return decoded;
    }

private:
    QSize stored_;
    TPhotoOrientation orientation_;
    mutable std::deque<Step> script_;
    std::vector<QSize>* asked_;
};

struct Scripted {
    std::vector<QSize> asked;
    std::unique_ptr<TPicture> picture;

    Scripted(QSize stored, std::deque<Step> script, TPhotoOrientation orientation = TPhotoOrientation::AsStored)
        : picture(std::make_unique<TPicture>(QByteArray("the file"),
                                             std::make_unique<ScriptedReader>(stored, orientation, std::move(script),
                                                                              &asked)))
    {
    }
};

// The message of the failure a call throws, or empty.
std::string Thrown(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

}  // namespace

// The copy is decoded as large as it is first asked for, and again only when
// a larger size is asked than it covers, until it is the whole picture.
TEST(Picture, DecodesAgainOnlyWhenAskedForMoreThanItsCopyCovers)
{
    Scripted scripted(QSize(4000, 3000), {});
    TPicture& picture = *scripted.picture;
    struct {
        QSize wanted;
        QSize copy;
        size_t decodes;
    } const steps[] = {
        {{300, 200}, {300, 200}, 1},
        {{280, 180}, {300, 200}, 1},  // smaller: the copy serves
        {{300, 201}, {300, 201}, 2},  // one row more
        {{5000, 100}, {4000, 201}, 3},
        {{4000, 3000}, {4000, 3000}, 4},  // the whole picture
        {{9000, 9000}, {4000, 3000}, 4},  // nothing more to be had
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.wanted.width() << " x " << step.wanted.height());
        EXPECT_EQ(picture.Decoded(step.wanted).size(), step.copy);
        EXPECT_EQ(scripted.asked.size(), step.decodes);
    }
    EXPECT_EQ(scripted.asked.back(), QSize(4000, 3000));
    EXPECT_EQ(&picture.Whole(), &picture.Decoded(QSize(1, 1)));
    EXPECT_EQ(picture.BytesKept(), 0); // nothing will be decoded again
}

// A failed decode is thrown once; whatever it decoded is kept, or the
// complete copy of an earlier decode where there is one, and nothing is
// decoded again.
TEST(Picture, AFailureIsThrownOnceAndWhatWasDecodedStays)
{
    {
        Scripted scripted(QSize(800, 600), {Step::Fail});
        EXPECT_EQ(scripted.picture->BytesKept(), 8);
        EXPECT_EQ(Thrown([&] { scripted.picture->Decoded(QSize(100, 100)); }), "damaged at 100");
        EXPECT_EQ(scripted.picture->BytesKept(), 0);
        EXPECT_EQ(Thrown([&] { scripted.picture->Decoded(QSize(400, 400)); }), "");
        EXPECT_EQ(scripted.picture->Whole().size(), QSize(100, 100));
        EXPECT_EQ(scripted.picture->Whole().pixel(0, 0), qRgb(128, 128, 128));
        EXPECT_EQ(scripted.asked.size(), 1u);
    }
    {
        Scripted scripted(QSize(800, 600), {Step::Decode, Step::Fail});
        EXPECT_EQ(Thrown([&] { scripted.picture->Decoded(QSize(100, 100)); }), "");
        EXPECT_EQ(Thrown([&] { scripted.picture->Decoded(QSize(400, 400)); }), "damaged at 400");
        EXPECT_EQ(Thrown([&] { scripted.picture->Whole(); }), "");
        EXPECT_EQ(scripted.picture->Whole().size(), QSize(100, 100)); // the complete copy
        EXPECT_EQ(scripted.picture->Whole().pixel(0, 0), qRgb(200, 30, 30));
        EXPECT_EQ(scripted.asked.size(), 2u);
    }
}

// A decode asked to stop leaves nothing and reports nothing; the next
// call decodes again.
TEST(Picture, AStoppedDecodeIsTriedAgain)
{
    Scripted scripted(QSize(800, 600), {Step::Stop});
    EXPECT_EQ(Thrown([&] { EXPECT_TRUE(scripted.picture->Decoded(QSize(100, 100)).isNull()); }), "");
    EXPECT_EQ(scripted.picture->Decoded(QSize(100, 100)).size(), QSize(100, 100));
    EXPECT_EQ(scripted.asked.size(), 2u);
}

// What the preview draws has its exact size in the screen's pixels, turned
// upright, with the screen's ratio; the decode is asked for the stored
// size that covers it.
TEST(Picture, ShownIsThePreviewsSizeUpright)
{
    Scripted scripted(QSize(1200, 800), {}, TPhotoOrientation::TurnedRight);
    EXPECT_EQ(scripted.picture->Width(), 800);
    EXPECT_EQ(scripted.picture->StoredSize(), QSize(1200, 800));
    const QImage& shown = scripted.picture->Shown(QSize(183, 275), 1.5);
    EXPECT_EQ(shown.size(), QSize(183, 275));
    EXPECT_EQ(shown.devicePixelRatio(), 1.5);
    ASSERT_EQ(scripted.asked.size(), 1u);
    EXPECT_EQ(scripted.asked[0], QSize(275, 183));
    EXPECT_EQ(shown.pixel(90, 130), qRgb(200, 30, 30));
    EXPECT_EQ(&scripted.picture->Shown(QSize(183, 275), 1.5), &shown); // kept while nothing changes
}
