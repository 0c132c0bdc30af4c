// The registry's support and version-check addresses and the adapter texts
// that the support link carries: an address that is no web address never
// reaches the browser, and the escaped adapter block holds no byte above 127
// and no character of the escape table.
#include "Vistrel/core/system/AppRegistryValues.h"
#include "Vistrel/ui/Links.h"

#include "Platform/core/WebAddress.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryKey.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <string>

namespace {

// Returns what the registry gives back rather than the text passed in, so the checks compare
// against the value as stored. A failed write is ignored: the result is then whatever the name
// still holds, or an empty string when nothing can be read.
std::string Stored(std::string_view subKey, std::string_view name, std::string_view text)
{
    auto key = Platform::RegistryKey::Create(HKEY_LOCAL_MACHINE, subKey);
    if (!key)
        std::abort();
    static_cast<void>(key->SetString(name, text));
    return key->GetString(name).value_or("");
}

// Works out independently which site must be used: the stored text if it is a web address,
// otherwise the built-in one. The address must begin with that site followed directly by the build
// parameter.
void CheckSite(const std::string& address, const std::string& stored, std::string_view builtIn)
{
    const std::string site = Platform::IsWebAddress(stored) ? stored : std::string(builtIn);
    if (!address.starts_with(site + "BUILD=") || !Platform::IsWebAddress(site))
        std::abort();
}

void CheckEscaped(std::string_view text)
{
    const std::string escaped = Lumira::PercentEscape(text);
    // An escaped byte grows from one to three, hence the 2 added: "a b" has 3 bytes and must give
    // 5. A percent sign is not in the table and counts as one.
    std::size_t expected = text.size();
    for (char c : text)
        if (static_cast<unsigned char>(c) > 127 || std::string_view(" $+,/:;?@").find(c) != std::string_view::npos)
            expected += 2;
    if (escaped.size() != expected)
        std::abort();
    for (char c : escaped)
        if (static_cast<unsigned char>(c) > 127 || std::string_view(" $+,/:;?@").find(c) != std::string_view::npos)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzStateRoot();
    Fuzz::FuzzInput input(data, size);
    // The input is cut at zero bytes, in this order; "A", zero, "B" sets SupportUrl to A and
    // UpgradeUrl to B and leaves the later fields empty.
    const std::string appKey(Lumira::AppKeyPath);
    const std::string support = Stored(appKey, "SupportUrl", input.TextUntil('\0'));
    const std::string upgrade = Stored(appKey, "UpgradeUrl", input.TextUntil('\0'));
    static_cast<void>(Stored(appKey + "\\GammaSpline", "PNPID", input.TextUntil('\0')));
    const std::string_view description = input.TextUntil('\0');
    static bool machineSet = false;
    Platform::SimulatedMachine machine = Platform::SimulatedMachine::Empty();
    Platform::MachineAdapter adapter;
    adapter.id = "gpu";
    adapter.description = std::string(description);
    adapter.driverIndex = "0000";
    machine.adapters.push_back(adapter);
    // A refused machine ends the run only on the first input; later, a refusal is tolerated.
    if (!Platform::SetCurrentMachine(machine) && !machineSet)
        std::abort();
    machineSet = true;
    static_cast<void>(Stored(std::string("SYSTEM\\CurrentControlSet\\Control\\Class\\") + adapter.DriverKey(), "Ver",
                             input.Rest()));

    CheckSite(Lumira::SupportPageAddress(nullptr), support, Lumira::BuiltInSupportUrl);
    CheckSite(Lumira::UpgradePageAddress(), upgrade, Lumira::BuiltInUpgradeUrl);
    std::string block;
    Lumira::AppendAdapterParams(block);
    CheckEscaped(block);
    // The uncut input is escaped too, so zero bytes, which the fields above lose as separators,
    // are covered.
    CheckEscaped(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
