/*
 * Tests the base classes the codecs share: the file class, which forwards to a document and takes
 * over a parser and a writer, and the parser and writer, each with a descriptor and a buffer. The
 * forwarding tests use a fake document that records its calls and gives preset answers, so the
 * exact arguments can be compared. The others mostly work on real files in a fixed order: set the
 * path, open, use the buffer, close. Written output is read back only after the close, because
 * text may wait in the buffer until then.
 */
#include "codec_skeleton.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "codec_test_files.h"
#include "fake_document.h"
#include "polygon.h"

using codec_test::Bytes;

namespace {

// A file class whose writer writes text lines, as the text codecs' file classes do.
struct TextOutput {
  // Path and compression are set before the open, which uses them. A fatal assertion cannot be
  // used in a constructor, so the result is kept in opened, and each test asserts it before
  // touching buffer().
  explicit TextOutput(enumCompression kind = CompressionPlain) : file("text_out") {
    auto* w = new CDECODER_Writer();
    w->SetPath(file.c_str());
    w->SetCompression(kind);
    opened = w->OpenForWriting<CDECODER_TextWriterBuffer>();
    codecFile.writer = w;
  }
  CDECODER_TextWriterBuffer& buffer() {
    // The cast is unchecked. It holds because the constructor opened the writer with this buffer
    // type, and only while the writer is open.
    return *static_cast<CDECODER_TextWriterBuffer*>(codecFile.writer->GetWriterBuffer());
  }
  Bytes Finish() {
    // The close flushes what is still buffered and gives up the writer, so buffer() must not be
    // called after Finish.
    EXPECT_TRUE(codecFile.CloseWriter());
    return codec_test::ReadFile(file.path());
  }

  // The order matters: members are destroyed in reverse, so codecFile goes before the temporary
  // file it writes to.
  codec_test::TempFile file;
  CDECODER_File codecFile;
  bool opened = false;
};

Bytes AsBytes(char const* text) { return Bytes(text, text + std::strlen(text)); }

}  // namespace

// Without a document every forwarding member answers null or false and calls nothing.
TEST(CodecFile, WithoutDocumentAnswersNothing) {
  CDECODER_File f;
  SVORN2DBasePolygon polygon;
  SVORN2DBaseEntity* entity = &polygon;
  EXPECT_EQ(f.CreateBaseEntity(BaseEntityPolygon), nullptr);
  EXPECT_EQ(f.CreateArrayOfEntityPointers(3, BaseEntityPolygon), nullptr);
  EXPECT_FALSE(f.SetUnit(VORNUnitUser, 0.001));
  // The delete takes the pointer by reference, hence the separate variable. Without a document it
  // must leave the pointer as it was; the polygon is on the stack and must not be freed.
  EXPECT_FALSE(f.DeleteBaseEntity(entity));
  EXPECT_EQ(entity, &polygon);
  EXPECT_FALSE(f.InsertEntityIntoLayer(&polygon));
  EXPECT_FALSE(f.InsertEntityIntoLayer(3, true, &polygon));
}

