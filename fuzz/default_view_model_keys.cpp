// Page keys and values of any text into the default view model: the input is
// the key, a NUL, then the value.
#include "Vistrel/ui/viewmodels/DefaultVM.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view key = input.substr(0, split);
    const std::string_view value = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    Lumira::DefaultVM model(nullptr, nullptr);
    std::string out;
    if (model.GetData(key, out) && (out.size() < 2 || out.front() != '{' || out.back() != '}')) {
        std::abort();
    }
    if (model.SetData(key, value)) {
        std::abort();
    }
    out.clear();
    if (model.Call(key, value, out) && out != "0") {
        std::abort();
    }
    return 0;
}
