// Writes a synthetic camera photo of any size as a JPEG of quality 90 with
// 4:2:0 chroma, baseline or progressive, for the benchmarks that run the
// real program on a photo file (bench/photo/first_draw_cost.sh).
//
//     make_bench_photo 6000 4000 progressive photo.jpg
#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <cstdlib>

#include "jpeg_encode.h"
#include "photo_like_image.h"

int main(int argc, char** argv)
{
    const int width = argc == 5 ? std::atoi(argv[1]) : 0, height = argc == 5 ? std::atoi(argv[2]) : 0;
    const QByteArray kind = argc == 5 ? QByteArray(argv[3]) : QByteArray();
    if (width <= 0 || height <= 0 || width > 65500 || height > 65500 || (kind != "baseline" && kind != "progressive")) {
        std::fprintf(stderr, "usage: make_bench_photo WIDTH HEIGHT baseline|progressive OUT.jpg\n");
        return 2;
    }
    const QByteArray jpeg = EncodeJpeg(PhotoLikeImage(width, height), 90, kind == "progressive");
    QFile file(QString::fromLocal8Bit(argv[4]));
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