// The forwarding members call the document's operations with the fixed extra arguments.
TEST(CodecFile, ForwardsToDocument) {
  CFakeDocument doc;
  CDECODER_File f;
  f.applicationInterface = &doc;
  SVORN2DBasePolygon made;
  doc.createdEntity = &made;

  EXPECT_EQ(f.CreateBaseEntity(BaseEntityPolygon), &made);
  EXPECT_EQ(doc.createdType, BaseEntityPolygon);

  SVORN2DBaseEntity* array[2] = {nullptr, nullptr};
  doc.createdArray = array;
  EXPECT_EQ(f.CreateArrayOfEntityPointers(2, BaseEntityPolyline), array);
  EXPECT_EQ(doc.arrayCount, 2);
  EXPECT_EQ(doc.createdType, BaseEntityPolyline);

  EXPECT_TRUE(f.SetUnit(VORNUnitMetersPerUnit, 1e-9));
  EXPECT_EQ(doc.unitType, VORNUnitMetersPerUnit);
  EXPECT_EQ(doc.unitValue, 1e-9);
  EXPECT_FALSE(doc.unitForce);

  SVORN2DBasePolygon onLayer;
  onLayer.layer = 17;
  EXPECT_TRUE(f.InsertEntityIntoLayer(&onLayer));
  EXPECT_TRUE(f.InsertEntityIntoLayer(5, false, &onLayer));
  ASSERT_EQ(doc.layerCalls.size(), 2u);
  // The argument count tells which of the document's overloads was called. The short form takes
  // layer 17 from the entity; the long form passes the given 5 although the entity still says 17.
  EXPECT_EQ(doc.layerCalls[0].arguments, 4);
  EXPECT_EQ(doc.layerCalls[0].layer, 17);
  EXPECT_EQ(doc.layerCalls[0].entity, &onLayer);
  EXPECT_EQ(doc.layerCalls[0].fileId, -1);
  EXPECT_EQ(doc.layerCalls[0].datatype, 0);
  EXPECT_EQ(doc.layerCalls[1].arguments, 6);
  EXPECT_EQ(doc.layerCalls[1].layer, 5);
  EXPECT_FALSE(doc.layerCalls[1].visible);
  EXPECT_EQ(doc.layerCalls[1].name, nullptr);
  EXPECT_EQ(doc.layerCalls[1].fileId, -1);
  EXPECT_EQ(doc.layerCalls[1].datatype, 0);

  SVORN2DBaseEntity* doomed = new SVORN2DBasePolygon();
  EXPECT_TRUE(f.DeleteBaseEntity(doomed));
  EXPECT_EQ(doomed, nullptr);

  // A refusal by the document has to reach the caller instead of being replaced by true.
  doc.answer = false;
  EXPECT_FALSE(f.SetUnit(VORNUnitUser, 1.0));
  EXPECT_FALSE(f.InsertEntityIntoLayer(&onLayer));
}

// A null entity is refused before the document is asked anything.
TEST(CodecFile, NullEntityCallsNothing) {
  CFakeDocument doc;
  CDECODER_File f;
  f.applicationInterface = &doc;
  EXPECT_FALSE(f.InsertEntityIntoLayer(nullptr));
  EXPECT_FALSE(f.InsertEntityIntoLayer(1, true, nullptr));
  // The return value alone would not show whether the document had been asked, so the recorded
  // calls are checked too.
  EXPECT_TRUE(doc.calls.empty());
}

// Covers two states: no parser or writer at all, and ones that were never opened. In the second
// the close also releases the objects and clears the pointers, so the test deletes nothing.
TEST(CodecFile, ClosingWithNothingOpenIsTrue) {
  CDECODER_File f;
  EXPECT_TRUE(f.CloseParser());
  EXPECT_TRUE(f.CloseWriter());
  f.parser = new CDECODER_Parser();
  f.writer = new CDECODER_Writer();
  EXPECT_TRUE(f.CloseParser());
  EXPECT_TRUE(f.CloseWriter());
  EXPECT_EQ(f.parser, nullptr);
  EXPECT_EQ(f.writer, nullptr);
}

// The parser answers sizes and positions through its buffer, and without one from the
// descriptor or not at all.
TEST(CodecParser, SizesAndPositions) {
  codec_test::TempFile file("parser");
  const Bytes content = codec_test::PatternBytes(25000);
  const Bytes packed = codec_test::GzipMember(content);
  codec_test::WriteFile(file.path(), packed);

  CDECODER_Parser p;
  EXPECT_EQ(p.GetFileSize(), -1);
  EXPECT_EQ(p.GetStreamSizeGuess(), -1);
  EXPECT_EQ(p.GetFilePosition(), -1);
  EXPECT_EQ(p.GetReadProgressPercent(), -1);
  EXPECT_FALSE(p.OpenForReading()) << "no path";

  ASSERT_TRUE(p.SetPath(file.c_str()));
  ASSERT_TRUE(p.OpenForReading());
  ASSERT_NE(p.GetParserBuffer(), nullptr);
  EXPECT_EQ(p.GetParserBuffer()->GetStreamType(), ParserBufferStreamGzip);
  // Both sizes are those of the packed file on disk, not of the 25000 bytes it unpacks to. The
  // position checked below counts unpacked bytes instead: reading 20 gives 20.
  EXPECT_EQ(p.GetFileSize(), static_cast<int64_t>(packed.size()));
  EXPECT_EQ(p.GetStreamSizeGuess(), static_cast<int64_t>(packed.size()));
  unsigned char dest[32];
  ASSERT_TRUE(p.GetParserBuffer()->ReadBytes(20, sizeof dest, dest));
  EXPECT_EQ(0, std::memcmp(dest, content.data(), 20));
  EXPECT_EQ(p.GetFilePosition(), 20);
  EXPECT_TRUE(p.CloseFile());
  EXPECT_EQ(p.GetFileDescriptor(), -1);
  EXPECT_EQ(p.GetParserBuffer(), nullptr);
  EXPECT_EQ(p.GetFilePosition(), -1);
  // Closing again is allowed and still succeeds.
  EXPECT_TRUE(p.CloseFile());
}

