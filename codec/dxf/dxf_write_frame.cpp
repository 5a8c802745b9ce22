// Writing the frame of a DXF file: the library record writes the four sections and EOF; the
// sections write the header, the LAYER table, the blocks and the entities; a block writes one
// structure; an aperture writes its shapes where it is met.

#include <memory>
#include <set>

#include "aperture.h"
#include "dxf_file.h"
#include "dxf_section_records.h"
#include "dxf_write_records.h"
#include "dxf_write_support.h"
#include "polyline.h"
#include "reference.h"
#include "structure.h"

namespace {

// A null structure, a null child array and a count below 1 all mean the same to the callers:
// nothing to write.
bool HasChildren(SVORN2DBaseStructure const* s) {
  return s != nullptr && s->children != nullptr && s->numChildren >= 1;
}

SVORN2DBaseLibrary* AsLibrary(SVORN2DBaseEntity* e) {
  return e != nullptr && e->GetBaseEntityType() == BaseEntityLibrary
             ? dynamic_cast<SVORN2DBaseLibrary*>(e)
             : nullptr;
}

// Accepts tools as well as structures, since a tool holds its children in the same class. Callers
// that must tell them apart test the type themselves.
SVORN2DBaseStructure* AsStructure(SVORN2DBaseEntity* e) {
  if (e == nullptr) return nullptr;
  const int type = e->GetBaseEntityType();
  if (type != BaseEntityStructure && type != BaseEntityTool) return nullptr;
  return dynamic_cast<SVORN2DBaseStructure*>(e);
}

// referenceMode overrides the option. WriteDataBlocks and WriteDataEntities both ask here, so that
// a top structure placed by an INSERT also has its block considered.
bool TopsAsBlocks(SDllSaveOptions const* options) {
  return options != nullptr && options->dxfTopStructuresAsBlocks && !options->referenceMode;
}

}  // namespace

// ---- the file

bool CDXF_Record_Library::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr) return false;
  CDXF_RecordCreator creator(nullptr, writer, file);
  bool ok = true;
  // The order matters: the layers and blocks stand in the file before the entities that name them.
  for (eDXF_RECORDTYPE section : {eDXF_SECTION_HEADER, eDXF_SECTION_TABLES, eDXF_SECTION_BLOCKS,
                                  eDXF_SECTION_ENTITIES}) {
    // The call stands to the left of ok, so a failed section does not keep the later ones from
    // being written. EOF below follows the same pattern and is written even after a failure.
    ok = creator.CreateRecordAndWriteRecordData(section, entity, options) && ok;
  }
  return creator.WriteRecordString(eDXF_EOF, nullptr) && ok;
}

// ---- sections

bool CDXF_Record_SECTION::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr) return false;
  // The creator sets recordType from the type it was asked for. A plain eDXF_SECTION names no
  // section to write and gives false.
  switch (recordType) {
    case eDXF_SECTION_BLOCKS: return WriteDataBlocks(entity, options);
    case eDXF_SECTION_ENTITIES: return WriteDataEntities(entity, options);
    case eDXF_SECTION_HEADER: return WriteDataHeader(entity, options);
    case eDXF_SECTION_TABLES: return WriteDataTables(entity, options);
    default: return false;
  }
}

bool CDXF_Record_SECTION::WriteDataHeader(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr) return false;
  CDXF_Out out(*this, options);
  out.Name(eDXF_SECTION);
  out.Text(eDXF_GROUP_2, "HEADER");
  out.Text(eDXF_GROUP_9, "$ACADVER");
  out.Text(eDXF_GROUP_1, "AC1009");
  file->fileFormat = CDXF_File::kFormatWritten;
  out.Name(eDXF_ENDSEC);
  return out.ok;
}

bool CDXF_Record_SECTION::WriteDataTables(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || options == nullptr) return false;
  // Without layers there is no TABLES section at all, and that is a success. The test has to come
  // before the first line is written.
  if (options->layerNameCount < 1) return true;
  CDXF_Out out(*this, options);
  out.Name(eDXF_SECTION);
  out.Text(eDXF_GROUP_2, "TABLES");
  out.creator.CreateRecordAndWriteRecordData(eDXF_TABLE_LAYER, entity, options);
  out.Name(eDXF_ENDSEC);
  return out.ok;
}

