#pragma once
// Rewriting a file where it stands, for where it cannot be replaced: a folder
// that takes no new file, or a file whose owner a replacement could not keep.
//
// No step leaves old and new text mixed. A text that grows first lengthens
// the old one with spaces; then one write puts the new text in place, padded
// with spaces to the file's length, and is flushed to the disk; only then are
// the spaces cut off. Spaces at the end of a settings text mean nothing to its
// reader, so at every step, and after a process killed at any of them, the
// file reads as the old text or as the new one. The next rewrite finds such
// spaces and leaves them out (TextWithoutPadding).
#include <string>

// Puts `text` in the place of `old`, the whole content of the file open for
// writing at `fd`, which the caller holds locked. Returns true once the new
// text is on the disk; false when a step failed, and the file then holds
// `old` again as far as the disk lets it.
bool RewriteInPlace(int fd, const std::string& old, const std::string& text);

// The text without the spaces at its end, which may be left from padding.
std::string TextWithoutPadding(std::string text);
