// layout-render IN OUT.png [--size WxH] [--display outlined|filled|solid] [--black] [--top NAME]
//               [--depth N] [--min-size PX] [--background RRGGBB]
//
// Loads IN through libmodelapi.so beside this executable, as the program does (a new document, a
// callback that asks nothing), draws the whole document with the drawing engine into a WxH
// picture (default 1600x1200, each side 1 to 8192) and writes it to OUT.png as an RGB PNG.
// --display picks the display mode (default filled), --black draws everything in the drawer
// colour, --top NAME draws only the structure of that name among the main list's libraries,
// --depth and --min-size set the structure depth limit and the minimum entity size in pixels
// (0: none), --background the background colour (default ffffff).
//
// On failure one line "layout-render: <what failed>: <file>" goes to stderr and the exit code is
// 1; OUT.png is then not written. An empty document gives a background-only picture.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "application_interface.h"
#include "document.h"
#include "document_load.h"
#include "lowio.h"
#include "drawing_engine.h"
#include "drawing_host.h"
#include "raster_surface.h"
#include "replace_file.h"
#include "structure.h"

namespace {

constexpr int kMaxSide = 8192;

int Fail(char const* what, std::string const& file) {
  std::fprintf(stderr, "layout-render: %s: %s\n", what, file.c_str());
  return 1;
}

// A decimal number of at most 9 digits, nothing else.
bool ReadCount(char const* text, int& value) {
  const size_t n = std::strlen(text);
  if (n == 0 || n > 9) return false;
  value = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool ReadSize(char const* text, int& w, int& h) {
  std::string s(text);
  const size_t x = s.find('x');
  if (x == std::string::npos) return false;
  return ReadCount(s.substr(0, x).c_str(), w) && ReadCount(s.substr(x + 1).c_str(), h) && w >= 1 &&
         h >= 1 && w <= kMaxSide && h <= kMaxSide;
}

bool ReadColour(char const* text, SVORNColour& colour) {
  if (std::strlen(text) != 6) return false;
  unsigned v = 0;
  for (int i = 0; i < 6; ++i) {
    const char c = text[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * 16 + unsigned(d);
  }
  colour = SVORNColour::FromPixel(v);
  return true;
}

struct SOptions {
  std::string in;
  std::string out;
  int width = 1600;
  int height = 1200;
  int displayMode = 2;
  bool black = false;
  bool hasTop = false;
  std::string top;
  int depth = 0;
  int minSize = 0;
  SVORNColour background{255, 255, 255, true};
};

// Null when the options are good, else what failed; bad is the offending text.
char const* ParseOptions(int argc, char** argv, SOptions& o, std::string& bad) {
  if (argc < 3) {
    bad = argc > 1 ? argv[1] : "";
    return "usage: layout-render IN OUT.png [options]";
  }
  o.in = argv[1];
  o.out = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    bad = option;
    if (option == "--black") {
      o.black = true;
      continue;
    }
    if (option != "--size" && option != "--display" && option != "--top" && option != "--depth" &&
        option != "--min-size" && option != "--background")
      return "unknown option";
    if (i + 1 >= argc) return "option without a value";
    char const* value = argv[++i];
    bad = value;
    if (option == "--size") {
      if (!ReadSize(value, o.width, o.height)) return "bad --size";
    } else if (option == "--display") {
      const std::string v = value;
      if (v == "outlined")
        o.displayMode = 1;
      else if (v == "filled")
        o.displayMode = 2;
      else if (v == "solid")
        o.displayMode = 3;
      else
        return "bad --display";
    } else if (option == "--top") {
      o.hasTop = true;
      o.top = value;
    } else if (option == "--depth") {
      if (!ReadCount(value, o.depth)) return "bad --depth";
    } else if (option == "--min-size") {
      if (!ReadCount(value, o.minSize)) return "bad --min-size";
    } else if (!ReadColour(value, o.background)) {
      return "bad --background";
    }
  }
  return nullptr;
}

// The host of a drawing without a program: the options' settings, documents through the
// library's entry points.
class CRenderHost : public CVORNDrawingHost {
 public:
  CRenderHost(test_tools::SLoadedDocument& loaded_, SOptions const& o) : loaded(loaded_) {
    settings.backgroundColor = o.background;
    settings.maxStructureDepth = o.depth;
    settings.entityPixelThreshold = o.minSize;
    create = reinterpret_cast<FVORNCreateApplicationInterface2D>(
        dynlib::FindSymbol(loaded.library, "api_create_application_interface_2d"));
  }
  void SetStatusMessage(std::string const&) override {}
  CVORNBaseApplicationInterface* CreateApplicationInterface() override {
    CVORN2DApplicationInterface* doc = nullptr;
    if (create == nullptr || create(&doc) != 1) return nullptr;
    return doc;
  }
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface*& doc) override {
    if (doc == nullptr || loaded.release == nullptr) return false;
    return loaded.release(&doc) != 0;
  }
  SVORNDrawingSettings GetDrawingSettings() override { return settings; }

 private:
  test_tools::SLoadedDocument& loaded;
  SVORNDrawingSettings settings;
  FVORNCreateApplicationInterface2D create = nullptr;
};

// The first structure of the name among the main list's libraries, or null.
SVORNBaseEntity* FindStructure(CVORNBaseApplicationInterface* doc, std::string const& name) {
  const int n = doc->GetNumEntities(VORNEntityCategoryMain);
  if (n <= 0) return nullptr;
  std::vector<SVORNBaseEntity*> list(size_t(n), nullptr);
  if (!doc->GetEntities(n, list.data(), VORNEntityCategoryMain)) return nullptr;
  for (SVORNBaseEntity* e : list) {
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(e);
    if (library == nullptr || library->children == nullptr) continue;
    for (int i = 0; i < library->numChildren; ++i) {
      auto* s = dynamic_cast<SVORN2DBaseStructure*>(library->children[i]);
      if (s != nullptr && s->name != nullptr && name == s->name) return s;
    }
  }
  return nullptr;
}

// One PNG chunk: length, type, data and the CRC of type and data.
void PutChunk(std::vector<unsigned char>& out, char const* type, unsigned char const* data,
              size_t n) {
  auto put32 = [&out](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
  };
  put32(static_cast<uint32_t>(n));
  const size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + n);
  put32(static_cast<uint32_t>(crc32(0, out.data() + at, static_cast<uInt>(n + 4))));
}

