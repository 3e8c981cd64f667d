// The whole-file reader: what it reads, what it refuses and why, and its limit.
#include "whole_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class WholeFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvadrel-whole-file-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
        return PathOf(name);
    }

    std::filesystem::path folder_;
};

// Every byte, also past the chunk the reader grows by, and into any byte container.
TEST_F(WholeFileTest, ReadsEveryByteOfARegularFile)
{
    std::string large(200000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 + i / 256);
    for (const std::string& content : {std::string(), std::string("a\0b\n", 4), large}) {
        SCOPED_TRACE(content.size());
        const std::string path = Write("file", content);
        std::string text = "left over";
        EXPECT_EQ(ReadWholeFile(path, text), TWholeFileStatus::Read);
        EXPECT_EQ(text, content);
        std::vector<char> bytes(3, 'x');
        EXPECT_EQ(ReadWholeFile(path, bytes), TWholeFileStatus::Read);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
    }
}

TEST_F(WholeFileTest, TellsWhyAFileIsNotRead)
{
    Write("plain", "text");
    std::filesystem::create_directory(PathOf("folder"));
    ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);  // no writer: a blocking open would hang
    std::filesystem::create_symlink("/dev/zero", PathOf("endless"));
    std::filesystem::create_symlink(PathOf("loop"), PathOf("loop"));
    const struct {
        std::string path;
        TWholeFileStatus status;
    } cases[] = {
        {PathOf("missing"), TWholeFileStatus::Missing},
        {PathOf("plain/below"), TWholeFileStatus::Missing},  // a part of the path is no folder
        {PathOf("folder"), TWholeFileStatus::NotRegular},
        {PathOf("pipe"), TWholeFileStatus::NotRegular},
        {PathOf("endless"), TWholeFileStatus::NotRegular},
        {PathOf("loop"), TWholeFileStatus::NotOpened},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string bytes = "left over";
        EXPECT_EQ(ReadWholeFile(c.path, bytes), c.status);
        EXPECT_EQ(bytes, "");
    }
}

// Opening a device can act on it (a serial port's modem lines change), so
// what is not a regular file must not be opened at all. A FIFO stands in for
// the device: inotify reports every open of it, also through a link.
TEST_F(WholeFileTest, WhatIsNotARegularFileIsNeverOpened)
{
    const std::string pipe = PathOf("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink(pipe, PathOf("link to pipe"));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, pipe.c_str(), IN_OPEN), 0);
    // The watch itself works: an open for reading is seen.
    const int opened = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(opened, 0);
    close(opened);
    char events[4096];
    ASSERT_GT(read(watch, events, sizeof events), 0);

    for (const std::string& path : {pipe, PathOf("link to pipe")}) {
        SCOPED_TRACE(path);
        std::string bytes;
        EXPECT_EQ(ReadWholeFile(path, bytes), TWholeFileStatus::NotRegular);
        EXPECT_EQ(read(watch, events, sizeof events), -1) << "the pipe was opened";
    }
    close(watch);
}

TEST_F(WholeFileTest, AFileOverTheLimitIsRefusedAndOneAtItIsRead)
{
    const std::string path = Write("ten", "0123456789");
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(path, bytes, 9), TWholeFileStatus::TooLarge);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(ReadWholeFile(path, bytes, 10), TWholeFileStatus::Read);
    EXPECT_EQ(bytes, "0123456789");
}

TEST_F(WholeFileTest, GivesThePermissionBitsOfTheFileItRead)
{
    const std::string path = Write("private", "x");
    for (const unsigned mode : {0600u, 0644u, 04751u}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        unsigned permissions = 0;
        std::string bytes;
        EXPECT_EQ(ReadWholeFile(path, bytes, kNoFileSizeLimit, &permissions), TWholeFileStatus::Read);
        EXPECT_EQ(permissions, mode);
    }
}

}  // namespace
