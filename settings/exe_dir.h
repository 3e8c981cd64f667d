#pragma once
// Where the running program lives: its settings file sits beside it.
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

// The settings file: "Kvadrel.ini" beside the executable. Throws as GetExeDir.
std::string SettingsFilePath();
