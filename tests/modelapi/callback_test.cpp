// The document forwards progress and the file-format question to the program's callback.

#include <gtest/gtest.h>

#include <string>

#include "document.h"
#include "recording_callback.h"

namespace {

// Checks that the document passes two kinds of call to a recording callback and hands its answers
// back. The file-format question runs over a table, with a fresh document and callback for each
// row, so no record carries over. The progress test keeps one document and attaches, then
// detaches, the callback, so its expected record count builds up through the test.
struct AskCase {
  std::string id;
  bool withCallback;
  bool callbackAnswers;
  bool askZeroFormat;
  bool askLengthUnit;
  bool expected;
};

TEST(Callback, AskForFileFormatForwardsEveryArgumentAndTheAnswer) {
  const AskCase cases[] = {
      {"answered, both asked", true, true, true, true, true},
      {"answered, zero format only", true, true, true, false, true},
      {"answered, length unit only", true, true, false, true, true},
      {"not answered", true, false, true, true, false},
      {"no callback", false, true, true, true, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    CVORN2DApplicationInterface doc;
    CVORNRecordingCallback callback;
    callback.askAnswer = c.callbackAnswers;
    callback.answerChoice = 1;
    if (c.withCallback) doc.SetBaseApplicationCallback(&callback);

    enumFileLoaderType candidates[2] = {FileLoaderTypeGerber, FileLoaderTypeExcellon};
    // 7 is not an index into the two candidates and differs from the answer 1, so an unwanted
    // write to the choice shows up.
    int choice = 7;
    enumLengthUnit unit = LengthUnitMetric;
    enumCoordsZeroFormat zeros = CoordsZeroFormatTrailingKept;
    EXPECT_EQ(doc.AskForFileFormat(choice, unit, zeros, 2, candidates, c.askZeroFormat,
                                   c.askLengthUnit),
              c.expected);

    if (!c.withCallback) {
      EXPECT_TRUE(callback.calls.empty());
    } else {
      // Stops the test before asks[0] is read from an empty record.
      ASSERT_EQ(callback.asks.size(), 1u);
      auto const& got = callback.asks[0];
      EXPECT_EQ(got.choice, 7);
      EXPECT_EQ(got.lengthUnit, LengthUnitMetric);
      EXPECT_EQ(got.zeroFormat, CoordsZeroFormatTrailingKept);
      EXPECT_EQ(got.count, 2);
      // Compares addresses, so the callback must be given the caller's own array.
      EXPECT_EQ(got.candidates, candidates);
      EXPECT_EQ(got.askZeroFormat, c.askZeroFormat);
      EXPECT_EQ(got.askLengthUnit, c.askLengthUnit);
    }
    // The outputs change only as far as the callback answered them.
    const bool answered = c.withCallback && c.callbackAnswers;
    EXPECT_EQ(choice, answered ? 1 : 7);
    // The && binds tighter than the ?:. In the row that asks for the length unit only, zeros keeps
    // its starting value while unit takes the callback's answer.
    EXPECT_EQ(zeros, answered && c.askZeroFormat ? callback.answerZeroFormat
                                                 : CoordsZeroFormatTrailingKept);
    EXPECT_EQ(unit, answered && c.askLengthUnit ? callback.answerLengthUnit : LengthUnitMetric);
  }
}

TEST(Callback, SetReadingStatusForwardsThePercentage) {
  CVORN2DApplicationInterface doc;
  EXPECT_FALSE(doc.SetReadingStatus(50));

  CVORNRecordingCallback callback;
  doc.SetBaseApplicationCallback(&callback);
  // -1 must arrive as -1: the document may not clamp the value to 0..100.
  for (int percent : {0, 50, 100, -1}) {
    SCOPED_TRACE(percent);
    EXPECT_TRUE(doc.SetReadingStatus(percent));
    EXPECT_EQ(callback.readingStatus.back(), percent);
  }
  EXPECT_EQ(callback.readingStatus.size(), 4u);

  doc.SetBaseApplicationCallback(nullptr);
  EXPECT_FALSE(doc.SetReadingStatus(10));
  // Still four records, so the call after detaching did not reach the old callback.
  EXPECT_EQ(callback.readingStatus.size(), 4u);
}

}  // namespace