// The picture as an 8-bit RGB PNG, deflated at zlib's fastest level: the pictures of this tool
// are compared and thrown away, so encoding time matters more than size. The rows go through
// the compressor one by one, so only the compressed picture is held. Empty on failure.
std::vector<unsigned char> EncodePNG(CVORNRasterSurface const& picture) {
  const size_t w = size_t(picture.Width()), h = size_t(picture.Height());
  uint32_t const* pixels = picture.Pixels();
  if (pixels == nullptr || w == 0 || h == 0) return {};
  z_stream z{};
  if (deflateInit(&z, 1) != Z_OK) return {};
  std::vector<unsigned char> packed;
  std::vector<unsigned char> row(3 * w + 1);
  unsigned char chunk[1 << 16];
  bool ok = true;
  for (size_t y = 0; ok && y < h; ++y) {
    // Filter type 0 (none), then R, G, B per pixel.
    unsigned char* r = row.data();
    *r++ = 0;
    uint32_t const* line = pixels + y * w;
    for (size_t x = 0; x < w; ++x) {
      *r++ = static_cast<unsigned char>(line[x] >> 16);
      *r++ = static_cast<unsigned char>(line[x] >> 8);
      *r++ = static_cast<unsigned char>(line[x]);
    }
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == h ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      status = deflate(&z, flush);
      if (status == Z_STREAM_ERROR) ok = false;
      packed.insert(packed.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (ok && (z.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END)));
  }
  deflateEnd(&z);
  if (!ok) return {};
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<unsigned char> out(kSignature, kSignature + 8);
  unsigned char header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<unsigned char>(w >> (24 - 8 * i));
    header[4 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
  }
  header[8] = 8;  // bits per sample
  header[9] = 2;  // RGB
  PutChunk(out, "IHDR", header, sizeof header);
  PutChunk(out, "IDAT", packed.data(), packed.size());
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

bool WriteBytes(std::string const& path, std::vector<unsigned char> const& bytes) {
  if (bytes.empty() || bytes.size() > 0x7fffffffu) return false;
  const int fd = lowio::_open(path.c_str(), lowio::_O_WRONLY | lowio::_O_TRUNC | lowio::_O_BINARY);
  if (fd < 0) return false;
  const unsigned n = static_cast<unsigned>(bytes.size());
  const bool written = lowio::_write(fd, bytes.data(), n) == static_cast<int>(n);
  return lowio::_close(fd) == 0 && written;
}

// Writes beside the target first, so that a failed write leaves no half-written picture.
bool WritePicture(CVORNRasterSurface const& picture, std::string const& out) {
  const std::string target = lowio::ReplacementTarget(out.c_str());
  if (target.empty() || !lowio::IsReplaceable(target)) return false;
  const std::string temporary = lowio::ReserveFileBeside(target);
  if (temporary.empty()) return false;
  if (WriteBytes(temporary, EncodePNG(picture)) && lowio::ReplaceFile(target, temporary)) return true;
  lowio::RemoveFile(temporary);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  SOptions o;
  std::string bad;
  if (char const* failed = ParseOptions(argc, argv, o, bad)) return Fail(failed, bad);

  test_tools::SLoadedDocument loaded;
  std::string inName = o.in;
  if (char const* failed = test_tools::Load(inName.data(), loaded)) {
    test_tools::Unload(loaded);
    if (failed != loaded.message) return Fail(failed, o.in);
    // The library's message names the file itself.
    std::fprintf(stderr, "layout-render: %s\n", failed);
    return 1;
  }
  int result = 0;
  {
    CRenderHost host(loaded, o);
    SetDrawingHost(&host);
    // The engine owns the document from here on and deletes it through the host.
    CVORNDrawingEngine engine(loaded.document, nullptr);
    loaded.document = nullptr;
    engine.SetFileType(loaded.fileType);
    engine.SetCanvasSize(o.width, o.height);
    SVORNBaseEntity* top = nullptr;
    if (o.hasTop) {
      top = FindStructure(engine.GetApplicationInterface(), o.top);
      if (top == nullptr) result = Fail(("no structure " + o.top).c_str(), o.in);
      else engine.SetTopStructures(true, 1, &top);
    }
    CVORNRasterSurface picture;
    if (result == 0 && !picture.Create(o.width, o.height)) result = Fail("cannot make the picture", o.out);
    if (result == 0) {
      SVORNViewGeometry geometry;
      geometry.rangeMode = 2;
      geometry.displayMode = o.displayMode;
      geometry.colourMode = o.black ? 2 : 1;
      // An empty document draws nothing; its picture is the cleared background.
      engine.DrawToPicture(picture, geometry);
      if (!WritePicture(picture, o.out)) result = Fail("cannot write the PNG", o.out);
    }
  }
  SetDrawingHost(nullptr);
  test_tools::Unload(loaded);
  return result;
}
