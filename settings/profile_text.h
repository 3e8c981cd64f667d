#pragma once
// The text of an INI file as the settings reader sees it, and the one edit a
// write makes to it. The reader's rules: a line break is CR, LF or CR LF (a
// NUL byte counts as one too); a UTF-8 mark at the start is not part of the
// text; blanks and empty lines between entries are skipped; ";" or "#" after
// them starts a comment line; "[" opens a section header whose name may start
// on a later line, ends at "]" and loses its blanks, and a header with no "]"
// on its line leaves the entries after it in a section no name can reach; any
// other line is an entry when it holds a "=" after a non-empty name, its name
// and value without the blanks around them. Names match without regard to
// ASCII letter case; the entries before the first header belong to the section
// named "", as do those under "[]"; a section named twice counts as one, and a
// key's first entry is its value.
#include <optional>
#include <string>

// The value a read finds, or nothing when the section or the key is absent.
std::optional<std::string> FindProfileValue(const std::string& text, const std::string& section,
                                            const std::string& key);

// `text` with the key set to `value` and nothing else changed: the key's first
// entry is replaced by "key=value" (its line break kept); a key not there yet
// gets a line after the last entry of the section's first occurrence (after
// its header when it has none); a section not there yet is added at the end,
// after a blank line. New lines take the line break of the line before them,
// or the file's first one, or LF. A NUL byte becomes the LF it reads as. The
// value ends at its first line break. Nothing when a read could not find what
// was written: names with line breaks or NUL bytes, an empty key, a key with
// "=" or starting with "[", ";" or "#", a section with "]", or either one with
// blanks at its ends.
std::optional<std::string> ProfileTextWithValue(std::string text, const std::string& section,
                                                const std::string& key, const std::string& value);
