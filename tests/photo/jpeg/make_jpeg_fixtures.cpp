// Writes the damaged JPEG files of fixtures/. Run by hand when the list in
// jpeg_test_data.cpp changes: make_jpeg_fixtures tests/photo/jpeg/fixtures
#include <QFile>
#include <cstdio>

#include "jpeg_test_data.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_jpeg_fixtures <folder>\n");
        return 2;
    }
    for (const TJpegFixture& fixture : JpegFixtures()) {
        QFile file(QString::fromLocal8Bit(argv[1]) + "/" + fixture.name);
        const QByteArray bytes = fixture.make();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", fixture.name);
            return 1;
        }
    }
    return 0;
}
