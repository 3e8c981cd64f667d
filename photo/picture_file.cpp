#include "picture_file.h"

#include <QByteArray>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

#include "bitmap_image.h"
#include "icon_image.h"
#include "jpeg_image.h"
#include "metafile_image.h"
#include "picture_errors.h"

namespace {

enum class TPictureKind { Jpeg, Bitmap, Icon, Metafile };

struct TKnownExtension {
    const char* extension;
    TPictureKind kind;
};

constexpr TKnownExtension kKnownExtensions[] = {
    {"jpg", TPictureKind::Jpeg},  {"jpeg", TPictureKind::Jpeg},    {"bmp", TPictureKind::Bitmap},
    {"ico", TPictureKind::Icon},  {"wmf", TPictureKind::Metafile}, {"emf", TPictureKind::Metafile},
};

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Closes the descriptor on every way out of the load.
class TFileCloser {
public:
    explicit TFileCloser(int fd) : fd_(fd) {}
    ~TFileCloser() { ::close(fd_); }
    TFileCloser(const TFileCloser&) = delete;
    TFileCloser& operator=(const TFileCloser&) = delete;

private:
    int fd_;
};

EReadError TooLarge(const std::string& path)
{
    return EReadError("File too large for a photo (over 1 GiB): " + path);
}

// The whole file in one piece. Only regular files are read: a directory, a
// pipe or a device would fail, block or never end. Non-blocking open keeps a
// FIFO without a writer from hanging before it can be refused.
QByteArray ReadWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError("Cannot open file " + path);
    TFileCloser closer(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw EFOpenError("Cannot open file " + path);
    if (info.st_size > kMaxPictureFileBytes)
        throw TooLarge(path);

    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(info.st_size));
    qsizetype filled = 0;
    for (;;) {
        // The file may have grown since fstat; keep reading until it ends,
        // but not past the limit: a file that keeps growing never ends.
        if (filled == bytes.size()) {
            if (bytes.size() > kMaxPictureFileBytes)
                throw TooLarge(path);
            bytes.resize(bytes.size() + 65536);
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw EReadError("Stream read error");
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace

std::string PictureFileExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find_first_of("/:", dot + 1) != std::string_view::npos)
        return {};
    return std::string(path.substr(dot + 1));
}

std::unique_ptr<TGraphic> LoadPictureFile(const std::string& path)
{
    const std::string extension = PictureFileExtension(path);
    const std::string lowered = LowerCase(extension);
    const TKnownExtension* known = nullptr;
    for (const TKnownExtension& candidate : kKnownExtensions)
        if (lowered == candidate.extension)
            known = &candidate;
    if (known == nullptr)
        throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");

    // Qt's containers throw std::bad_alloc as well when they cannot grow.
    try {
        QByteArray bytes = ReadWholeFile(path);
        switch (known->kind) {
        case TPictureKind::Jpeg: return TJPEGImage::FromBytes(std::move(bytes));
        case TPictureKind::Bitmap: return TBitmapImage::FromBytes(bytes);
        case TPictureKind::Icon: return TIconImage::FromBytes(std::move(bytes));
        case TPictureKind::Metafile: return TMetafileImage::FromBytes(bytes);
        }
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory while loading " + path);
    }
    return nullptr;
}
