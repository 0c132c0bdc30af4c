// Test knobs: make one step of a WMI conversation fail.
#pragma once

#include "Platform/core/WinTypes.h"

#include <optional>
#include <string_view>

namespace Platform {

enum class WmiFault {
    CreateLocator, // creating the locator (default REGDB_E_CLASSNOTREG)
    Connect,       // ConnectServer; selector: namespace (default: the service is unreachable)
    ProxyBlanket,  // setting the connection's proxy security (default E_ACCESSDENIED)
    Query,         // ExecQuery; selector: class name (default WBEM_E_FAILED)
    Next,          // the enumerator's Next (default WBEM_E_FAILED)
    ExecMethod,    // a method call; selector: method name (default WBEM_E_FAILED)
    Subscribe,     // an event subscription; selector: event class (default WBEM_E_FAILED)
    Put,           // a property put into an object; selector: property name (default WBEM_E_FAILED)
    PutInstance,   // an object written back; selector: class name (default WBEM_E_FAILED)
};

// An empty selector covers every namespace or class; `result` nullopt takes the default.
void SetWmiFaultForTest(WmiFault fault, std::string_view selector = {}, std::optional<HRESULT> result = std::nullopt);
void ClearWmiFaultsForTest();

// The failure a step must give, if a knob covers it.
std::optional<HRESULT> WmiFaultFor(WmiFault fault, std::string_view selector = {});

} // namespace Platform