bool CDXF_Record_SECTION::WriteDataBlocks(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  SVORN2DBaseLibrary* library = AsLibrary(entity);
  if (library == nullptr || writer == nullptr || library->children == nullptr ||
      library->numChildren < 1)
    return false;
  // This pass only finds out whether a BLOCKS section is needed. If every structure is a top one
  // and tops are not written as blocks, no line is written and the result is true.
  bool candidate = false;
  for (int i = 0; i < library->numChildren && !candidate; ++i) {
    SVORN2DBaseStructure* s = AsStructure(library->children[i]);
    if (s == nullptr) continue;
    candidate = (s->referenced && HasChildren(s)) || (!s->referenced && TopsAsBlocks(options));
  }
  if (!candidate) return true;
  CDXF_Out out(*this, options);
  out.Name(eDXF_SECTION);
  out.Text(eDXF_GROUP_2, "BLOCKS");
  // The save planned which structures become blocks and their names (CDXF_File::PlanBlocks):
  // every structure with children the walk chose, but generated ones and tools that are no
  // blocks, each under a name of its own.
  SDXF_RecordInfo info;
  info.recordType = eDXF_BLOCK;
  // One record serves for all blocks, because WriteBlock takes what differs from its argument. It
  // is called directly rather than through WriteData, which refuses tools, while a tool in the
  // plan is written as a block too.
  CDXF_Record_BLOCK block(info, nullptr, writer, file);
  for (int i = 0; i < library->numChildren; ++i) {
    SVORN2DBaseStructure* s = AsStructure(library->children[i]);
    // A structure without a planned name is no block of this save; it is skipped and does not
    // count as a failure.
    if (s == nullptr || file == nullptr || file->GetBlockName(s) == nullptr) continue;
    out.Fold(block.WriteBlock(s, options));
  }
  out.Name(eDXF_ENDSEC);
  return out.ok;
}

bool CDXF_Record_SECTION::WriteChildren(CDXF_Record const& record, SVORN2DBaseStructure* s,
                                        SDllSaveOptions* options, bool connect) {
  if (s == nullptr || s->children == nullptr) return false;
  SDXF_RecordInfo info;
  info.recordType = eDXF_SECTION;
  // This method is static, but joining polylines needs a section object, so a local one is made on
  // the same writer and file as the record passed in.
  CDXF_Record_SECTION section(info, nullptr, record.writer, record.file);
  CDXF_RecordCreator creator(nullptr, record.writer, record.file);
  bool ok = true;
  for (int i = 0; i < s->numChildren; ++i) {
    SVORN2DBaseEntity* child = s->children[i];
    // What the partial save's layer filter leaves out is no failure of the save.
    if (child == nullptr || (record.file != nullptr && !record.file->ApplyFilter(child))) continue;
    const int type = child->GetBaseEntityType();
    if (connect && type == BaseEntityPolyline) {
      // i is passed as both index and start. The call moves it to the last child joined and ++i
      // goes on from there: if the polylines at 2, 3 and 4 join, i comes back as 4 and the loop
      // continues at 5.
      ok = section.WriteDataConnectedLines(i, i, s, options) && ok;
    } else if (type == BaseEntityTool) {
      // A tool has no record here, so its children are written in its place, to any depth. A run
      // of polylines does not cross the border of a tool, since each call walks one child list.
      ok = WriteChildren(record, AsStructure(child), options, connect) && ok;
    } else {
      ok = creator.CreateRecordAndWriteRecordData(child, options) && ok;
    }
  }
  return ok;
}

bool CDXF_Record_SECTION::WriteDataEntities(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr) return false;
  CDXF_Out out(*this, options);
  out.Name(eDXF_SECTION);
  out.Text(eDXF_GROUP_2, "ENTITIES");
  SVORN2DBaseLibrary* library = AsLibrary(entity);
  if (library == nullptr || library->children == nullptr || library->numChildren < 1)
    return false;
  const bool connect = options != nullptr && options->connectPolylines;
  for (int i = 0; i < library->numChildren; ++i) {
    SVORN2DBaseStructure* s = AsStructure(library->children[i]);
    if (s == nullptr) continue;
    // A referenced structure already stands in the BLOCKS section and is reached through its
    // references. The exception is the entry structure of a partial save, whose children are
    // written here even if something refers to it.
    if (s->referenced &&
        !(options != nullptr && options->savePartially && file->IsEntryStructure(s)))
      continue;
    if (!HasChildren(s)) continue;
    // Under dxfTopStructuresAsBlocks a top structure is placed by one INSERT of its block;
    // one that the BLOCKS section does not write has its children written here instead.
    if (TopsAsBlocks(options) && file->GetBlockName(s) != nullptr) {
      // A temporary reference that lives for this one write. Its type leads the creator to the
      // INSERT record, and it points at the structure itself, so the INSERT can be matched to the
      // planned block.
      SVORN2DBaseEntityReference reference;
      reference.referencedEntity = s;
      if (s->name != nullptr) reference.CopyString(reference.referenceName, s->name);
      out.Fold(out.creator.CreateRecordAndWriteRecordData(&reference, options));
      continue;
    }
    out.Fold(WriteChildren(*this, s, options, connect));
  }
  out.Name(eDXF_ENDSEC);
  return out.ok;
}

