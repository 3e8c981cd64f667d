// Every reader fed truncated, mutated and random bytes: each case ends in a
// picture whose bitmap can be had, or in one of the loading failures.
#include <QtGlobal>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "bitmap_image.h"
#include "icon_image.h"
#include "metafile_image.h"
#include "reader_fixtures.h"

namespace {

const char* const kFixtures[] = {
    "bottom_up_24.bmp", "top_down_32.bmp", "paletted_8.bmp", "rle_8.bmp", "core_1.bmp",
    "v5_565.bmp",       "red_16.ico",      "frame.emf",      "placeable.wmf",
};

// Values that sit on the edges of the header fields.
const uint32_t kEdgeValues[] = {
    0, 1, 2, 3, 4, 8, 12, 14, 40, 54, 108, 124, 0x7FFF, 0x8000, 0xFFFF, 65500, 65501,
    0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x9AC6CDD7, 0x464D4520,
};

class Mutator {
public:
    explicit Mutator(uint32_t seed) : random_(seed) {}

    QByteArray Mutate(QByteArray bytes)
    {
        const int steps = Below(3) + 1;
        for (int step = 0; step < steps; ++step) {
            switch (Below(6)) {
            case 0: // cut short
                bytes.truncate(Below(static_cast<int>(bytes.size()) + 1));
                break;
            case 1: // flip bits of a few bytes
                for (int n = Below(4) + 1; n > 0 && !bytes.isEmpty(); --n)
                    bytes[Below(static_cast<int>(bytes.size()))] ^= static_cast<char>(1 << Below(8));
                break;
            case 2: // an edge value into a header field
                if (bytes.size() >= 4) {
                    const int at = Below(static_cast<int>(std::min<qsizetype>(bytes.size(), 128)) - 3);
                    const uint32_t value = kEdgeValues[Below(std::size(kEdgeValues))];
                    if (Below(2) == 0)
                        PutU16(bytes, at, static_cast<uint16_t>(value));
                    else
                        PutU32(bytes, at, value);
                }
                break;
            case 3: // insert random bytes
                bytes.insert(Below(static_cast<int>(bytes.size()) + 1), RandomBytes(Below(16) + 1));
                break;
            case 4: // remove a stretch
                if (!bytes.isEmpty()) {
                    const int at = Below(static_cast<int>(bytes.size()));
                    bytes.remove(at, Below(static_cast<int>(bytes.size()) - at) + 1);
                }
                break;
            default: // a random byte anywhere
                if (!bytes.isEmpty())
                    bytes[Below(static_cast<int>(bytes.size()))] = static_cast<char>(Below(256));
                break;
            }
        }
        return bytes;
    }

    QByteArray RandomBytes(int count)
    {
        QByteArray bytes(count, '\0');
        for (char& c : bytes)
            c = static_cast<char>(Below(256));
        return bytes;
    }

    int Below(size_t bound) { return static_cast<int>(random_() % bound); }

private:
    std::mt19937 random_;
};

// Runs one reader on one input; a failure names the input so it can be kept.
// True when the input loaded.
bool ExpectPictureOrLoadFailure(const char* reader, const QByteArray& bytes)
{
    const TLoadOutcome outcome = Outcome([&] {
        std::unique_ptr<TPicture> picture;
        if (reader[0] == 'b')
            picture = Picture<TBitmapImage>(bytes);
        else if (reader[0] == 'i')
            picture = Picture<TIconImage>(bytes);
        else
            picture = Picture<TMetafileImage>(bytes);
        const QImage& pixels = picture->Whole();
        // The bitmap reader decodes exactly what it reports; the others show
        // a bounded stand-in or the icon's own image.
        if (reader[0] == 'b')
            EXPECT_EQ(pixels.size(), QSize(picture->Width(), picture->Height()));
        else
            EXPECT_TRUE(!pixels.isNull() && pixels.width() <= 1024 && pixels.height() <= 1024);
    });
    EXPECT_NE(outcome.failure, TLoadFailure::Other)
        << reader << " threw " << outcome.message << " for " << bytes.toHex().constData();
    EXPECT_NE(outcome.failure, TLoadFailure::FOpen) << reader;
    return outcome.failure == TLoadFailure::None;
}

const char* const kReaders[] = {"bitmap", "icon", "metafile"};

// Qt's readers warn about every broken image they are given; thousands of
// such lines would bury a real failure.
class QuietQt : public testing::Test {
protected:
    void SetUp() override { previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}); }
    void TearDown() override { qInstallMessageHandler(previous_); }

private:
    QtMessageHandler previous_ = nullptr;
};

TEST_F(QuietQt, ReadersSurviveMutatedFixtures)
{
    Mutator mutator(20260415);
    std::vector<QByteArray> fixtures;
    for (const char* name : kFixtures)
        fixtures.push_back(ReadFixture(name));
    int loaded[std::size(kReaders)] = {};
    const int rounds = 3000;
    for (int round = 0; round < rounds; ++round) {
        const QByteArray bytes = mutator.Mutate(fixtures[static_cast<size_t>(round) % fixtures.size()]);
        // Every reader sees every input: content of one kind under another's
        // extension is what a renamed file gives.
        for (size_t r = 0; r < std::size(kReaders); ++r)
            loaded[r] += ExpectPictureOrLoadFailure(kReaders[r], bytes) ? 1 : 0;
        if (HasFailure())
            break;
    }
    // The mutations must leave some inputs loadable, or only the first
    // checks of each reader would ever run.
    for (size_t r = 0; r < std::size(kReaders); ++r) {
        RecordProperty(std::string(kReaders[r]) + "_loaded", loaded[r]);
        EXPECT_GT(loaded[r], rounds / 50) << kReaders[r];
        EXPECT_LT(loaded[r], rounds) << kReaders[r];
    }
}

TEST_F(QuietQt, ReadersSurviveEveryTruncationAndRandomData)
{
    for (const char* name : kFixtures) {
        const QByteArray whole = ReadFixture(name);
        for (qsizetype size = 0; size < whole.size(); ++size)
            for (const char* reader : kReaders)
                ExpectPictureOrLoadFailure(reader, whole.left(size));
    }
    Mutator mutator(7);
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes = mutator.RandomBytes(mutator.Below(300));
        // Give half of them a real signature, so they reach the deeper checks.
        static const char* const kStarts[] = {"BM\x4E\0", "\0\0\1\0", "\1\0\0\0", "\xD7\xCD\xC6\x9A"};
        if (round % 2 == 1 && bytes.size() >= 4)
            bytes.replace(0, 4, QByteArray(kStarts[round / 2 % 4], 4));
        for (const char* reader : kReaders)
            ExpectPictureOrLoadFailure(reader, bytes);
    }
}

} // namespace
