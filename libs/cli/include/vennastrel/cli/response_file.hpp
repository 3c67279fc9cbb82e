// Response files: an element "@PATH" of an argument list stands for the
// arguments written in the file at PATH, for the commands that ask for it
// (Command::response_files).
//
// The file holds one argument a line, byte for byte: only the line ending is
// removed, a line feed or a carriage return and a line feed, so that a file
// written on either kind of system reads the same (an argument cannot end in
// a carriage return). An empty line is an empty argument; the last line
// needs no line ending, and an empty file holds no argument. Nothing is
// unquoted or trimmed; only a UTF-8 byte order mark (EF BB BF) at the very
// start of a file is skipped, as editors on some systems write one there that
// no one means as part of the first argument. Anywhere else it stays.
//
// A line "@PATH" of a file is expanded in turn, so that files may include one
// another up to kMaxResponseFileDepth deep; a relative PATH, in a file or on
// the command line, is relative to the working directory, as the command
// line's own paths are. A file that includes itself, directly or through
// others, is an error; a file is known by its identity (device and inode),
// so that two names of one file are one file. A reference one level too deep
// is an error whatever it names, a missing file or a folder as well as a file:
// nothing is opened to find that out.
//
// "@" alone is an ordinary value, and so is every element after a lone "--",
// as the parser reads it too: "-- @name" passes "@name" as a value. A "--"
// that a file holds ends the expansion in the same way, for the rest of that
// file and of the command line, and stays in the list for the parser.
// The program path, the first element, is never expanded.
//
// Files that name one another several times multiply: ten lines naming a
// file of ten lines naming another, eight deep, would be a hundred million
// arguments, and lines naming empty files would open files by the million
// without adding an argument. The expansion therefore holds at most
// kMaxResponseFileArguments arguments after the program path, those of the
// command line included, reads at most kMaxResponseFileBytes bytes and opens
// at most kMaxResponseFiles files, a file read again counting again. Beyond
// any of them it is a ResponseFileTooLarge error that names the limit and the
// file whose reading went past it; for arguments of the command line that go
// past, the file the command line named last before them (or first after
// them). A file without end, such as /dev/zero, is read no further than that.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "vennastrel/cli/error.hpp"
#include "vennastrel/fallible/result.hpp"

namespace vennastrel::cli {

// How many response files may be open at once: the one the command line
// names and those it includes, one inside the other.
inline constexpr std::size_t kMaxResponseFileDepth = 8;
// How many arguments the expanded list may hold after the program path, how
// many bytes the expansion may read from files in all, and how many times it
// may open a file.
inline constexpr std::size_t kMaxResponseFileArguments = std::size_t{1} << 20;
inline constexpr std::size_t kMaxResponseFileBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxResponseFiles = 4096;

// Whether any element after the program path, before a lone "--", names a response file.
bool names_response_file(std::span<const std::string> arguments);

// The argument list with each "@PATH" replaced by its file's arguments, or a
// ResponseFileUnreadable, ResponseFileLoop, ResponseFileTooDeep or
// ResponseFileTooLarge error, found by no command yet (Error::found_in).
// Reads the files; linear in their size.
fallible::Result<std::vector<std::string>, Error> expand_response_files(
    std::span<const std::string> arguments);

}  // namespace vennastrel::cli
