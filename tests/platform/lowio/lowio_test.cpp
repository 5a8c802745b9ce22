#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "directory_entries.h"
#include "lowio.h"
#include "read_stream.h"
#include "replace_file.h"

namespace {

std::string TempPath(char const* name) {
  return std::string(::testing::TempDir()) + "lowio_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace

TEST(LowIO, WriteReadSeekAndLength) {
  const std::string path = TempPath("rw.bin");
  int fd = lowio::_creat(path.c_str());
  ASSERT_GE(fd, 0);
  std::vector<char> bytes(100000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  EXPECT_EQ(lowio::_write(fd, bytes.data(), static_cast<unsigned>(bytes.size())), 100000);
  EXPECT_EQ(lowio::_telli64(fd), 100000);
  EXPECT_EQ(lowio::_filelengthi64(fd), 100000);
  EXPECT_EQ(lowio::_close(fd), 0);

  fd = lowio::_open(path.c_str(), lowio::_O_RDONLY | lowio::_O_BINARY | lowio::_O_SEQUENTIAL);
  ASSERT_GE(fd, 0);
  std::vector<char> back(200000);
  // A read past the end delivers what there is.
  EXPECT_EQ(lowio::_read(fd, back.data(), 200000), 100000);
  EXPECT_EQ(0, std::memcmp(back.data(), bytes.data(), bytes.size()));
  EXPECT_EQ(lowio::_read(fd, back.data(), 10), 0);
  EXPECT_EQ(lowio::_lseeki64(fd, 99990, SEEK_SET), 99990);
  EXPECT_EQ(lowio::_read(fd, back.data(), 100), 10);
  // A read at an offset neither uses nor moves the position; past the end it gives what there is.
  EXPECT_EQ(lowio::_pread(fd, back.data(), 50, 1000), 50);
  EXPECT_EQ(0, std::memcmp(back.data(), bytes.data() + 1000, 50));
  EXPECT_EQ(lowio::_pread(fd, back.data(), 100, 99980), 20);
  EXPECT_EQ(0, std::memcmp(back.data(), bytes.data() + 99980, 20));
  EXPECT_EQ(lowio::_pread(fd, back.data(), 10, 100000), 0);
  EXPECT_EQ(lowio::_pread(fd, back.data(), 10, -1), -1);
  EXPECT_EQ(lowio::_telli64(fd), 100000);
  const int dup = lowio::_dup(fd);
  ASSERT_GE(dup, 0);
  EXPECT_NE(dup, fd);
  EXPECT_EQ(lowio::_telli64(dup), 100000);  // a duplicate shares the position
  lowio::_close(dup);
  lowio::_close(fd);

  // _creat empties an existing file.
  fd = lowio::_creat(path.c_str());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(lowio::_filelengthi64(fd), 0);
  lowio::_close(fd);
  std::remove(path.c_str());
}

TEST(LowIO, FailuresAreNegative) {
  EXPECT_LT(lowio::_open("/nonexistent/dir/file", lowio::_O_RDONLY), 0);
  EXPECT_LT(lowio::_open(nullptr, lowio::_O_RDONLY), 0);
  EXPECT_LT(lowio::_creat("/nonexistent/dir/file"), 0);
  EXPECT_EQ(lowio::_filelengthi64(-1), -1);
  EXPECT_EQ(lowio::_dup(-1), -1);
  EXPECT_EQ(lowio::_close(-1), -1);
  char b[4];
  EXPECT_EQ(lowio::_read(-1, b, 4), -1);
  EXPECT_EQ(lowio::_pread(-1, b, 4, 0), -1);
  EXPECT_EQ(lowio::_write(-1, b, 4), -1);
}

// An open for reading keeps only a regular file: a named pipe (here with a writer, so that a
// blocking open would succeed), a directory and a device give _E_NOTREGULAR at once. Opens for
// writing are left as they were.
TEST(LowIO, ReadingOpensOnlyRegularFiles) {
  const std::string pipe = TempPath("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const std::string folder = TempPath("folder");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  for (std::string const& name : {pipe, folder, std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(name);
    const int fd = lowio::_open(name.c_str(), lowio::_O_RDONLY | lowio::_O_BINARY);
    EXPECT_EQ(fd, lowio::_E_NOTREGULAR);
    if (fd >= 0) lowio::_close(fd);
  }
  ::close(writer);
  ::unlink(pipe.c_str());
  ::rmdir(folder.c_str());

  const std::string file = TempPath("regular.bin");
  int fd = lowio::_creat(file.c_str());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(lowio::_write(fd, "abc", 3), 3);
  lowio::_close(fd);
  fd = lowio::_open(file.c_str(), lowio::_O_RDONLY | lowio::_O_SEQUENTIAL);
  ASSERT_GE(fd, 0);
  char back[4] = {};
  EXPECT_EQ(lowio::_read(fd, back, 3), 3);
  EXPECT_STREQ(back, "abc");
  lowio::_close(fd);
  std::remove(file.c_str());

  fd = lowio::_open("/dev/null", lowio::_O_WRONLY);
  EXPECT_GE(fd, 0);
  lowio::_close(fd);
}

TEST(MemoryReadStream, ReadsSeeksAndShortReads) {
  CVORNMemoryReadStream s({1, 2, 3, 4, 5});
  int64_t size = 0;
  ASSERT_TRUE(s.Stat(&size));
  EXPECT_EQ(size, 5);
  unsigned char out[8] = {};
  uint32_t got = 0;
  ASSERT_TRUE(s.Read(out, 3, &got));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(out[2], 3);
  ASSERT_TRUE(s.Read(out, 8, &got));
  EXPECT_EQ(got, 2u);
  EXPECT_FALSE(s.Seek(6));
  ASSERT_TRUE(s.Seek(1));
  EXPECT_EQ(s.SeekCount(), 2);
  s.SetMaxReadSize(1);
  ASSERT_TRUE(s.Read(out, 4, &got));
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(out[0], 2);
}

// What a save may replace: nothing there, or a regular file; never a FIFO, a device node or a
// directory. ReplaceFile itself refuses them too and leaves the temporary file in place.
TEST(ReplaceFile, OnlyRegularFilesAreReplaced) {
  char pattern[] = "/tmp/lowio_replace_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string regular = dir + "/regular", fifo = dir + "/fifo", device = dir + "/device";
  std::fclose(std::fopen(regular.c_str(), "w"));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  struct Case {
    char const* id;
    std::string target;
    bool replaceable;
  } cases[] = {
      {"nothing there", dir + "/absent", true},
      {"a regular file", regular, true},
      {"a FIFO", fifo, false},
      {"a directory", dir, false},
      {"a device node", device, false},
      {"an empty name", "", false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    if (c.target == device && !haveDevice) continue;
    EXPECT_EQ(lowio::IsReplaceable(c.target), c.replaceable);
    if (c.replaceable || c.target.empty()) continue;
    const std::string temporary = lowio::ReserveFileBeside(dir + "/x");
    ASSERT_FALSE(temporary.empty());
    EXPECT_FALSE(lowio::ReplaceFile(c.target, temporary));
    EXPECT_EQ(::access(temporary.c_str(), F_OK), 0) << "the temporary file stays";
    EXPECT_TRUE(lowio::RemoveFile(temporary));
  }
  for (std::string const& name : {regular, fifo, device}) ::unlink(name.c_str());
  ::rmdir(dir.c_str());
}

namespace {

std::string ReadAll(std::string const& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[256];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    std::fclose(f);
  }
  return text;
}

void WriteAll(std::string const& path, std::string const& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace

// A reserved file, unnamed or named, is written through its descriptor and lands on the target
// with the target's permission bits; discarded, it leaves the directory as it was.
TEST(ReservedFile, CommitReplacesAndDiscardLeavesNothing) {
  for (bool unnamedAllowed : {true, false}) {
    SCOPED_TRACE(unnamedAllowed ? "unnamed where it can be" : "named");
    test_support::ScratchDirectory dir("lowio_reserved_");
    ASSERT_FALSE(dir.path().empty());
    const std::string target = dir.path() + "/out.gds";
    WriteAll(target, "old");
    ::chmod(target.c_str(), 0640);

    lowio::SReservedFile discarded;
    ASSERT_TRUE(lowio::ReserveOutputBeside(target, discarded, unnamedAllowed));
    EXPECT_EQ(lowio::_write(discarded.descriptor, "half", 4), 4);
    lowio::DiscardReservedFile(discarded);
    EXPECT_EQ(discarded.descriptor, -1);
    EXPECT_EQ(test_support::DirectoryEntries(dir.path()), std::vector<std::string>{"out.gds"});
    EXPECT_EQ(ReadAll(target), "old");

    lowio::SReservedFile file;
    ASSERT_TRUE(lowio::ReserveOutputBeside(target, file, unnamedAllowed));
    EXPECT_EQ(file.unnamed, test_support::DirectoryEntries(dir.path()).size() == 1) << "an unnamed file has no entry";
    EXPECT_EQ(lowio::_write(file.descriptor, "new content", 11), 11);
    EXPECT_TRUE(lowio::CommitReservedFile(target, file));
    EXPECT_EQ(file.descriptor, -1);
    EXPECT_EQ(test_support::DirectoryEntries(dir.path()), std::vector<std::string>{"out.gds"});
    EXPECT_EQ(ReadAll(target), "new content");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
}

// A named reserved file whose name is swapped for a link to another file while the save
// writes: the bytes still go to the reserved file, the linked file is untouched, and the commit
// refuses to rename what is no longer the file written, so the target keeps its content too.
TEST(ReservedFile, ASwappedNameRedirectsNothing) {
  test_support::ScratchDirectory dir("lowio_reserved_");
  ASSERT_FALSE(dir.path().empty());
  const std::string target = dir.path() + "/out.gds";
  const std::string victim = dir.path() + "/victim";
  WriteAll(target, "old");
  WriteAll(victim, "precious");
  lowio::SReservedFile file;
  ASSERT_TRUE(lowio::ReserveOutputBeside(target, file, false));
  ASSERT_FALSE(file.unnamed);
  ASSERT_EQ(::unlink(file.name.c_str()), 0);
  ASSERT_EQ(::symlink(victim.c_str(), file.name.c_str()), 0);
  EXPECT_EQ(lowio::_write(file.descriptor, "new content", 11), 11);
  const std::string swapped = file.name;
  EXPECT_FALSE(lowio::CommitReservedFile(target, file));
  EXPECT_EQ(ReadAll(victim), "precious");
  EXPECT_EQ(ReadAll(target), "old");
  struct stat st {};
  ASSERT_EQ(::lstat(swapped.c_str(), &st), 0) << "the link is not followed nor removed";
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}
