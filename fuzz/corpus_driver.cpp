// Feeds every file of a folder to the fuzz entry point once.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    // A missing folder argument exits with 2, apart from the 1 used for an empty folder.
    if (argc < 2) return 2;
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(argv[1])) {
        std::ifstream f(e.path(), std::ios::binary);
        // The extra parentheses keep this from parsing as a function declaration.
        std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++n;
    }
    std::printf("%d inputs\n", n);
    // An empty folder fails, so a run without inputs cannot pass.
    return n > 0 ? 0 : 1;
}
