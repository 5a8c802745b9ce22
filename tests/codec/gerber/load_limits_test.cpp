// Loads that meet what is not a drawing: special files chosen as the file, long runs of blank
// bytes, files of blocks that make nothing, a document that runs out of memory, and the box of a
// flash at the origin. The end-to-end cases go through layout-probe and every format library.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gerber_test_support.h"
#include "probe_runner.h"
#include "scarce_document.h"

namespace {

using gerber_test::TempPath;

// The probe's exit status and what it wrote to its error output.
gdsii_test::ProbeRun ProbeErrors(std::string const& file) {
  return gdsii_test::RunCommand(gdsii_test::Quoted(gdsii_test::ProbePath()) + " " +
                                gdsii_test::Quoted(file) + " 2>&1 >/dev/null");
}

gdsii_test::ProbeRun ProbeSummary(std::string const& file) {
  return gdsii_test::RunProbe({file});
}

constexpr char const* kExtensions[] = {".gds", ".gbr", ".drl", ".dxf", ".gz", ""};

// A named pipe, a directory and a character device are refused at once by name, whatever the
// name's extension says. The pipe is held open for writing meanwhile, so that a load that
// opened it would wait for its data rather than for its open.
TEST(LoadRefusals, SpecialFilesAreNotRegularFiles) {
  TempPath dir("special");
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  for (char const* extension : kExtensions) {
    const std::string pipe = dir.str() + "/pipe" + extension;
    const std::string folder = dir.str() + "/folder" + extension;
    const std::string zero = dir.str() + "/zero" + extension;
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    for (std::string const& name : {pipe, folder, zero}) {
      SCOPED_TRACE(name);
      const gdsii_test::ProbeRun run = ProbeErrors(name);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "layout-probe: not a regular file: " + name + "\n");
    }
    ::close(writer);
    ::unlink(pipe.c_str());
    ::rmdir(folder.c_str());
    ::unlink(zero.c_str());
  }
  ::rmdir(dir.c_str());
}

// Format detection gives up on a text format after 64 KiB of blank bytes before the first
// record, and reads a file whose blank run is shorter.
TEST(LoadRefusals, LongBlankRunBeforeTheFirstRecord) {
  // Each format with a blank byte its reader passes over ahead of the first record.
  struct SCase {
    char const* name;
    char const* extension;
    std::string text;
    int type;
    char passedOver;
  } const cases[] = {
      {"gerber", ".gbr", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X0Y0D03*X1000Y0D03*M02*\n", 2,
       '\0'},
      {"excellon", ".drl", "M48\nINCH\nT1C0.1\n%\nT1\nX0Y0\nX1.0Y0\nM30\n", 17, '\n'},
      {"dxf", ".dxf",
       "  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n  8\n0\n 10\n1.0\n 20\n2.0\n  0\nENDSEC\n"
       "  0\nEOF\n",
       4, ' '},
  };
  struct SBlank {
    char const* name;
    char byte;
  } const blanks[] = {{"zeros", '\0'}, {"spaces", ' '}, {"line ends", '\n'}};
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    TempPath path(std::string("blank") + c.extension);
    gerber_test::WriteFile(path.str(), std::string(4096, c.passedOver) + c.text);
    const gdsii_test::ProbeSummary read = gdsii_test::ParseProbe(ProbeSummary(path.str()).out);
    EXPECT_TRUE(read.wellFormed);
    EXPECT_EQ(read.type, c.type);
    for (SBlank const& b : blanks) {
      SCOPED_TRACE(b.name);
      gerber_test::WriteFile(path.str(), std::string(64 * 1024 + 16, b.byte) + c.text);
      const gdsii_test::ProbeRun refused = ProbeErrors(path.str());
      EXPECT_EQ(refused.status, 1);
      EXPECT_EQ(refused.out, "layout-probe: cannot load: " + path.str() + "\n");
    }
  }
}

