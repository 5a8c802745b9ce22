#pragma once

// What a save will write, counted over the whole document before its first byte: every
// structure the writer writes as itself once, and the content of every reference the writer
// places in full once per placement. The format says what an entity costs and which references
// it places in full; every count saturates at the largest int64_t, so nested arrays give the
// largest count instead of an overflow. The walk keeps its own stack (no recursion) and counts
// each structure's content once, so a document of many nested or shared references is counted
// in time that follows its size on disk, not its expanded size.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class SVORNBaseEntity;
class SVORN2DBaseEntity;
class SVORN2DBaseReference;
class SVORN2DBasePoint;
class SVORN2DBaseStructure;
struct SDllSaveOptions;

class CDECODER_OutputCount {
 public:
  // Columns and rows that one array record of GDSII or DXF (and one Gerber SR block, as this
  // system writes them) holds; a larger array is written as tiles of at most this many.
  static constexpr int32_t kMaxArrayCount = 32767;

  CDECODER_OutputCount() = default;
  virtual ~CDECODER_OutputCount();
  CDECODER_OutputCount(CDECODER_OutputCount const&) = delete;
  CDECODER_OutputCount& operator=(CDECODER_OutputCount const&) = delete;

  // Counts the output of writing the entities: the structures of a library among them that the
  // writer writes as themselves, a structure among them, anything else as it stands. Compares
  // the count with the options' outputByteLimit: true when it fits; otherwise the options'
  // refusal says how large the output would be and which reference causes it, and the result
  // is false. Null options fit.
  bool Fits(std::vector<SVORNBaseEntity*> const& entities, SDllSaveOptions* options);

  // The count of the last Fits, and the reference that contributes most to it from a structure
  // written as itself (null when no reference contributes).
  int64_t Bytes() const { return bytes; }
  SVORN2DBaseReference* Culprit() const { return culprit; }

  // Saturating arithmetic on counts that are never negative.
  static int64_t Add(int64_t a, int64_t b);
  static int64_t Multiply(int64_t a, int64_t b);
  // Elements of a reference: numCols x numRows of an array (0 when either is below 1), 1 for an
  // entity reference.
  static int64_t Elements(SVORN2DBaseReference const& reference);
  // Tiles of at most kMaxArrayCount x kMaxArrayCount that an array is written as (0 when it
  // has no element); 1 for an entity reference.
  static int64_t Tiles(SVORN2DBaseReference const& reference);
  // The structure or tool with children that a reference, a tool or a library member places;
  // null for anything else.
  static SVORN2DBaseStructure* Content(SVORN2DBaseEntity* entity);
  // Points the entity stores (its XY values in pairs).
  static int64_t Points(SVORN2DBaseEntity const& entity);
  // Whether an entity type is a curve, which writers of points only approximate.
  static bool IsCurve(int type);
  // The name a message gives a reference: its referenced name, else its structure's.
  static char const* ReferenceName(SVORN2DBaseReference const& reference);
  // Records in the options' refusal, unless one is recorded already, that the save cannot
  // write the reference: 'the reference to "NAME" ' and then why. Null options: nothing.
  static void RefuseReference(SDllSaveOptions* options, SVORN2DBaseReference const& reference,
                              char const* why);

 protected:
  // Bytes of the file around its structures (header, tables, end records, block fill).
  virtual int64_t FileBytes();
  // Whether the writer writes a structure of a library as itself; every one by default.
  virtual bool IsWrittenAsItself(SVORN2DBaseStructure& structure);
  // Bytes of a structure written as itself beyond its content (its header and end records).
  virtual int64_t StructureBytes(SVORN2DBaseStructure& structure);
  // Bytes the entity writes by itself: the records of a shape, or those of a reference or a
  // flash that the writer does not place in full; 0 for what the writer leaves out.
  virtual int64_t OwnBytes(SVORN2DBaseEntity& entity) = 0;
  // How often the writer writes the content of the reference's target in place; 0 when it
  // writes a reference record instead. outermost: the reference stands in a structure that is
  // written as itself.
  virtual int64_t Placements(SVORN2DBaseReference& reference, bool outermost) = 0;
  // How often the writer writes a flashed point's aperture shapes in place; 0 by default.
  virtual int64_t FlashPlacements(SVORN2DBasePoint& point);

 private:
  // What writing the structure's content once writes, counted once per structure; a structure
  // already open on the walk (a cycle, which every writer refuses) counts 0.
  int64_t Weight(SVORN2DBaseStructure* structure);
  // The structure whose weight an entity's count needs, or null.
  SVORN2DBaseStructure* Needed(SVORN2DBaseEntity& entity, bool outermost);
  // What the entity writes where it stands, once the weight it needs is known.
  int64_t Contribution(SVORN2DBaseEntity& entity, bool outermost);
  // Adds a structure written as itself to the count.
  void CountStructure(SVORN2DBaseStructure& structure);
  // Adds an entity that stands in a structure written as itself (or at the top) to the count.
  void CountOutermost(SVORN2DBaseEntity& entity, SVORN2DBaseStructure* holder);

  std::unordered_map<SVORN2DBaseStructure const*, int64_t> weights;
  std::unordered_set<SVORN2DBaseStructure const*> open;
  int64_t bytes = 0;
  int64_t culpritBytes = -1;
  SVORN2DBaseReference* culprit = nullptr;
  SVORN2DBaseStructure* culpritHolder = nullptr;
};
