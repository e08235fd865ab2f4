// `menagerie assets check [--assets DIR]`: validates the designer data and prints one line per
// problem, then a summary. Exit status 0 when clean, 1 when problems were found, 2 on a bad
// command line.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace eng {
class TypeRegistry;
}

// `args` are the words after `menagerie` ({"assets", "check", "--assets", "DIR"}).
int RunAssetsTool(const std::vector<std::string>& args, const eng::TypeRegistry& types, std::ostream& out,
                  std::ostream& err);
// The same over the classes of RegisterAppTypes, printing to standard output and error.
int RunAssetsTool(const std::vector<std::string>& args);

// Every class that designer data may name, as the app registers them at start.
void RegisterAppTypes(eng::TypeRegistry& types);