bool CDXF_Record_SECTION::WriteDataConnectedLines(int& index, int start, SVORN2DBaseStructure* s,
                                                  SDllSaveOptions* options) {
  // On these early returns index keeps its value, so a caller's loop still moves on to the next
  // child.
  if (s == nullptr || s->children == nullptr || s->numChildren < 1 || writer == nullptr ||
      start < 0 || start >= s->numChildren)
    return false;
  CDXF_RecordCreator creator(nullptr, writer, file);
  index = start;
  SVORN2DBaseEntity* first = s->children[start];
  auto asPolyline = [](SVORN2DBaseEntity* e) -> SVORN2DBasePolyline* {
    return e != nullptr && e->GetBaseEntityType() == BaseEntityPolyline
               ? dynamic_cast<SVORN2DBasePolyline*>(e)
               : nullptr;
  };
  SVORN2DBasePolyline* line = asPolyline(first);
  SVORN2DBasePolyline* next = start + 1 < s->numChildren ? asPolyline(s->children[start + 1]) : nullptr;
  // Fewer than 4 numbers means fewer than two points, so there is no segment to join. The first
  // child is then written as it is, without a copy, and index stays at start.
  if (line == nullptr || next == nullptr || line->numXYCoords < 4 || next->numXYCoords < 4)
    return creator.CreateRecordAndWriteRecordData(first, options);
  // A copy that belongs to no document grows while the following polylines join it.
  SVORN2DBasePolyline joined;
  joined.CopyStaticData(*line);
  joined.CopyDynamicData(*line);
  // The joined line takes layer and colour from the first polyline of the run.
  DXFCopyIdentity(joined, *line);
  // index moves only after Attach has succeeded, so a refused polyline starts the next run. With
  // polylines at 0, 1 and 2 where the last does not join, index ends at 1 and the next call starts
  // at 2.
  while (index + 1 < s->numChildren) {
    SVORN2DBasePolyline* candidate = asPolyline(s->children[index + 1]);
    if (candidate == nullptr || !joined.Attach(*candidate)) break;
    ++index;
  }
  return creator.CreateRecordAndWriteRecordData(&joined, options);
}

// ---- the LAYER table

bool CDXF_Record_TABLE::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || recordType != eDXF_TABLE_LAYER) return false;
  return WriteDataLayer(entity, options);
}

bool CDXF_Record_TABLE::WriteDataLayer(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr || options == nullptr)
    return false;
  if (options->layerNameCount < 1) return true;
  // Both arrays are read in step with layerNameCount, so neither may be missing once there is a
  // layer to list.
  if (options->layerIds == nullptr || options->layerFlags == nullptr) return false;
  // One entry per DXF layer name: a GDSII layer with several datatypes, or several files of one
  // document, list the same id more than once.
  std::vector<int> entries;
  // Holds the names as they will be written, since two ids may lead to the same name. insert
  // reports true only for a new one: the ids 5, 7, 5 with a name for each id give the entries 0
  // and 1. The entries are positions in the layer list, not ids.
  std::set<std::string> names;
  for (int i = 0; i < options->layerNameCount; ++i) {
    const std::string name = file->GetLayerName(options->layerIds[i]);
    if (names.insert(file->CreateValidLayerName(options->layerIds[i], name.c_str())).second)
      entries.push_back(i);
  }
  CDXF_Out out(*this, options);
  out.Name(eDXF_TABLE);
  out.Text(eDXF_GROUP_2, "LAYER");
  // The extra 1 is the default layer written after the loop: with three entries in the list, group
  // 70 says 4.
  out.Int(eDXF_GROUP_70, static_cast<int>(entries.size()) + 1);
  SDXF_RecordInfo info;
  info.recordType = eDXF_LAYER;
  // A fresh record for every entry, so nothing is carried over from one layer to the next.
  // WriteData gets a null entity because a layer entry is written from the record's own fields.
  auto entry = [&](short id, std::string const& name, int colour) {
    CDXF_Record_LAYER layer(info, nullptr, writer, file);
    layer.SetLayerId(id);
    layer.SetLayerName(name);
    layer.SetStandardFlags(0);
    layer.SetColorNumber(colour);
    layer.SetLinetypeName("CONTINUOUS");
    layer.WriteData(nullptr, options);
  };
  for (int i : entries) {
    const short id = options->layerIds[i];
    // Maps ids from 0 up onto the colours 1 to 255, leaving out 0: id 0 gives 1, 254 gives 255,
    // and 255 starts again at 1.
    const int m = id % 255 + 1;
    // In DXF a negative colour number marks a layer that is switched off. Layer 7 is written as 8
    // if its flag is set and as -8 if not.
    entry(id, file->GetLayerName(id), options->layerFlags[i] ? m : -m);
  }
  // The name is looked up with -1, while the entry's own id is 0.
  entry(0, file->GetLayerName(-1), 255);
  out.Name(eDXF_ENDTAB);
  return out.ok;
}

