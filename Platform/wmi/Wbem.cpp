#include "Platform/wmi/Wbem.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/core/Text.h"
#include "Platform/wmi/WbemEvents.h"
#include "Platform/wmi/WmiFaults.h"
#include "Platform/wmi/WmiRepository.h"
#include "Platform/wmi/WqlQuery.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace Platform {

namespace {

void ToVariant(const WmiValue& value, VARIANT* out)
{
    VariantClear(out);
    if (std::holds_alternative<bool>(value)) {
        out->vt = VT_BOOL;
        out->boolVal = std::get<bool>(value) ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (std::holds_alternative<std::int32_t>(value)) {
        out->vt = VT_I4;
        out->lVal = std::get<std::int32_t>(value);
    } else if (std::holds_alternative<std::string>(value)) {
        out->vt = VT_BSTR;
        out->bstrVal = Bstr::FromUtf8(std::get<std::string>(value));
    } else if (std::holds_alternative<std::vector<std::uint8_t>>(value)) {
        out->vt = VT_ARRAY | VT_UI1;
        out->bytes = std::get<std::vector<std::uint8_t>>(value);
    } else {
        out->vt = VT_NULL;
    }
}

WmiRow Project(const WmiRow& row, const std::vector<std::string>& properties)
{
    if (properties.empty()) {
        return row;
    }
    WmiRow projected;
    for (const auto& name : properties) {
        for (const auto& entry : row) {
            if (EqualsIgnoreCase(entry.first, name)) {
                projected.push_back(entry);
                break;
            }
        }
    }
    return projected;
}

} // namespace

HRESULT WbemClassObject::Get(std::string_view name, VARIANT* value) const
{
    if (!value) {
        return WBEM_E_INVALID_PARAMETER;
    }
    const WmiValue* found = FindWmiProperty(row_, name);
    if (!found && EqualsIgnoreCase(name, "__PATH")) {
        const WmiValue* instance = FindWmiProperty(row_, "InstanceName");
        if (instance && std::holds_alternative<std::string>(*instance)) {
            ToVariant(className_ + ".InstanceName=\"" + std::get<std::string>(*instance) + "\"", value);
            return WBEM_S_NO_ERROR;
        }
    }
    if (!found) {
        return WBEM_E_NOT_FOUND;
    }
    ToVariant(*found, value);
    return WBEM_S_NO_ERROR;
}

HRESULT WbemEnumerator::Next(LONG /*timeoutMs*/, ULONG count, std::vector<WbemClassObject>* objects,
                             ULONG* returned)
{
    if (!objects || !returned) {
        return WBEM_E_INVALID_PARAMETER;
    }
    *returned = 0;
    if (auto fault = WmiFaultFor(WmiFault::Next)) {
        return *fault;
    }
    while (*returned < count && next_ < objects_.size()) {
        objects->push_back(objects_[next_++]);
        ++*returned;
    }
    return *returned == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
}

HRESULT WbemServices::SetProxyBlanket(DWORD, DWORD, DWORD, DWORD, DWORD)
{
    if (auto fault = WmiFaultFor(WmiFault::ProxyBlanket, namespace_)) {
        return *fault;
    }
    return S_OK;
}

HRESULT WbemServices::ExecQuery(std::string_view language, std::string_view query, LONG /*flags*/,
                                std::unique_ptr<WbemEnumerator>* result)
{
    if (!result) {
        return WBEM_E_INVALID_PARAMETER;
    }
    result->reset();
    if (!EqualsIgnoreCase(language, "WQL")) {
        return WBEM_E_INVALID_QUERY_TYPE;
    }
    const auto select = ParseWqlSelect(query);
    if (!select) {
        return WBEM_E_INVALID_QUERY;
    }
    if (auto fault = WmiFaultFor(WmiFault::Query, select->className)) {
        return *fault;
    }
    const auto rows = WmiClassRows(namespace_, select->className);
    if (!rows) {
        return WBEM_E_INVALID_CLASS;
    }
    std::vector<WbemClassObject> objects;
    objects.reserve(rows->size());
    for (const auto& row : *rows) {
        objects.emplace_back(select->className, Project(row, select->properties));
    }
    *result = std::make_unique<WbemEnumerator>(std::move(objects));
    return WBEM_S_NO_ERROR;
}

namespace {

constexpr std::string_view BrightnessMethodsPath = "WmiMonitorBrightnessMethods.InstanceName=\"";

std::optional<std::int32_t> BrightnessArgument(const WmiRow& inParams)
{
    const WmiValue* value = FindWmiProperty(inParams, "Brightness");
    if (!value) {
        return std::nullopt;
    }
    std::int64_t number = -1;
    if (const auto* integer = std::get_if<std::int32_t>(value)) {
        number = *integer;
    } else if (const auto* text = std::get_if<std::string>(value)) {
        if (text->empty() || text->size() > 3 ||
            !std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isdigit(c); })) {
            return std::nullopt;
        }
        number = std::stoi(*text);
    }
    if (number < 0 || number > 255) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

} // namespace

