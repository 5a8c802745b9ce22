#pragma once

#include <cstdint>
#include <string>

class SVORNBaseEntity;

// What the format writers report during a save, collected as the text of the conversion
// report, without any window. The text is kept as the file's bytes (structure names are
// Latin-1) and converted for display by whoever shows it.
//
// Codes: 1 the save's traversal is complete (no entity); 2 a structure or block without
// entities; 3 a structure or block whose children are all filtered out; 8 an entity with more
// than 4096 points (the GDSII writer writes it all the same); 9 the nesting of structures or
// blocks is too deep and the file is not written (no entity); 10 a converted save left out
// entities without a polygon form (no entity, after the writer's code 1).
//
// Only the first kMaxListedProblems problem lines of codes 2, 3 and 8 are kept; the count still counts every
// problem, and each completion line is preceded by the number of the problems left out.
class CVORNConversionReport {
 public:
  static constexpr int32_t kMaxListedProblems = 1000;

  // Appends the code's line and answers true; false, changing nothing, for a code the report
  // does not know and for codes 2, 3 and 8 without an entity.
  bool OnReportEvent(int code, SVORNBaseEntity* entity);
  // True when the report's text has reached its final form for display: after codes 1 and 10.
  static bool IsShownAfter(int code) { return code == 1 || code == 10; }

  // True when a completion came and at least one problem was reported.
  bool HasReport() const { return completed && problemCount > 0; }
  std::string const& GetText() const { return text; }
  int32_t GetProblemCount() const { return problemCount; }
  bool IsCompleted() const { return completed; }

 private:
  // Counts the problem and lists it while fewer than kMaxListedProblems are listed; the
  // once-per-save lines of codes 9 and 10 are always listed.
  void AddProblem(std::string const& line, bool alwaysListed = false);

  std::string text;
  int32_t problemCount = 0;
  int32_t listedProblems = 0;
  int32_t alwaysListedProblems = 0;
  bool completed = false;
};
