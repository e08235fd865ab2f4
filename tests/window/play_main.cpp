/*
 * Passes the arguments after the program name to RunPlayTool and exits with its result.
 */
#include <string>
#include <vector>

#include "play_tool.h"

int main(int argc, char** argv) { return RunPlayTool(std::vector<std::string>(argv + 1, argv + argc)); }
