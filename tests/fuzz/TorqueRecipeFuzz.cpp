// The tape motors' torque recipe file, any bytes: reading never crashes, and after the three
// values are written each reads back as written, whatever else the file held.
#include "platform/rtl/Files.h"
#include "tapemotor/RecipeFile.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = kvfuzz::Text(data, size);
    rtl::WriteFileAtomic("X1_TP01.rcp", bytes);
    const CRecipeFile file("X1_TP01.rcp");
    const char* keys[] = {"TorquePercentage", "MinimumTorqueThresholdLimit",
                          "MaximumTorqueThresholdLimit"};
    for (const char* key : keys) (void)file.ReadInteger("Setting", key);
    const std::vector<std::pair<std::string, int>> values = {
        {keys[0], 55}, {keys[1], 46}, {keys[2], 69}};
    kvfuzz::Check(file.WriteIntegers("Setting", values), "the recipe cannot be written", bytes);
    for (const auto& [key, value] : values)
        kvfuzz::Check(file.ReadInteger("Setting", key) == value, "a written value reads back other",
                      bytes);
    return 0;
}
