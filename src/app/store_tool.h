// `menagerie store`: reads and edits a save file from the command line.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// `args` is the command line after the program name, starting with "store" (which may be left
// out). Returns the exit status: 0 done, 1 the key or the save is absent or the save is unsound,
// 2 a bad command line or value. Results go to `out`, messages to `err`.
int RunStoreTool(const std::vector<std::string>& args);
int RunStoreTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
