#pragma once
#include <string>
#include <vector>

// `menagerie sim ...`; `args` starts with "sim". Returns the exit status.
int RunSimTool(const std::vector<std::string>& args);
