/*
 * Finds the board product by asking WMI first and the registry only when WMI gives no text. A
 * failed step on the WMI path ends in an empty optional, which is what sends ReadBaseBoardProduct
 * on to the BIOS key.
 */
#include "Tarnel/probes/PlatformProbes.h"

#include "Platform/com/Variant.h"
#include "Platform/registry/Registry.h"
#include "Platform/wmi/Wbem.h"
#include "Tarnel/probes/RegistryText.h"

#include <memory>

namespace Tarnel {

std::optional<std::u16string> QueryBaseBoardProductWmi()
{
    std::unique_ptr<Platform::WbemLocator> locator;
    if (FAILED(Platform::WbemLocator::Create(&locator)) || !locator) {
        return std::nullopt;
    }
    std::unique_ptr<Platform::WbemServices> services;
    if (FAILED(locator->ConnectServer("root\\CIMV2", &services)) || !services) {
        return std::nullopt;
    }
    if (FAILED(services->SetProxyBlanket(RPC_C_AUTHN_DEFAULT, RPC_C_AUTHZ_NONE, RPC_C_AUTHN_LEVEL_CALL,
                                         RPC_C_IMP_LEVEL_IMPERSONATE, EOAC_NONE))) {
        return std::nullopt;
    }
    std::unique_ptr<Platform::WbemEnumerator> enumerator;
    if (FAILED(services->ExecQuery("WQL", "SELECT * FROM Win32_BaseBoard", WBEM_FLAG_FORWARD_ONLY, &enumerator)) ||
        !enumerator) {
        return std::nullopt;
    }
    std::vector<Platform::WbemClassObject> objects;
    ULONG returned = 0;
    // Next can succeed with no object when the results have run out, so the count is checked too;
    // only the first board is asked.
    if (FAILED(enumerator->Next(WBEM_INFINITE, 1, &objects, &returned)) || returned == 0 || objects.empty()) {
        return std::nullopt;
    }
    VARIANT product;
    Platform::VariantInit(&product);
    std::optional<std::u16string> answer;
    // A property of another type, such as VT_NULL, gives no answer, so the registry is tried; an
    // empty string is an answer and is returned.
    if (SUCCEEDED(objects.front().Get("Product", &product)) && product.vt == VT_BSTR) {
        answer = std::u16string(product.bstrVal.View());
    }
    // Clearing frees the string, so it comes after the copy above.
    Platform::VariantClear(&product);
    return answer;
}

std::optional<std::u16string> ReadBaseBoardProduct()
{
    if (auto product = QueryBaseBoardProductWmi()) {
        return product;
    }
    HKEY key = nullptr;
    if (Platform::RegOpenKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\BIOS", &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    auto product = ReadRegistryText(key, "BaseBoardProduct");
    Platform::RegCloseKey(key);
    return product;
}

} // namespace Tarnel
