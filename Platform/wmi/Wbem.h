// The WMI client objects in the shape the system uses them: a locator that
// connects to a namespace, the connection's query, a forward-only enumerator
// of instances and the instances' property reads. Answers come from
// WmiRepository; each step can be made to fail through WmiFaults.
#pragma once

#include "Platform/com/Variant.h"
#include "Platform/core/WinTypes.h"
#include "Platform/wmi/WmiValue.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr HRESULT WBEM_S_NO_ERROR = 0;
inline constexpr HRESULT WBEM_S_FALSE = 1;
inline constexpr HRESULT WBEM_E_FAILED = MakeHResult(0x80041001u);
inline constexpr HRESULT WBEM_E_NOT_FOUND = MakeHResult(0x80041002u);
inline constexpr HRESULT WBEM_E_INVALID_PARAMETER = MakeHResult(0x80041008u);
inline constexpr HRESULT WBEM_E_INVALID_NAMESPACE = MakeHResult(0x8004100Eu);
inline constexpr HRESULT WBEM_E_INVALID_CLASS = MakeHResult(0x80041010u);
inline constexpr HRESULT WBEM_E_INVALID_QUERY = MakeHResult(0x80041017u);
inline constexpr HRESULT WBEM_E_INVALID_QUERY_TYPE = MakeHResult(0x80041018u);
inline constexpr HRESULT WBEM_E_TYPE_MISMATCH = MakeHResult(0x80041005u);
// The RPC server is unavailable, as an HRESULT.
inline constexpr HRESULT WBEM_E_SERVER_UNAVAILABLE = MakeHResult(0x800706BAu);

inline constexpr LONG WBEM_FLAG_RETURN_IMMEDIATELY = 0x10;
inline constexpr LONG WBEM_FLAG_FORWARD_ONLY = 0x20;
inline constexpr LONG WBEM_INFINITE = -1;

// Proxy security values a connection is given.
inline constexpr DWORD RPC_C_AUTHN_DEFAULT = 0xFFFFFFFFu;
inline constexpr DWORD RPC_C_AUTHZ_NONE = 0;
inline constexpr DWORD RPC_C_AUTHN_LEVEL_CALL = 3;
inline constexpr DWORD RPC_C_IMP_LEVEL_IMPERSONATE = 3;
inline constexpr DWORD EOAC_NONE = 0;

namespace Platform {

class IWbemObjectSink;

// One instance as a query returned it.
class WbemClassObject {
public:
    WbemClassObject(std::string className, WmiRow row) : className_(std::move(className)), row_(std::move(row)) {}

    // The property as a VARIANT: VT_NULL, VT_BOOL, VT_I4 or VT_BSTR.
    // WBEM_E_NOT_FOUND when the object has no such property. "__PATH" is
    // made from the class and "InstanceName" (else "InstanceID") when the row
    // does not hold it.
    [[nodiscard]] HRESULT Get(std::string_view name, VARIANT* value) const;
    // Changes this copy only (PutInstance stores it): VT_NULL, VT_BOOL, VT_I4
    // or VT_BSTR into a property the object has; WBEM_E_NOT_FOUND for
    // another, WBEM_E_TYPE_MISMATCH for another type.
    [[nodiscard]] HRESULT Put(std::string_view name, const VARIANT& value);
    const std::string& ClassName() const { return className_; }
    const WmiRow& Row() const { return row_; }

private:
    std::string className_;
    WmiRow row_;
};

// Forward-only: each instance is handed out once.
class WbemEnumerator {
public:
    explicit WbemEnumerator(std::vector<WbemClassObject> objects) : objects_(std::move(objects)) {}

    // Appends up to `count` instances to `objects`: WBEM_S_NO_ERROR when it
    // got `count`, WBEM_S_FALSE when fewer were left. The instances are all
    // there at once, so `timeoutMs` (WBEM_INFINITE included) never expires.
    [[nodiscard]] HRESULT Next(LONG timeoutMs, ULONG count, std::vector<WbemClassObject>* objects, ULONG* returned);

private:
    std::vector<WbemClassObject> objects_;
    std::size_t next_ = 0;
};

// A connection to one namespace.
class WbemServices {
public:
    explicit WbemServices(std::string ns) : namespace_(std::move(ns)) {}

    [[nodiscard]] HRESULT SetProxyBlanket(DWORD authnService, DWORD authzService, DWORD authnLevel,
                                          DWORD impersonationLevel, DWORD capabilities);

    // Only "WQL" (WBEM_E_INVALID_QUERY_TYPE otherwise) and only the form of
    // ParseWqlSelect (WBEM_E_INVALID_QUERY otherwise); WBEM_E_INVALID_CLASS
    // for a class the namespace does not have. With properties named, each
    // instance holds only those of them it has.
    [[nodiscard]] HRESULT ExecQuery(std::string_view language, std::string_view query, LONG flags,
                                    std::unique_ptr<WbemEnumerator>* result);

    // Stores the object's properties into the instance of its class with the
    // same "InstanceID" (else "InstanceName"); WBEM_E_NOT_FOUND when there is none.
    [[nodiscard]] HRESULT PutInstance(const WbemClassObject& object);

    // The methods the system calls: "WmiSetBrightness" of
    // "WmiMonitorBrightnessMethods" with "Brightness" (0..255, a decimal text
    // or an integer): the panel of the path's instance takes the value and a
    // "WmiMonitorBrightnessEvent" follows; "Activate" of a "Win32_PowerPlan"
    // path: that plan becomes the only active one (counted). WBEM_E_NOT_FOUND
    // for other paths and methods.
    [[nodiscard]] HRESULT ExecMethod(std::string_view objectPath, std::string_view method, const WmiRow& inParams);

    // See WbemEvents.h.
    [[nodiscard]] HRESULT ExecNotificationQueryAsync(std::string_view language, std::string_view query, LONG flags,
                                                     IWbemObjectSink* sink);
    HRESULT CancelAsyncCall(IWbemObjectSink* sink);

    const std::string& Namespace() const { return namespace_; }

private:
    HRESULT ActivatePowerPlan(std::string_view objectPath);

    std::string namespace_;
};

class WbemLocator {
public:
    // CO_E_NOTINITIALIZED on a thread that is in no COM apartment.
    [[nodiscard]] static HRESULT Create(std::unique_ptr<WbemLocator>* result);

    // WBEM_E_INVALID_NAMESPACE for a namespace the machine does not have.
    [[nodiscard]] HRESULT ConnectServer(std::string_view ns, std::unique_ptr<WbemServices>* result);

private:
    WbemLocator() = default;
};

// How many times "Activate" of a power plan ran, and the path of the last.
struct PowerPlanActivations {
    int count = 0;
    std::string lastPath;
};
PowerPlanActivations PowerPlanActivationsForTest();

} // namespace Platform
