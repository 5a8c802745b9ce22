/*
 * Turns the id of a help button into a topic number and the topic number into its text. The two
 * steps are separate: VORNHelpTopicOfButton is plain arithmetic on the id, and VORNOptionHelpText
 * searches a constant table. A topic can therefore be valid for a button and still have no text,
 * in which case the result is an empty string. No state is kept between calls.
 */
#include "option_help.h"

namespace {

// The text points to a string literal, so it lives as long as the program and is never freed.
struct SHelpTopic {
  int topic;
  char const* text;
};

// Entries are found by their topic value, not their position, so gaps are allowed: 8 and 11 to 14
// have no entry. The compiler joins adjacent literals without adding anything, so a wrapped text
// needs its space before the closing quote.
constexpr SHelpTopic kHelpTopics[] = {
    {1,
     "\"Create polygons where possible\"\n\nThe polygon outlines will be created instead of "
     "polylines, arcs, etc. with width.\n\nNOTE #1: Some CAD packages ignore the width in "
     "polylines and arcs. You should use this option to generate the correct view of layout for "
     "such packages.\n\nNOTE #2: The circles will not be replaced by polygons. Please check the "
     "\"Transform circles into polygons\" option (if applicable)."},
    {2,
     "\"Transform circles into polygons\"\n\nThe polygon outlines will be created instead of "
     "circles.\n\nNOTE: The option is disabled when converting from GDSII file format because "
     "GDSII file format does not support circles."},
    {3,
     "\"Connect consecutive lines into polylines where possible\"\n\nThe concecutive lines will "
     "be connected into polyline where possible.\n\nNOTE: The option is available only when "
     "converting from GERBER file format."},
    {4,
     "\"Disconnect polylines and polygons into set of lines\"\n\nNOTE: Some CAD packages have "
     "problems reading DXF POLYLINE entities. This option will allow creating sets of LINE "
     "entities instead of POLYLINE entities."},
    {5,
     "\"Do not use block/structure insertions\"\n\nWhen checked, this option will disallow the "
     "use of INSERT entity in DXF, i.e. the data will be flattened.\n\nNOTE #1: This option will "
     "break up structural hierarchy that is often present in GDSII or DXF files.\n\nNOTE #2: The "
     "resulting DXF file can be very large in size, especially, when converting from the files "
     "with complex hierarchy."},
    {6,
     "\"Save the extra end point in polygon\"\n\nNormally, DXF file format does not save the "
     "last vertex for closed polylines and polygons. (The last vertex equals the start vertex, "
     "therefore it is not saved. Instead, the special \"closed\" flag is saved.) Check this "
     "option if you want to save the last vertex.\n\nNOTE: Use this option if CAD package, that "
     "you use, expects the last vertex to be saved in DXF file."},
    {7,
     "\"Do not save the Z-coordinates\"\n\nNormally, the DXF file format saves the Z-coordinates "
     "for all entities (it is 0.0 for pure two-dimensional drawings). Check this option to avoid "
     "saving the Z-coordinates."},
    {9,
     "\"Boolean UNION\"\n\nAll entities will be transformed into polygons (if possible) and "
     "Boolean UNION will be performed on created polygons.\n\nNOTE: For now, the option is "
     "available only when converting from GERBER file format."},
    {10,
     "\"Do not save text\"\n\nSome GDS editors refuse to read the TEXT records. If the option is "
     "checked, TEXT records will not be written into GDS file."},
    {15,
     "\"Arc/circle resolution [6...4096]\"\n\nThis option allows controlling arc/circle "
     "resolution.\n\nThe selected number is the number of segments in polygon representation of "
     "a circle. The number should be between 6 and  4096.\n\nIf the option is unchecked, the "
     "default number of segments, 32, will be used."},
    {16,
     "\"Try to write Step-And-Repeat commands\"\n\nThis option allows decreasing the size of "
     "Gerber files if the original files have arrays (i.e. insertions of arrays of blocks in DXF "
     "or AREFs in GDS)\n\nNOTE #1: The original arrays should be orthogonal and without any "
     "rotation or mirroring.\n\nNOTE #2: Please make sure that Step-And-Repeat commands are "
     "supported by software or hardware where these files will be used."},
    {17,
     "\"Transform squares to drills\"\n\nThis option allows creation of drill holes from "
     "squares.\n\nNOTE: This option works only for conversion from GDS files to Excellon drill "
     "files."},
};

}  // namespace

// With the current constants id 1340 gives topic 1 and id 1356 gives 17. Id 1347 gives 8, which is
// in range but has no text. Since real topics start at 1, 0 can stand for "not a help button".
int VORNHelpTopicOfButton(int buttonId) {
  if (buttonId < kFirstHelpButtonId || buttonId > kLastHelpButtonId) return 0;
  return buttonId - kHelpButtonTopicBase;
}

// A linear search in which the first match wins, so a second entry with the same topic would not
// be reached. The result is never null, and the caller must not free it.
char const* VORNOptionHelpText(int topic) {
  for (SHelpTopic const& entry : kHelpTopics) {
    if (entry.topic == topic) return entry.text;
  }
  return "";
}
