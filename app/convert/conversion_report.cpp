/*
 * Turns the event codes of a save into report text and three counters. A problem event chooses its
 * sentence, with the structure's name where there is one, and AddProblem counts it and appends it
 * while there is room. The completion code works out from the counters how many problems were left
 * out. Text is only ever appended, so the report follows the order of the events.
 */
#include "conversion_report.h"

#include <cstdio>

#include "entity.h"
#include "structure.h"

namespace {

// The structure's name when the entity is a structure with a non-empty one, else null.
char const* NamedStructure(SVORNBaseEntity* entity) {
  // The order of the tests matters: the name is read only through a successful cast, which also
  // rules out a null entity, and its first character only through a non-null name.
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(entity);
  if (structure == nullptr || structure->name == nullptr || structure->name[0] == '\0') {
    return nullptr;
  }
  return structure->name;
}

// The line about a structure: with its name between before and after when it is a structure
// with a non-empty name, else the unnamed line.
std::string StructureLine(SVORNBaseEntity* entity, char const* before, char const* after,
                          char const* unnamed) {
  char const* name = NamedStructure(entity);
  return name != nullptr ? std::string(before) + name + after : std::string(unnamed);
}

constexpr int32_t kMaxGdsPoints = 4096;

}  // namespace

void CVORNConversionReport::AddProblem(std::string const& line, bool alwaysListed) {
  ++problemCount;
  if (alwaysListed) {
    // Counted apart, so that these lines neither take a place among the kMaxListedProblems nor
    // appear as unlisted.
    ++alwaysListedProblems;
    text += line;
    return;
  }
  // The total has already grown, so a line dropped here still shows up in the unlisted number.
  if (listedProblems >= kMaxListedProblems) return;
  ++listedProblems;
  text += line;
}

bool CVORNConversionReport::OnReportEvent(int code, SVORNBaseEntity* entity) {
  switch (code) {
    case 1: {
      // Example: 1005 problems of code 2 and one of code 9 give 1006 - 1000 - 1 = 5 unlisted.
      const int32_t unlisted = problemCount - listedProblems - alwaysListedProblems;
      if (unlisted > 0) {
        char line[64];
        // The fixed text has 35 characters and a positive 32-bit number at most 10 digits, so with
        // the terminator 46 of the 64 bytes are enough.
        std::snprintf(line, sizeof line, "%d further problems are not listed.\n\n",
                      static_cast<int>(unlisted));
        text += line;
      }
      text += "Report has been successfully completed.\n\n";
      completed = true;
      return true;
    }
    case 2:
      if (entity == nullptr) return false;
      AddProblem(StructureLine(entity, "Warning: The structure/block \"",
                               "\" does not contain any entities. All references to it are "
                               "ignored.\n\n",
                               "Warning: The structure/block does not contain any entities. All "
                               "references to it are ignored.\n\n"));
      return true;
    case 3:
      if (entity == nullptr) return false;
      AddProblem(StructureLine(entity, "Warning: All the entities in the structure/block \"",
                               "\" are filtered out. All references to it are ignored.\n\n",
                               "Warning: All the entities in one of the structures/blocks are "
                               "filtered out. All references to it are ignored.\n\n"));
      return true;
    case 8: {
      if (entity == nullptr) return false;
      auto* shape = dynamic_cast<SVORN2DBaseEntity*>(entity);
      // Two coordinates make one point: 8192 coordinates are 4096 points and still within the
      // limit, while 8194 give 4097 and the line with the number. An entity that is not a 2D one
      // counts as 0 points and gets the line without a number.
      const int32_t points = shape != nullptr ? shape->numXYCoords / 2 : 0;
      if (points > kMaxGdsPoints) {
        char line[320];
        std::snprintf(line, sizeof line,
                      "ERROR: The entity with too many XY coordinates is found. The number of XY "
                      "coordinates in entity is %d while the maximum number should be 4096. The "
                      "corruption of the output GDSII file is possible.\n\n",
                      static_cast<int>(points));
        AddProblem(line);
      } else {
        AddProblem(
            "ERROR: The entity with too many XY coordinates is found. The corruption of the "
            "output GDSII file is possible.\n\n");
      }
      return true;
    }
    case 9:
      AddProblem(
          "ERROR: The structures/blocks are nested too deeply. The output file has not been "
          "written.\n\n",
          true);
      return true;
    case 10:
      // When this follows the completion line, the unlisted number already written stays right,
      // because an always listed problem does not belong to it.
      AddProblem(
          "Warning: Some entities could not be converted and are left out of the output file "
          "(texts and empty structures/blocks have no polygon form).\n\n",
          true);
      return true;
    default:
      return false;
  }
}