// A failed open (negative descriptor) builds no buffer.
TEST(CodecParser, FailedOpenBuildsNoBuffer) {
  struct Case {
    char const* id;
    char const* path;
  };
  const Case cases[] = {
      {"missing file", "/nonexistent/dir/file.gds"},
      {"empty path", ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    CDECODER_Parser p;
    p.SetPath(c.path);
    EXPECT_FALSE(p.OpenForReading());
    EXPECT_EQ(p.GetParserBuffer(), nullptr);
    EXPECT_EQ(p.GetFileDescriptor(), -1);
    // The writer must behave the same for the same paths.
    CDECODER_Writer w;
    w.SetPath(c.path);
    EXPECT_FALSE(w.OpenForWriting());
    EXPECT_EQ(w.GetWriterBuffer(), nullptr);
    EXPECT_EQ(w.GetFileDescriptor(), -1);
  }
}

// With stdin closed the open gets descriptor 0 and the parser reads through it.
TEST(CodecParser, OpensOnDescriptorZero) {
  codec_test::TempFile file("parser_fd0");
  const Bytes content = codec_test::PatternBytes(3000);
  codec_test::WriteFile(file.path(), content);
  CDECODER_Parser p;
  p.SetPath(file.c_str());
  // An open takes the lowest free descriptor, so closing 0 makes the next open return 0, which
  // code that treats 0 as "not open" would get wrong. Results are only stored until stdin is back,
  // because a failed ASSERT would leave the test early with stdin still closed.
  const int savedStdin = ::dup(0);
  ::close(0);
  const bool opened = p.OpenForReading();
  // Read before the close, which resets the descriptor to -1.
  const int fd = p.GetFileDescriptor();
  unsigned char dest[32] = {};
  const bool read = opened && p.GetParserBuffer()->ReadBytes(8, sizeof dest, dest);
  const bool closed = p.CloseFile();
  // The duplicate is negative when the process had no stdin to begin with; then there is nothing
  // to restore.
  if (savedStdin >= 0) {
    ::dup2(savedStdin, 0);
    ::close(savedStdin);
  }
  EXPECT_TRUE(opened);
  EXPECT_EQ(fd, 0);
  EXPECT_TRUE(read);
  EXPECT_EQ(0, std::memcmp(dest, content.data(), 8));
  EXPECT_TRUE(closed);
}

// The current line is bounded; lengths clamp to the array and the position to the line.
TEST(CodecTextParser, LineAndPositionAreClamped) {
  struct Case {
    char const* id;
    int length;
    unsigned position;
    int keptLength;
    unsigned keptPosition;
  };
  // One of the 4096 places is kept for the terminating zero, so a length of 5000 becomes 4095 and
  // the position follows it. A length of -3 becomes 0, which pulls position 1 down to 0 as well.
  const Case cases[] = {
      {"within the line", 10, 4, 10, 4},
      {"position past the line end", 10, 25, 10, 10},
      {"position at the line end", 10, 10, 10, 10},
      {"longer than the array", 5000, 5000, 4095, 4095},
      {"negative length", -3, 1, 0, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    CDECODER_TextParser p;
    EXPECT_EQ(p.LineCapacity(), 4096);
    // With the array full of 'x', a zero found at the kept length must have been written by
    // SetLineLength.
    std::memset(p.LineBuffer(), 'x', 4096);
    p.SetLineLength(c.length);
    EXPECT_EQ(p.GetCurOperBufferSize(), c.keptLength);
    EXPECT_EQ(p.LineBuffer()[c.keptLength], 0);
    p.SetCurOperBufPosition(c.position);
    EXPECT_EQ(p.GetCurOperBufPosition(), c.keptPosition);
  }
  CDECODER_TextParser p;
  p.SetLineLength(20);
  p.SetCurOperBufPosition(20);
  p.SetLineLength(5);  // a shorter line pulls the position back
  EXPECT_EQ(p.GetCurOperBufPosition(), 5u);
}

// Strings and lines as the text codecs write them.
TEST(CodecTextWriter, WritesStringsAndLines) {
  struct Case {
    char const* id;
    char const* text;
    int length;  // -2: WriteLine
    bool ok;
    char const* written;
  };
  // A negative length writes the text up to its terminator, so -1 gives all of "abc". The value -2
  // only selects WriteLine here and is not passed on. A null text fails in both calls, but
  // WriteLine still writes the line end, so the output stays divided into lines.
  const Case cases[] = {
      {"length 0", "abc", 0, true, ""},
      {"part of the text", "abcdef", 3, true, "abc"},
      {"negative length", "abc", -1, true, "abc"},
      {"null text", nullptr, -1, false, ""},
      {"line", "abc", -2, true, "abc\r\n"},
      {"empty line", "", -2, true, "\r\n"},
      {"null line still ends", nullptr, -2, false, "\r\n"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    TextOutput out;
    ASSERT_TRUE(out.opened);
    const bool ok = c.length == -2 ? out.buffer().WriteLine(c.text)
                                   : out.buffer().WriteString(c.text, c.length);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(out.Finish(), AsBytes(c.written));
  }
  TextOutput out;
  ASSERT_TRUE(out.opened);
  ASSERT_TRUE(out.buffer().WriteLine("abc"));
  // The bytes are spelled out to pin the line end to 0x0d 0x0a.
  EXPECT_EQ(out.Finish(), (Bytes{0x61, 0x62, 0x63, 0x0d, 0x0a}));
}

// A gzip writer opened through the shared open writes a gzip file.
TEST(CodecWriter, OpensGzipOutput) {
  TextOutput out(CompressionGzip);
  ASSERT_TRUE(out.opened);
  EXPECT_EQ(out.buffer().GetStreamType(), WriterBufferStreamGzip);
  ASSERT_TRUE(out.buffer().WriteLine("0"));
  ASSERT_TRUE(out.buffer().WriteLine("SECTION"));
  // Closed directly and not through Finish, which would return the packed bytes.
  EXPECT_TRUE(out.codecFile.CloseWriter());
  EXPECT_EQ(codec_test::GunzipAll(out.file.path()), AsBytes("0\r\nSECTION\r\n"));
}

// A full disk on the last flush or the gzip trailer fails the buffer's end, the writer's
// close and the file class's CloseWriter.
TEST(CodecWriter, FullDiskFailsEveryClose) {
  // Every write to this device fails as if the disk were full. Systems without it skip the test.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is missing";
  struct Case {
    char const* id;
    enumCompression kind;
  };
  const Case cases[] = {{"plain", CompressionPlain}, {"gzip", CompressionGzip}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    // The buffer's own end on /dev/full is tested with the writer buffer.
    for (int level = 1; level < 3; ++level) {
      auto* w = new CDECODER_Writer();
      w->SetPath("/dev/full");
      w->SetCompression(c.kind);
      ASSERT_TRUE(w->OpenForWriting<CDECODER_TextWriterBuffer>());
      auto* text = static_cast<CDECODER_TextWriterBuffer*>(w->GetWriterBuffer());
      // The short line fits in the buffer, so this succeeds and the error first appears at the
      // close. A caller that ignored the result of the close would take the file for complete.
      ASSERT_TRUE(text->WriteLine("held in the buffer"));
      if (level == 1) {
        EXPECT_FALSE(w->CloseFile()) << "the writer's close";
        // After a direct close the test still owns the writer. In the other branch the file class
        // has taken it over and lets go of it even when the close fails, so deleting it there
        // would free it twice.
        delete w;
      } else {
        CDECODER_File f;
        f.writer = w;
        EXPECT_FALSE(f.CloseWriter()) << "the file class's close";
        EXPECT_EQ(f.writer, nullptr);
      }
    }
  }
}
