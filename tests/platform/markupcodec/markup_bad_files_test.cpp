// Faulty markup files: each is refused by the probe and by the load, and the document's markup
// is left exactly as it was.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "markup_entry.h"
#include "markup_format.h"
#include "markup_test_support.h"
#include "temp_path.h"

namespace markup_test {
namespace {

using test_support::TempPath;

std::string ValidFile() {
  Doc doc;
  AddEveryKind(doc);
  std::string bytes;
  EXPECT_TRUE(markupcodec::WriteMarkup(doc, 1e-9, 0.001, bytes));
  return bytes;
}

// The bytes with the first occurrence of from replaced by to.
std::string Replace(std::string bytes, std::string const& from, std::string const& to) {
  size_t at = bytes.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

// The text line of the valid file, for faults inside its strings.
std::string TextLine(std::string const& bytes) {
  size_t at = bytes.find("\ntext 1 ");
  return bytes.substr(at + 1, bytes.find('\n', at + 1) - at - 1);
}

// Counts and lengths far beyond what the file holds: a vertex count of 2^31 on a polyline and a
// polygon (2^32 values, past any 32-bit count), a Z count of 2^31, the XY count at the limit, and
// texts and face names claiming 2 GiB and 4 GiB (the latter 0 once cut to 32 bits, where "-"
// would pass as the empty string), and a file of 2 GiB. A file of sizeOnDisk bytes (when not 0)
// starts with the bytes and holds zeros after them.
struct SHugeCase {
  char const* id;
  std::string bytes;
  uint64_t sizeOnDisk = 0;
};

std::vector<SHugeCase> HugeCases(std::string const& valid) {
  const std::string text = TextLine(valid);
  const std::string plainText = "text 1 512 255 0 0 2 3 4 0 10 0.5 4 2 ";
  return {
      {"count 2^40", Replace(valid, "count 15\n", "count 1099511627776\n")},
      {"xy count at the limit", Replace(valid, "arc 1 513 200 100 50 6 ", "arc 1 513 200 100 50 16777216 ")},
      {"polyline of 2^31 vertices", Replace(valid, "polyline 6 518 255 6 0 4 ", "polyline 6 518 255 6 0 4294967296 ")},
      {"polygon of 2^31 vertices", Replace(valid, "polygon 5 512 0 0 255 10 ", "polygon 5 512 0 0 255 4294967296 ")},
      {"z count 2^31", Replace(valid, "polyline 6 518 255 6 0 4 0.33333333333333331 0.66666666666666663 10 -20 0 ",
                                "polyline 6 518 255 6 0 4 0.33333333333333331 0.66666666666666663 10 -20 2147483648 ")},
      {"text of 2 GiB", Replace(valid, text, plainText + "2147483648 6869 nofont")},
      {"text of 4 GiB", Replace(valid, text, plainText + "4294967296 - nofont")},
      {"face name of 2 GiB", Replace(valid, text, plainText + "1 61 font 2147483648 46 0 0 0 0")},
      {"file of 2 GiB holding the text", valid.substr(0, valid.find(text)) + plainText + "2147483648 ",
       (uint64_t{1} << 31) + valid.size()},
  };
}

struct SProbeAndLoad {
  int probe;
  int load;
};

SProbeAndLoad Try(std::string const& bytes, Doc& doc, uint64_t sizeOnDisk = 0) {
  TempPath file("markup_bad_", "file.mrk");
  std::ofstream(file.str(), std::ios::binary) << bytes;
  if (sizeOnDisk != 0 && ::truncate(file.c_str(), static_cast<off_t>(sizeOnDisk)) != 0)
    ADD_FAILURE() << "no file of " << sizeOnDisk << " bytes";
  SDllLoadOptions probe;
  probe.fileName = file.c_str();
  SDllLoadOptions load;
  load.fileName = file.c_str();
  load.applicationInterface = &doc;
  return {markupcodec::MarkupLoadFile(&probe, 1), markupcodec::MarkupLoadFile(&load, 0)};
}

TEST(MarkupBadFiles, EachFaultIsRefusedAndTheMarkupKept) {
  const std::string valid = ValidFile();
  const std::string text = TextLine(valid);
  const std::string countLine = "count 15\n";
  ASSERT_NE(valid.find(countLine), std::string::npos);
  std::string hugeText = "text 1 512 255 0 0 2 3 4 0 10 0.5 4 2 2097152 " +
                         std::string(2 * 2097152, '6') + " nofont";
  std::string longFace = "text 1 512 255 0 0 2 3 4 0 10 0.5 4 2 1 61 font 1024 " +
                         std::string(2048, '6') + " 0 0 0 0";

  struct Case {
    char const* id;
    std::string bytes;
    uint64_t sizeOnDisk = 0;
  } cases[] = {
      {"truncated in the header", valid.substr(0, 40)},
      {"truncated in the count line", valid.substr(0, valid.find(countLine) + 3)},
      {"truncated in an entity", valid.substr(0, valid.find("\narc ") + 10)},
      {"truncated before end", valid.substr(0, valid.rfind("end "))},
      {"truncated in the last line end", valid.substr(0, valid.size() - 1)},
      {"count one too many", Replace(valid, countLine, "count 16\n")},
      {"end disagrees", Replace(valid, "end 15\n", "end 14\n")},
      {"missing end", Replace(valid, "end 15\n", "")},
      {"bytes after end", valid + "polyline\n"},
      {"empty line after end", valid + "\n"},
      {"xy count 2^31", Replace(valid, "arc 1 513 200 100 50 6 ", "arc 1 513 200 100 50 2147483648 ")},
      {"xy count past the line", Replace(valid, "arc 1 513 200 100 50 6 ", "arc 1 513 200 100 50 1000 ")},
      {"odd xy count", Replace(valid, "polygon 5 512 0 0 255 10 0", "polygon 5 512 0 0 255 9 0")},
      {"arc with four values", Replace(valid, "arc 1 513 200 100 50 6 0 0 ", "arc 1 513 200 100 50 4 ")},
      {"z count not one per point", Replace(valid, "text 0 0 0 0 0 2 0 0 1 2 ", "text 1 0 0 0 0 2 0 0 2 2 2 ")},
      {"nan", Replace(valid, "ellipse 1 0 255 0 4 1 1", "ellipse 1 0 255 0 4 nan 1")},
      {"inf", Replace(valid, "ellipse 1 0 255 0 4 1 1", "ellipse 1 0 255 0 4 inf 1")},
      {"1e999", Replace(valid, "ellipse 1 0 255 0 4 1 1", "ellipse 1 0 255 0 4 1e999 1")},
      {"number with junk", Replace(valid, "ellipse 1 0 255 0 4 1 1", "ellipse 1 0 255 0 4 1x 1")},
      {"colour 256", Replace(valid, "ellipse 1 0 255 0", "ellipse 1 0 256 0")},
      {"attribute 65536", Replace(valid, "arc 1 513 ", "arc 1 65536 ")},
      {"flag 2", Replace(valid, "polygon 6 512 0 0 255 10 0 0 4 0 4 3 0 3 0 0 0 0",
                         "polygon 6 512 0 0 255 10 0 0 4 0 4 3 0 3 0 0 0 2")},
      {"unknown keyword", Replace(valid, "\nellipse ", "\nsquare ")},
      {"capital keyword", Replace(valid, "\nellipse ", "\nEllipse ")},
      {"two blanks", Replace(valid, "ellipse 1 0", "ellipse 1  0")},
      {"blank at the end", Replace(valid, "\nend 15\n", " \nend 15\n")},
      {"tab for a blank", Replace(valid, "ellipse 1 0", "ellipse\t1 0")},
      {"first line", Replace(valid, "quillon-markup 1", "quillon-markup 2")},
      {"star in a comment", Replace(valid, "# ", "#*")},
      {"units zero", Replace(valid, "units 1.0000000000000001e-09", "units 0")},
      {"odd string", Replace(valid, text, text.substr(0, text.find(" font ")) + "0 font")},
      {"capital hex", Replace(valid, " font 1023 44", " font 1023 4A")},
      {"byte count disagrees", Replace(valid, " font 1023 ", " font 1022 ")},
      {"empty string not a dash", Replace(valid, "text 0 0 0 0 0 2 0 0 1 2 1 0 0 0 1 78 nofont",
                                          "text 0 0 0 0 0 2 0 0 1 2 1 0 0 0 0 78 nofont")},
      {"zero byte in a string", Replace(valid, "1 78 nofont", "1 00 nofont")},
      {"face name of 1024 bytes", Replace(valid, text, longFace)},
      {"text of 2 MiB", Replace(valid, text, hugeText)},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (SHugeCase const& c : HugeCases(valid)) all.push_back({c.id, c.bytes, c.sizeOnDisk});
  for (auto const& c : all) {
    SCOPED_TRACE(c.id);
    Doc doc;
    auto* kept = Make<SVORN2DBasePolyline>(doc, BaseEntityPolyline);
    Coords(*kept, {0, 0, 1, 1});
    ASSERT_TRUE(doc.AddEntity(kept, VORNEntityCategoryMarkup));
    SProbeAndLoad r = Try(c.bytes, doc, c.sizeOnDisk);
    EXPECT_EQ(r.probe, 0);
    EXPECT_EQ(r.load, 0);
    auto markup = Markup(doc);
    ASSERT_EQ(markup.size(), 1u);
    EXPECT_EQ(markup[0], kept);
  }
  // The valid file itself is taken by both.
  Doc doc;
  SProbeAndLoad r = Try(valid, doc);
  EXPECT_EQ(r.probe, 1);
  EXPECT_EQ(r.load, 1);
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 15);
}

// Counts and lengths far beyond the file's size, and a file over the size limit, are refused
// before anything is reserved or read: under an address space of 512 MiB the refusals still come
// back cleanly. (The sanitizers reserve more address space than that for themselves, so there
// the table above shows the refusal alone.)
TEST(MarkupBadFiles, HugeCountsNeedNoMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "address space limits do not apply under a sanitizer";
#else
  for (SHugeCase const& c : HugeCases(ValidFile())) {
    SCOPED_TRACE(c.id);
    std::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit limit{512u << 20, 512u << 20};
      ::setrlimit(RLIMIT_AS, &limit);
      Doc doc;
      SProbeAndLoad r{1, 1};
      try {
        r = Try(c.bytes, doc, c.sizeOnDisk);
      } catch (...) {
        ::_exit(3);
      }
      ::_exit(r.probe == 0 && r.load == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
#endif
}

}  // namespace
}  // namespace markup_test
