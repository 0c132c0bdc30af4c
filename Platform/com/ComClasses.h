// The COM class registry: classes by CLSID and programmatic identifier, each
// made by its factory. Only threads that initialised COM create objects.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/winrt/Inspectable.h"

#include <functional>
#include <string_view>

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);

namespace Platform {

// A new object with one reference, or null.
using ComClassFactory = std::function<WinRT::IUnknown*()>;

// Replaces a class registered under the same CLSID.
void RegisterComClass(const GUID& clsid, std::string_view progId, ComClassFactory factory);

// S_OK with the interface; CO_E_NOTINITIALIZED on a thread without COM,
// REGDB_E_CLASSNOTREG for an unknown class, E_NOINTERFACE when the object
// lacks `iid`, CLASS_E_NOAGGREGATION for an outer object.
[[nodiscard]] HRESULT CoCreateInstance(const GUID& clsid, void* outer, DWORD context, const GUID& iid, void** object);
[[nodiscard]] HRESULT CLSIDFromProgID(std::string_view progId, GUID* clsid);

void ResetComClassesForTest();

} // namespace Platform