// A flash at the origin that comes first in its tool is part of the document's box, in a
// Gerber file and in a drill file alike.
TEST(LoadedBox, FirstFlashAtTheOriginCounts) {
  struct SCase {
    char const* name;
    char const* extension;
    char const* text;
  } const cases[] = {
      {"gerber origin first", ".gbr", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.1*%D10*X0Y0D03*X10000Y0D03*M02*"},
      {"gerber origin last", ".gbr", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.1*%D10*X10000Y0D03*X0Y0D03*M02*"},
      {"drill origin first", ".drl", "M48\nINCH\nT1C0.1\n%\nT1\nX0Y0\nX1.0Y0\nM30\n"},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    TempPath path(std::string("origin") + c.extension);
    gerber_test::WriteFile(path.str(), c.text);
    const gdsii_test::ProbeSummary s = gdsii_test::ParseProbe(ProbeSummary(path.str()).out);
    ASSERT_TRUE(s.hasBox);
    EXPECT_DOUBLE_EQ(s.box[0], -1000);
    EXPECT_DOUBLE_EQ(s.box[1], -1000);
    EXPECT_DOUBLE_EQ(s.box[2], 11000);
    EXPECT_DOUBLE_EQ(s.box[3], 1000);
  }
}

// Blocks that make no entity (comments, modes, coordinates alone) are released once read: the
// records alive during a read do not grow with them, and what the file draws is all there.
TEST(GerberReadingMemory, BlocksWithoutEntitiesAreReleased) {
  std::string text = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%\n";
  for (int i = 0; i < 20000; ++i) text += "G04 padding*\n";
  for (int i = 0; i < 20000; ++i) text += "X1Y1*\n";
  for (int i = 0; i < 5000; ++i) text += "G01*\nG90*\nG70*\n";
  text += "D10*X0Y0D03*X1000Y0D03*M02*\n";
  gerber_test::TextFile file(text);
  CGERBER_Record::ResetPeakRecords();
  const long long before = CGERBER_Record::LiveRecords();
  auto loaded = gerber_test::LoadPath(file.str());
  ASSERT_EQ(loaded->load, 1);
  EXPECT_LT(CGERBER_Record::PeakRecords() - before, 100);
  EXPECT_EQ(gerber_test::Drawn(*loaded).size(), 2u);
}

// A load whose document runs out of memory fails with how far it came, and stops: it never
// answers success with less than the file holds.
TEST(LoadOutOfMemory, GerberAndDrillLoadsFail) {
  std::string gerber = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*\n";
  std::string drill = "M48\nINCH\nT1C0.01\n%\nT1\n";
  for (int i = 0; i < 2000; ++i) {
    gerber += "X" + std::to_string(i * 10) + "Y0D03*\n";
    drill += "X" + std::to_string(i) + "Y0\n";
  }
  gerber += "M02*\n";
  drill += "M30\n";
  for (std::string const& text : {gerber, drill}) {
    for (int allowed : {0, 1, 500}) {
      SCOPED_TRACE(text.substr(0, 4) + " after " + std::to_string(allowed));
      gerber_test::TextFile file(text, "scarce.gbr");
      SDllLoadOptions options;
      options.fileName = const_cast<char*>(file.c_str());
      auto* doc = new test_support::CScarceDocument(allowed);
      std::unique_ptr<CVORN2DApplicationInterface> owner(doc);
      options.applicationInterface = doc;
      ASSERT_EQ(GerberLoadFile(&options, 1), 1);
      // The probe may define tools already; the message counts what the load itself made.
      const int probed = doc->made;
      EXPECT_EQ(GerberLoadFile(&options, 0), 0);
      EXPECT_EQ(std::string(options.message),
                "out of memory after " + std::to_string(doc->made - probed) + " entities");
    }
  }
  // With enough memory the same files load.
  for (std::string const& text : {gerber, drill}) {
    auto loaded = gerber_test::LoadText(text);
    EXPECT_EQ(loaded->load, 1);
  }
}

}  // namespace