bool CDXF_Record_LAYER::WriteData(SVORN2DBaseEntity*, SDllSaveOptions* options) {
  if (writer == nullptr || file == nullptr) return false;
  CDXF_Out out(*this, options);
  out.Name(eDXF_LAYER);
  // Has to be the same call WriteDataLayer used to find duplicates; otherwise two entries could
  // end up with one name.
  out.Text(eDXF_GROUP_2, file->CreateValidLayerName(layerId, layerName.c_str()));
  out.Int(eDXF_GROUP_70, standardFlags);
  out.Int(eDXF_GROUP_62, colorNumber);
  out.Text(eDXF_GROUP_6, file->CreateValidName(linetypeName.c_str()));
  return out.ok;
}

// ---- blocks

bool CDXF_Record_BLOCK::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr ||
      entity->GetBaseEntityType() != BaseEntityStructure)
    return false;
  auto* s = dynamic_cast<SVORN2DBaseStructure*>(entity);
  if (s == nullptr) return false;
  return WriteBlock(s, options);
}

bool CDXF_Record_BLOCK::WriteBlock(SVORN2DBaseStructure* s, SDllSaveOptions* options) {
  if (s == nullptr || writer == nullptr || file == nullptr) return false;
  // Tested before the children: an empty structure the walk did not choose is a success, while a
  // chosen one without children is a failure.
  if (!file->IsToWriteStructure(s)) return true;
  if (!HasChildren(s)) return false;
  // WriteDataBlocks comes here only with planned structures. The name made from s->name serves a
  // structure that arrives through WriteData without a planned name.
  std::string const* planned = file->GetBlockName(s);
  const std::string name = planned != nullptr ? *planned : file->CreateValidName(s->name);
  CDXF_Out out(*this, options);
  out.Name(eDXF_BLOCK);
  out.Text(eDXF_GROUP_2, name);
  out.Int(eDXF_GROUP_70, 64);
  // The base point is the origin, so the children's coordinates need no shift inside the block.
  out.Real(eDXF_GROUP_10, 0.0, 0.0);
  out.Real(eDXF_GROUP_20, 0.0, 0.0);
  if (!out.omitZ) out.Real(eDXF_GROUP_30, 0.0, 0.0);
  out.Text(eDXF_GROUP_3, name);
  // The children's results do not enter the block's.
  for (int i = 0; i < s->numChildren; ++i) {
    SVORN2DBaseEntity* child = s->children[i];
    if (child == nullptr) continue;
    // The creator has no case for tools and would return false, so their children are written
    // inline by WriteData_Tool.
    if (child->GetBaseEntityType() == BaseEntityTool)
      WriteData_Tool(child, options);
    else
      out.creator.CreateRecordAndWriteRecordData(child, options);
  }
  out.Name(eDXF_ENDBLK);
  return out.ok;
}

bool CDXF_Record_BLOCK::WriteData_Tool(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr ||
      entity->GetBaseEntityType() != BaseEntityTool)
    return false;
  SVORN2DBaseStructure* tool = AsStructure(entity);
  if (tool == nullptr) return false;
  // A tool without a child array has nothing to write and succeeds. The test is needed here
  // because WriteChildren answers false to a null array.
  if (tool->children == nullptr) return true;
  return CDXF_Record_SECTION::WriteChildren(*this, tool, options,
                                            options != nullptr && options->connectPolylines);
}

// ---- apertures

bool CDXF_Record_Aperture::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || entity->GetBaseEntityType() != BaseEntityAperture)
    return false;
  auto* aperture = dynamic_cast<SVORN2DBaseAperture*>(entity);
  if (aperture == nullptr) return false;
  CDXF_RecordCreator creator(nullptr, writer, file);
  bool ok = true;
  // An aperture without shapes writes nothing and returns true.
  for (int i = 0; i < aperture->numShapes && aperture->shapes != nullptr; ++i) {
    // The filter is asked before the creator, whose false would otherwise turn a shape left out on
    // purpose into a failed save.
    if (aperture->shapes[i] != nullptr && (file == nullptr || file->ApplyFilter(aperture->shapes[i])))
      ok = creator.CreateRecordAndWriteRecordData(aperture->shapes[i], options) && ok;
  }
  return ok;
}
