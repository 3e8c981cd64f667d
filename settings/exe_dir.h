#pragma once
// Where the running program lives: a program that is not installed keeps its
// settings file beside itself (settings_location.h).
#include <string>
#include <string_view>

// The 1-based position at which the last occurrence of `needle` begins in
// `haystack`; 0 when it does not occur.
int LastPos(std::string_view needle, std::string_view haystack);

// The folder of the running executable (its real path, everything before the
// last "/"); empty when that path holds no "/". Throws Exception when the
// system will not give the path (exe_path.h): without it the settings file
// cannot be found, and a guess could read or replace another file.
std::string GetExeDir();
