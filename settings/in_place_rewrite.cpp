#include "in_place_rewrite.h"

#include <unistd.h>

#include <algorithm>

#include "rewrite_steps.h"

namespace {

constexpr char kPadding = ' ';

std::string Padded(std::string text, std::size_t length)
{
    text.resize(std::max(length, text.size()), kPadding);
    return text;
}

// After a failed step: the old text over the same length again, in one write,
// then its own length. Not a step a test makes fail: it stands for the disk
// that works again.
void PutBack(int fd, const std::string& old, std::size_t length)
{
    if (WriteAt(fd, Padded(old, length), 0) && ftruncate(fd, static_cast<off_t>(old.size())) == 0)
        fsync(fd);
}

}  // namespace

bool RewriteInPlace(int fd, const std::string& old, const std::string& text)
{
    const std::size_t length = std::max(old.size(), text.size());
    if (text.size() > old.size() &&
        !WriteStep(TRewriteStep::Lengthen, fd, std::string(text.size() - old.size(), kPadding),
                   static_cast<off_t>(old.size()))) {
        [[maybe_unused]] const int cut = ftruncate(fd, static_cast<off_t>(old.size()));
        return false;
    }
    if (!WriteStep(TRewriteStep::Write, fd, Padded(text, length), 0) || !SyncStep(fd)) {
        PutBack(fd, old, length);
        return false;
    }
    // The new text is in place; padding that stays reads as nothing.
    if (text.size() < length && InjectedFailure(TRewriteStep::Shorten) == 0) {
        [[maybe_unused]] const int cut = ftruncate(fd, static_cast<off_t>(text.size()));
    }
    return true;
}

std::string TextWithoutPadding(std::string text)
{
    const std::size_t end = text.find_last_not_of(kPadding);
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}
