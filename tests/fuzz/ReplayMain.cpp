// The main of a fuzz target in the normal build: runs the target once over
// every file named on the command line, and over every file of a named
// folder, so that CTest replays the seed corpora without libFuzzer. Each input
// goes to the target in a heap block of exactly its size, as libFuzzer hands
// it, so that a sanitizer build catches a read past its end.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace
{

bool ReadWhole(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error))
        {
            for (const auto& item : std::filesystem::directory_iterator(path))
            {
                if (item.is_regular_file())
                    inputs.push_back(item.path());
            }
        }
        else if (std::filesystem::is_regular_file(path, error))
        {
            inputs.push_back(path);
        }
        else
        {
            std::fprintf(stderr, "No such input: %s\n", argv[i]);
            return 2;
        }
    }
    // A corpus that has gone missing or empty must not pass as replayed.
    if (inputs.empty())
    {
        std::fprintf(stderr, "No inputs to replay\n");
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());

    for (const std::filesystem::path& path : inputs)
    {
        std::vector<uint8_t> bytes;
        if (!ReadWhole(path, bytes))
        {
            std::fprintf(stderr, "Cannot read %s\n", path.c_str());
            return 2;
        }
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        std::fprintf(stderr, "Replaying %s (%zu bytes)\n", path.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(exact.get(), bytes.size());
    }
    std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
    return 0;
}
