// Hostile input: every case ends with a 0 result or a partial document, without a crash, a
// hang or a large allocation. Each test runs under a ctest timeout.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <string>

#include "gerber_test_support.h"

namespace {

using namespace gerber_test;

TEST(GerberHostile, EmptyDirectoryAndMissingFiles) {
  auto empty = LoadText("");
  EXPECT_EQ(empty->probe, 1);
  EXPECT_EQ(empty->load, 1);
  ASSERT_FALSE(empty->callback.fileTypes.empty());
  EXPECT_EQ(empty->callback.fileTypes.back(), FileLoaderTypeGerber);
  EXPECT_EQ(empty->doc->GetNumEntities(VORNEntityCategoryMain), 0);
  EXPECT_EQ(LoadPath(::testing::TempDir())->probe, 0);
  EXPECT_EQ(LoadPath(::testing::TempDir() + "/no such file.gbr")->probe, 0);
}

TEST(GerberHostile, HugeCodesAndLongLines) {
  auto huge = LoadText("%FSLAX24Y24*%%ADD2147483647C,0.1*%D2147483647*X1Y1D03*M02*");
  EXPECT_EQ(huge->load, 1);
  auto overflow = LoadText("%FSLAX24Y24*%%ADD99999999999C,0.1*%D10*X1Y1D03*M02*");
  EXPECT_EQ(overflow->load, 1);
  // A 1 MB line without "*": a block too long for the buffer ends the input, so the probe
  // finds too little Gerber; read as Gerber all the same it gives nothing.
  TextFile line("%FSLAX24Y24*%\n" + std::string(1 << 20, 'X'));
  EXPECT_EQ(LoadPath(line.str())->probe, 0);
  CVORN2DApplicationInterface doc;
  SDllLoadOptions options;
  options.fileName = const_cast<char*>(line.c_str());
  options.applicationInterface = &doc;
  options.fileTypeGiven = true;
  options.givenFileType = FileLoaderTypeGerber;
  EXPECT_EQ(GerberLoadFile(&options, 0), 1);
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMain), 0);
}

TEST(GerberHostile, IncludeFileNamingAFifoIsNeverOpened) {
  TempPath fifo("include.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening the FIFO would block this load for ever; the ctest timeout would catch it.
  auto loaded =
      LoadText("%FSLAX24Y24*%%IF" + fifo.str() + "*%%ADD10C,0.1*%D10*X1Y1D03*M02*");
  EXPECT_EQ(loaded->load, 1);
  EXPECT_EQ(Drawn(*loaded).size(), 1u);
}

TEST(GerberHostile, ManyAlternatingSelects) {
  std::string text = "%FSLAX24Y24*%%ADD10C,0.1*%%ADD11C,0.2*%\n";
  for (int i = 0; i < 50000; ++i) text += "D10*\nG54D11*\n";
  text += "M02*\n";
  auto loaded = LoadText(text);
  EXPECT_EQ(loaded->load, 1);
  EXPECT_EQ(Tools(*loaded).size(), 100000u);
}

// A small file holding every kind of record the reader knows, cut at every offset.
TEST(GerberHostile, EveryCutOfAFileWithEveryRecordKind) {
  std::string text =
      "G04 every record kind*\n%FSLAX24Y24*%\n%MOIN*%\n%IPPOS*%\n%ASAXBY*%\n%IJACBL*%\n"
      "%IOA0B0*%\n%IR0*%\n%INNAME*%\n%PFFILM*%\n%KO*%\n%OFA0B0*%\n%SFA1B1*%\n%MIA0B0*%\n"
      "%LNTOP*%\n%LPD*%\n%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*\n%\n%ADD10C,0.010X0.005*%\n"
      "%ADD11R,0.06X0.04X0.01*%\n%ADD12O,0.05X0.1*%\n%ADD13P,0.1X6X15X0.02*%\n"
      "%ADD14OC8,0.05*%\nG70*\nG71*\nG70*\nG90*\nG91*\nG90*\nG74*\nG75*\nG01*\nD10*\n"
      "X0Y0D02*\nX1000Y0D01*\nY1000D01*\nG10X0D01*\nG11X500Y500D01*\nG12X0Y0D01*\n"
      "G00X5Y5*\nD03*\nX200Y200D03*\nG54D11*\nX300Y300D03*\n%LPC*%\nD12*\nX400Y400D03*\n"
      "%LPD*%\nD13*\nX500Y500D03*\nD14*\nX600Y600D03*\nG02X0Y0I10J0D01*\nG36*\nX0Y0D02*\n"
      "X10Y0D01*\nX10Y10D01*\nG37*\n%SRX2Y2I0.1J0.1*%\nX1Y1D03*\n%SR*%\nM00*\nM01*\n";
  while (text.size() < 3000) text += "X" + std::to_string(text.size()) + "Y7D01*\n";
  text += "M02*\n";
  ExpectEveryCutReads(text);
  // Every cut of the head is also probed.
  TempPath path("cut.gbr");
  for (size_t cut = 0; cut <= 600; cut += CutStep()) {
    WriteFile(path.str(), text.substr(0, cut));
    CVORN2DApplicationInterface doc;
    SDllLoadOptions options;
    options.fileName = const_cast<char*>(path.c_str());
    options.applicationInterface = &doc;
    ASSERT_EQ(GerberLoadFile(&options, 1), 1) << cut;
  }
}

void* LoadOnThread(void* argument) {
  auto* path = static_cast<std::string*>(argument);
  auto loaded = LoadPath(*path);
  return reinterpret_cast<void*>(static_cast<intptr_t>(loaded->load == 1 ? 1 : 0) +
                                 static_cast<intptr_t>(Drawn(*loaded).size() > 100000 ? 2 : 0));
}

TEST(GerberHostile, AFiveMegabyteFileLoadsOnASmallStack) {
#ifdef QUILLON_SANITIZED_BUILD
  const size_t size = 1u << 20;  // reading under the sanitizers is slow; depth does not grow
#else
  const size_t size = 5u << 20;
#endif
  std::string text = "%FSLAX24Y24*%%ADD10C,0.01*%D10*\n";
  for (int i = 0; text.size() < size; ++i) {
    text += "X" + std::to_string(i % 100000) + "Y" + std::to_string(i / 7) + "D01*\n";
    if (i % 1000 == 0) text += "D10*\n";
  }
  text += "M02*\n";
  TempPath path("big.gbr");
  WriteFile(path.str(), text);
  std::string name = path.str();
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, LoadOnThread, &name), 0);
  void* result = nullptr;
  pthread_join(thread, &result);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(reinterpret_cast<intptr_t>(result) & 1, 1);
  EXPECT_EQ(reinterpret_cast<intptr_t>(result) & 2, size > (1u << 20) ? 2 : 0);
}

}  // namespace
