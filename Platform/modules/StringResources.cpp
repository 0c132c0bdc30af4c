#include "Platform/modules/StringResources.h"

#include "Platform/core/LastError.h"
#include "Platform/core/Text.h"
#include "Platform/modules/ModuleLoader.h"

namespace Platform {

std::optional<std::u16string> LoadStringW(HMODULE module, UINT id, std::size_t bufferUnits)
{
    if (bufferUnits < 2) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return std::nullopt;
    }
    auto text = FindModuleString(module, id);
    if (!text || text->empty()) {
        if (text) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        }
        return std::nullopt;
    }
    std::u16string wide = Utf8ToUtf16(*text);
    if (wide.size() > bufferUnits - 1) {
        std::size_t cut = bufferUnits - 1;
        if (cut > 0 && wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF) {
            --cut; // keep the pair whole
        }
        wide.resize(cut);
    }
    return wide;
}

} // namespace Platform
