#pragma once
// The path of the running executable, as the system tells it. The one place
// in the settings that asks the platform: exe_path_linux.cpp reads it from
// /proc, and a port to another system replaces that file (CMake picks it).
#include <string>

// The running executable's resolved path. Throws Exception when the system
// will not give it.
std::string ExePath();

// Linux names the running executable through this link, "/proc/self/exe".
// A test may point it at a link of its own, or at none.
std::string& ExeLink();
