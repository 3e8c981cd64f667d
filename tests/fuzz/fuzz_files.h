#pragma once
// Files for the fuzz targets that go through a path: one private folder per
// process, on a memory file system where there is one, removed at exit.
#include <cstddef>
#include <cstdint>
#include <string>

// The folder, made on first use.
const std::string& FuzzFolder();

// Writes the bytes as the whole file at `path`; aborts when it cannot, as
// the run would test nothing.
void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size);
