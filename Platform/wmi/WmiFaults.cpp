/*
 * Holds the failures that tests ask for and answers, for a step and a name, whether one applies.
 * Entries pile up until ClearWmiFaultsForTest or a process reset empties the list; g_mutex guards
 * the list.
 */
#include "Platform/wmi/WmiFaults.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/wmi/Wbem.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {

namespace {

struct FaultEntry {
    WmiFault fault;
    std::string selector;
    HRESULT result;
};

std::mutex g_mutex;
std::vector<FaultEntry> g_faults; // guarded by g_mutex
const bool g_faultsReset = (RegisterProcessReset(ClearWmiFaultsForTest), true);

HRESULT DefaultResult(WmiFault fault)
{
    switch (fault) {
    case WmiFault::CreateLocator:
        return REGDB_E_CLASSNOTREG;
    case WmiFault::Connect:
        return WBEM_E_SERVER_UNAVAILABLE;
    case WmiFault::ProxyBlanket:
        return E_ACCESSDENIED;
    case WmiFault::Query:
    case WmiFault::Next:
    case WmiFault::ExecMethod:
    case WmiFault::Subscribe:
    case WmiFault::Put:
    case WmiFault::PutInstance:
        break;
    }
    return WBEM_E_FAILED;
}

// Slashes count as backslashes and case is ignored, so "root/wmi" covers "ROOT\WMI". A selector
// that is not empty does not cover a step asked about without a name.
bool Covers(const std::string& selector, std::string_view name)
{
    if (selector.empty()) {
        return true;
    }
    std::string a = selector;
    std::string b(name);
    std::replace(a.begin(), a.end(), '/', '\\');
    std::replace(b.begin(), b.end(), '/', '\\');
    return EqualsIgnoreCase(a, b);
}

} // namespace

void SetWmiFaultForTest(WmiFault fault, std::string_view selector, std::optional<HRESULT> result)
{
    std::lock_guard lock(g_mutex);
    // The default is settled here, so the entry holds a definite result.
    g_faults.push_back({fault, std::string(selector), result.value_or(DefaultResult(fault))});
}

void ClearWmiFaultsForTest()
{
    std::lock_guard lock(g_mutex);
    g_faults.clear();
}

std::optional<HRESULT> WmiFaultFor(WmiFault fault, std::string_view selector)
{
    std::lock_guard lock(g_mutex);
    // The oldest match wins: setting the same fault and selector again changes nothing until the
    // list is cleared.
    for (const auto& entry : g_faults) {
        if (entry.fault == fault && Covers(entry.selector, selector)) {
            return entry.result;
        }
    }
    return std::nullopt;
}

} // namespace Platform
