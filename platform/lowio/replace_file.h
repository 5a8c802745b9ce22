#pragma once

#include <string>

// Saving over a file without damaging it when the save fails: the writer writes a new file
// reserved beside the target, and that file replaces the target only after the writer
// succeeded. File names pass through as the file system's bytes.
namespace lowio {

// The file a save of name replaces: name itself, or, when name is a symbolic link, the end of
// its chain of links (a relative link is read from the link's own directory), so that the link
// keeps pointing at the new content. "" when name is null or empty, a link cannot be read, or
// the chain is longer than 40 links.
std::string ReplacementTarget(char const* name);

// Creates a new empty file with a unique name in the directory of target (exclusive create,
// mode 0666 before the umask) and closes it again. Its name, or "" when no file could be
// created there, for example when the directory does not exist.
std::string ReserveFileBeside(std::string const& target);

// Whether a save may replace target (the end of a chain of links, as ReplacementTarget gives
// it): true when nothing is there or a regular file is. A device node, a FIFO, a socket or a
// directory is never replaced.
bool IsReplaceable(std::string const& target);

// Renames temporary onto target. When target exists, temporary first takes its read, write and
// execute bits. False when target is not replaceable, or when that or the rename fails;
// temporary is then still there.
bool ReplaceFile(std::string const& target, std::string const& temporary);

// Removes the file name; false when it could not be removed.
bool RemoveFile(std::string const& name);

// The new file a save writes before it replaces its target, open for writing. It is written
// through descriptor, never reopened by name, so a name swapped for a link while the save
// writes redirects nothing. Where the file system has unnamed files (O_TMPFILE) it has no name
// until CommitReservedFile links it into place, and a save that is killed leaves nothing;
// elsewhere it is a hidden file beside the target made with an exclusive create. name is what
// a writer that can only open by name may open: the descriptor's /proc entry for an unnamed
// file, the hidden file's name otherwise.
struct SReservedFile {
  int descriptor = -1;
  bool unnamed = false;
  std::string name;
};

// Makes the file for a save of target (the end of a chain of links, as ReplacementTarget gives
// it) in target's directory, unnamed where it can be and unnamedAllowed is set; false, file
// empty, when none could be made there.
bool ReserveOutputBeside(std::string const& target, SReservedFile& file,
                         bool unnamedAllowed = true);
// Puts the written file in the place of target: it takes target's read, write and execute
// bits when target exists, gets a name beside it (an unnamed file) and is renamed onto it; a
// named file is renamed only while its name still is the file written. Closes the descriptor
// either way; false when target is not replaceable or a step fails, and what was reserved is
// then removed.
bool CommitReservedFile(std::string const& target, SReservedFile& file);
// Closes the descriptor and removes the file (a named one only while its name still is the
// file written, so a link put in its place is not followed). Harmless on an empty record.
void DiscardReservedFile(SReservedFile& file);

}  // namespace lowio
