/*
 * Answers the two installer calls from two sources: the codes stored in a shell link, and one
 * process-wide table of component paths. A caller normally passes the codes written by the
 * shortcut call on to the component call, which looks them up in that table.
 * SetInstalledComponentForTest fills the table, and the process reset empties it. Both keep to the
 * table's mutex and upper-case the codes first, so lookups ignore ASCII case.
 */
#include "Platform/com/MsiModule.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/ShellLinks.h"
#include "Platform/modules/ModuleLoader.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace Platform {

namespace {

struct Components {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::string> paths; // (product, component), upper-cased
};

Components& TheComponents()
{
    static Components components;
    // A static initialiser runs once, so the reset hook is registered on first use and not again
    // on later calls. The comma expression gives the static a value to hold.
    static const bool registered = (RegisterProcessReset([] {
        auto& table = TheComponents();
        std::lock_guard lock(table.mutex);
        table.paths.clear();
    }), true);
    (void)registered;
    return components;
}

std::u16string FromUnits(const char16_t* text)
{
    return text == nullptr ? std::u16string() : std::u16string(text);
}

// False when the code and its NUL do not fit the caller's buffer.
bool PutCode(char16_t* buffer, std::string_view code)
{
    const std::u16string units = Utf8ToUtf16(code);
    // The limit counts the NUL: a braced GUID text of 38 units fits into 39, while 39 units of
    // text are refused.
    if (units.size() >= MsiCodeUnits) {
        return false;
    }
    if (buffer != nullptr) {
        // Fills the whole buffer, not just the text and one NUL: "Main" takes 4 units and the
        // other 35 become NUL. The caller's buffer must therefore really hold MsiCodeUnits units.
        std::fill(std::copy(units.begin(), units.end(), buffer), buffer + MsiCodeUnits, u'\0');
    }
    return true;
}

} // namespace

UINT MsiGetShortcutTargetW(const char16_t* target, char16_t* product, char16_t* feature, char16_t* component)
{
    if (target == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    const auto link = ResolveShellLink(Utf16ToUtf8(FromUnits(target)));
    if (!link || link->msiProduct.empty() || link->msiComponent.empty()) {
        return ERROR_FUNCTION_FAILED;
    }
    // Null buffers make these calls pure length checks. Checking all three codes before writing
    // any keeps the caller's buffers untouched on failure.
    if (!PutCode(nullptr, link->msiProduct) || !PutCode(nullptr, link->msiFeature) ||
        !PutCode(nullptr, link->msiComponent)) {
        return ERROR_FUNCTION_FAILED;
    }
    (void)PutCode(product, link->msiProduct);
    (void)PutCode(feature, link->msiFeature);
    (void)PutCode(component, link->msiComponent);
    return ERROR_SUCCESS;
}

UINT MsiProvideComponentW(const char16_t* product, const char16_t*, const char16_t* component, DWORD,
                          char16_t* path, DWORD* units)
{
    if (product == nullptr || component == nullptr || units == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::u16string found;
    {
        auto& table = TheComponents();
        std::lock_guard lock(table.mutex);
        const auto entry = table.paths.find({ToUpperAscii(Utf16ToUtf8(FromUnits(product))),
                                             ToUpperAscii(Utf16ToUtf8(FromUnits(component)))});
        if (entry == table.paths.end()) {
            return ERROR_UNKNOWN_COMPONENT;
        }
        // Copied out under the lock, so the rest of the function needs neither the lock nor the
        // entry.
        found = Utf8ToUtf16(entry->second);
    }
    // The capacity has to be read before the same variable is overwritten with the length.
    const DWORD room = *units;
    *units = static_cast<DWORD>(found.size());
    // Equality is also too small, because the NUL needs a unit: a path of 32 units needs room for
    // 33. The length is already reported by then, so a null path can be used to ask for it.
    if (path == nullptr || room <= found.size()) {
        return ERROR_MORE_DATA_MSI;
    }
    std::copy(found.begin(), found.end(), path);
    path[found.size()] = u'\0';
    return ERROR_SUCCESS;
}

void InstallMsiModule()
{
    if (IsModuleRegistered("Msi.dll", LoadScope::SystemFolder)) {
        return;
    }
    RegisterModule(SimulatedModule{"Msi.dll", LoadScope::SystemFolder,
                                   {{"MsiGetShortcutTargetW", ToFarProc(&MsiGetShortcutTargetW)},
                                    {"MsiProvideComponentW", ToFarProc(&MsiProvideComponentW)}},
                                   {}});
}

void SetInstalledComponentForTest(std::string_view product, std::string_view component, std::string_view path)
{
    auto& table = TheComponents();
    std::lock_guard lock(table.mutex);
    // A second call for the same pair replaces its path.
    table.paths[{ToUpperAscii(product), ToUpperAscii(component)}] = std::string(path);
}

} // namespace Platform