HRESULT WbemServices::ExecMethod(std::string_view objectPath, std::string_view method, const WmiRow& inParams)
{
    if (auto fault = WmiFaultFor(WmiFault::ExecMethod, method)) {
        return *fault;
    }
    if (!EqualsIgnoreCase(method, "WmiSetBrightness") || objectPath.size() <= BrightnessMethodsPath.size() ||
        !EqualsIgnoreCase(objectPath.substr(0, BrightnessMethodsPath.size()), BrightnessMethodsPath) ||
        objectPath.back() != '"') {
        return WBEM_E_NOT_FOUND;
    }
    const std::string instance(
        objectPath.substr(BrightnessMethodsPath.size(), objectPath.size() - BrightnessMethodsPath.size() - 1));
    const auto methods = WmiClassRows(namespace_, "WmiMonitorBrightnessMethods");
    const auto named = [&](const WmiRow& row) {
        const WmiValue* name = FindWmiProperty(row, "InstanceName");
        return name && std::holds_alternative<std::string>(*name) && EqualsIgnoreCase(std::get<std::string>(*name), instance);
    };
    if (!methods || std::none_of(methods->begin(), methods->end(), named)) {
        return WBEM_E_NOT_FOUND;
    }
    const auto brightness = BrightnessArgument(inParams);
    if (!brightness) {
        return WBEM_E_INVALID_PARAMETER;
    }
    if (auto panels = WmiClassRows(namespace_, "WmiMonitorBrightness")) {
        for (auto& row : *panels) {
            if (!named(row)) {
                continue;
            }
            auto current = std::find_if(row.begin(), row.end(),
                                        [](const auto& entry) { return EqualsIgnoreCase(entry.first, "CurrentBrightness"); });
            if (current == row.end()) {
                row.emplace_back("CurrentBrightness", *brightness);
            } else {
                current->second = *brightness;
            }
        }
        StoreWmiClassRows(namespace_, "WmiMonitorBrightness", std::move(*panels));
    }
    RaiseWmiEvent(namespace_, "WmiMonitorBrightnessEvent",
                  WmiRow{{"Brightness", *brightness}, {"InstanceName", instance}});
    return WBEM_S_NO_ERROR;
}

HRESULT WbemServices::ExecNotificationQueryAsync(std::string_view language, std::string_view query, LONG /*flags*/,
                                                 IWbemObjectSink* sink)
{
    return SubscribeWmiEvents(namespace_, language, query, sink);
}

HRESULT WbemServices::CancelAsyncCall(IWbemObjectSink* sink) { return CancelWmiEvents(sink); }

HRESULT WbemLocator::Create(std::unique_ptr<WbemLocator>* result)
{
    if (!result) {
        return E_POINTER;
    }
    result->reset();
    if (!CurrentComApartment()) {
        return CO_E_NOTINITIALIZED;
    }
    if (auto fault = WmiFaultFor(WmiFault::CreateLocator)) {
        return *fault;
    }
    result->reset(new WbemLocator());
    return S_OK;
}

HRESULT WbemLocator::ConnectServer(std::string_view ns, std::unique_ptr<WbemServices>* result)
{
    if (!result) {
        return WBEM_E_INVALID_PARAMETER;
    }
    result->reset();
    if (auto fault = WmiFaultFor(WmiFault::Connect, ns)) {
        return *fault;
    }
    if (!WmiNamespaceExists(ns)) {
        return WBEM_E_INVALID_NAMESPACE;
    }
    *result = std::make_unique<WbemServices>(std::string(ns));
    return WBEM_S_NO_ERROR;
}

} // namespace Platform
