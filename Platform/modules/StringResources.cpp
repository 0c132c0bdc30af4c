/*
 * Fetches a module's UTF-8 string, converts it to UTF-16 and cuts it to the caller's buffer size.
 */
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
        // An empty string counts as missing; the lookup itself succeeded, so the error has to be
        // set here.
        if (text) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        }
        return std::nullopt;
    }
    std::u16string wide = Utf8ToUtf16(*text);
    wide.resize(TruncateUtf16(wide, bufferUnits - 1).size());
    return wide;
}

} // namespace Platform
