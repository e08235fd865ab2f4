// The sim's script parser must reject anything malformed with a message, never crash.
#include <cstdint>
#include <string>
#include <vector>

#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);  // libFuzzer's entry point
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ScriptCommand> commands;
    std::string error;
    const bool ok = ParseScript(std::string(reinterpret_cast<const char*>(data), size), commands, &error);
    if (!ok && error.find("script line ") != 0) __builtin_trap();
    return 0;
}
