/*
 * Implements the WMI client calls on top of the rows that WmiRepository keeps per namespace and
 * class. Control runs from WbemLocator::Create through ConnectServer to a WbemServices, whose
 * ExecQuery copies matching rows into objects that a WbemEnumerator hands out. Changes go the
 * other way: Put edits one copy, and PutInstance or ExecMethod reads a class's rows, alters them
 * and stores the set back. Many steps ask WmiFaultFor for an injected failure before doing their
 * work. The power plan activation record is process-wide, guarded by a mutex and cleared on
 * process reset.
 */
#include "Platform/wmi/Wbem.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/wmi/WbemEvents.h"
#include "Platform/wmi/WmiFaults.h"
#include "Platform/wmi/WmiRepository.h"
#include "Platform/wmi/WqlQuery.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <utility>

namespace Platform {

namespace {

void ToVariant(const WmiValue& value, VARIANT* out)
{
    // Releases what the caller's VARIANT held before its type is overwritten, so it must come in
    // initialised.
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
        // An empty value becomes VT_NULL, and so would any type not handled above.
        out->vt = VT_NULL;
    }
}

// "Class.Key=\"value\"" by "InstanceName", else "InstanceID".
std::optional<std::string> InstancePath(const std::string& className, const WmiRow& row)
{
    // InstanceName wins here, while InstanceKey prefers InstanceID. The value goes in without
    // escaping: a row with InstanceName P1 in class C gives C.InstanceName="P1".
    for (const char* key : {"InstanceName", "InstanceID"}) {
        const WmiValue* instance = FindWmiProperty(row, key);
        if (instance && std::holds_alternative<std::string>(*instance)) {
            return className + "." + key + "=\"" + std::get<std::string>(*instance) + "\"";
        }
    }
    return std::nullopt;
}

// The instance's key property and its text, for finding it again.
std::optional<std::pair<std::string, std::string>> InstanceKey(const WmiRow& row)
{
    for (const char* key : {"InstanceID", "InstanceName"}) {
        const WmiValue* instance = FindWmiProperty(row, key);
        if (instance && std::holds_alternative<std::string>(*instance)) {
            return std::make_pair(std::string(key), std::get<std::string>(*instance));
        }
    }
    return std::nullopt;
}

// The key's value must match exactly, case included, unlike the paths given to ExecMethod.
bool HasKey(const WmiRow& row, const std::pair<std::string, std::string>& key)
{
    const WmiValue* value = FindWmiProperty(row, key.first);
    return value && std::holds_alternative<std::string>(*value) && std::get<std::string>(*value) == key.second;
}

std::mutex g_activationMutex;
PowerPlanActivations g_activations; // guarded by g_activationMutex
// The comma expression makes the registration run during static initialisation; the bool is just a
// place to hang it on.
const bool g_activationsReset = (RegisterProcessReset([] {
                                     std::lock_guard lock(g_activationMutex);
                                     g_activations = {};
                                 }),
                                 true);

// An empty list means all properties. Otherwise the result follows the order of the request with
// the row's own spelling: asking for b, a of {A, B} gives {B, A}. Names the row lacks are skipped.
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
    // A __PATH held by the row itself wins. The made one needs a key property, so an object whose
    // query left out both InstanceName and InstanceID answers WBEM_E_NOT_FOUND.
    if (!found && EqualsIgnoreCase(name, "__PATH")) {
        if (auto path = InstancePath(className_, row_)) {
            ToVariant(*path, value);
            return WBEM_S_NO_ERROR;
        }
    }
    if (!found) {
        return WBEM_E_NOT_FOUND;
    }
    ToVariant(*found, value);
    return WBEM_S_NO_ERROR;
}

HRESULT WbemClassObject::Put(std::string_view name, const VARIANT& value)
{
    if (auto fault = WmiFaultFor(WmiFault::Put, name)) {
        return *fault;
    }
    // Searches the row directly because the entry is changed in place below, and FindWmiProperty
    // is used for reading.
    auto found = std::find_if(row_.begin(), row_.end(), [&](const auto& entry) { return EqualsIgnoreCase(entry.first, name); });
    if (found == row_.end()) {
        return WBEM_E_NOT_FOUND;
    }
    WmiValue stored;
    switch (value.vt) {
    case VT_NULL:
        stored = std::monostate{};
        break;
    case VT_BOOL:
        stored = value.boolVal != VARIANT_FALSE;
        break;
    case VT_I4:
        stored = static_cast<std::int32_t>(value.lVal);
        break;
    case VT_BSTR:
        stored = value.bstrVal.ToUtf8();
        break;
    // Byte arrays end here too: Get can read such a property, but Put can only set it to null.
    default:
        return WBEM_E_TYPE_MISMATCH;
    }
    // A null fits any property; otherwise the type stays the property's own.
    if (!std::holds_alternative<std::monostate>(found->second) && !std::holds_alternative<std::monostate>(stored) &&
        found->second.index() != stored.index()) {
        return WBEM_E_TYPE_MISMATCH;
    }
    // A property set to null keeps no record of its former type, so the next Put may give it any
    // supported one.
    found->second = std::move(stored);
    return WBEM_S_NO_ERROR;
}

HRESULT WbemEnumerator::Next(LONG /*timeoutMs*/, ULONG count, std::vector<WbemClassObject>* objects,
                             ULONG* returned)
{
    if (!objects || !returned) {
        return WBEM_E_INVALID_PARAMETER;
    }
    *returned = 0;
    // The count is already zero here, so an injected failure reports no objects and does not move
    // the position.
    if (auto fault = WmiFaultFor(WmiFault::Next)) {
        return *fault;
    }
    while (*returned < count && next_ < objects_.size()) {
        objects->push_back(objects_[next_++]);
        ++*returned;
    }
    // With three objects and a count of 2, the calls give 2 with WBEM_S_NO_ERROR, then 1 with
    // WBEM_S_FALSE, then 0 with WBEM_S_FALSE. A reader must therefore use the objects that come
    // with WBEM_S_FALSE.
    return *returned == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
}

// The security values are ignored; the call exists so that this step can be made to fail for a
// namespace.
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
    // Drops any earlier enumerator first, so every failure below leaves the caller with null.
    result->reset();
    if (!EqualsIgnoreCase(language, "WQL")) {
        return WBEM_E_INVALID_QUERY_TYPE;
    }
    const auto select = ParseWqlSelect(query);
    if (!select) {
        return WBEM_E_INVALID_QUERY;
    }
    // Comes after parsing because the fault is looked up by class name; a malformed query is
    // reported as such even when a fault is set.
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
        // The objects own copies of the rows, so a later PutInstance does not change what this
        // enumerator hands out.
        objects.emplace_back(select->className, Project(row, select->properties));
    }
    *result = std::make_unique<WbemEnumerator>(std::move(objects));
    return WBEM_S_NO_ERROR;
}

namespace {

// Includes the opening quote, so what follows it in a path is the instance name and the closing
// quote.
constexpr std::string_view BrightnessMethodsPath = "WmiMonitorBrightnessMethods.InstanceName=\"";

std::optional<std::int32_t> BrightnessArgument(const WmiRow& inParams)
{
    const WmiValue* value = FindWmiProperty(inParams, "Brightness");
    if (!value) {
        return std::nullopt;
    }
    // Stays at -1 for a value that is neither integer nor text, which the range check below then
    // refuses.
    std::int64_t number = -1;
    if (const auto* integer = std::get_if<std::int32_t>(value)) {
        number = *integer;
    } else if (const auto* text = std::get_if<std::string>(value)) {
        // At most three digits keeps std::stoi from throwing. "080" gives 80, "256" passes here
        // but fails the range check, and "-1" fails on its sign. The unsigned char parameter
        // matters because isdigit is undefined for negative values.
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

HRESULT WbemServices::PutInstance(const WbemClassObject& object)
{
    if (auto fault = WmiFaultFor(WmiFault::PutInstance, object.ClassName())) {
        return *fault;
    }
    // The key is taken from the object as it stands now, so a Put into the key property makes this
    // look for another instance. An object without a key, as from a query that named other
    // properties, is not found.
    const auto key = InstanceKey(object.Row());
    auto rows = WmiClassRows(namespace_, object.ClassName());
    if (!key || !rows) {
        return WBEM_E_NOT_FOUND;
    }
    auto target = std::find_if(rows->begin(), rows->end(), [&](const WmiRow& row) { return HasKey(row, *key); });
    if (target == rows->end()) {
        return WBEM_E_NOT_FOUND;
    }
    // An object of a query that named its properties holds only those.
    for (const auto& entry : object.Row()) {
        auto property = std::find_if(target->begin(), target->end(),
                                     [&](const auto& stored) { return EqualsIgnoreCase(stored.first, entry.first); });
        // Properties the object lacks keep their stored values; those the stored row lacks are
        // added.
        if (property == target->end()) {
            target->push_back(entry);
        } else {
            property->second = entry.second;
        }
    }
    StoreWmiClassRows(namespace_, object.ClassName(), std::move(*rows));
    return WBEM_S_NO_ERROR;
}

HRESULT WbemServices::ActivatePowerPlan(std::string_view objectPath)
{
    auto plans = WmiClassRows(namespace_, "Win32_PowerPlan");
    if (!plans) {
        return WBEM_E_NOT_FOUND;
    }
    // Compares whole paths made by InstancePath, ignoring case, so the caller must name the same
    // key property that it picks.
    const auto named = [&](const WmiRow& row) {
        const auto path = InstancePath("Win32_PowerPlan", row);
        return path && EqualsIgnoreCase(*path, objectPath);
    };
    // Checked before any row changes; otherwise an unknown path would switch every plan off.
    if (std::none_of(plans->begin(), plans->end(), named)) {
        return WBEM_E_NOT_FOUND;
    }
    for (auto& row : *plans) {
        const bool active = named(row);
        auto isActive = std::find_if(row.begin(), row.end(),
                                     [](const auto& entry) { return EqualsIgnoreCase(entry.first, "IsActive"); });
        // A plan whose IsActive is not a boolean keeps it: that is its fault.
        if (isActive == row.end()) {
            row.emplace_back("IsActive", active);
        } else if (std::holds_alternative<bool>(isActive->second)) {
            isActive->second = active;
        }
    }
    StoreWmiClassRows(namespace_, "Win32_PowerPlan", std::move(*plans));
    // Locked only after the store, so the repository is not called with this mutex held. Calls
    // that fail above are not counted.
    std::lock_guard lock(g_activationMutex);
    ++g_activations.count;
    g_activations.lastPath = std::string(objectPath);
    return WBEM_S_NO_ERROR;
}

PowerPlanActivations PowerPlanActivationsForTest()
{
    // The lock is held while the return value is copied, so count and path belong to the same
    // activation.
    std::lock_guard lock(g_activationMutex);
    return g_activations;
}

HRESULT WbemServices::ExecMethod(std::string_view objectPath, std::string_view method, const WmiRow& inParams)
{
    if (auto fault = WmiFaultFor(WmiFault::ExecMethod, method)) {
        return *fault;
    }
    // Matches by method name alone; ActivatePowerPlan checks the path itself.
    if (EqualsIgnoreCase(method, "Activate")) {
        return ActivatePowerPlan(objectPath);
    }
    // The size test makes room for at least one character after the prefix, so the subtraction
    // below cannot wrap. The last character must be the closing quote, which the length then
    // drops: a path ending in InstanceName="P1" gives P1.
    if (!EqualsIgnoreCase(method, "WmiSetBrightness") || objectPath.size() <= BrightnessMethodsPath.size() ||
        !EqualsIgnoreCase(objectPath.substr(0, BrightnessMethodsPath.size()), BrightnessMethodsPath) ||
        objectPath.back() != '"') {
        return WBEM_E_NOT_FOUND;
    }
    const std::string instance(
        objectPath.substr(BrightnessMethodsPath.size(), objectPath.size() - BrightnessMethodsPath.size() - 1));
    const auto methods = WmiClassRows(namespace_, "WmiMonitorBrightnessMethods");
    // Used for the rows of both classes, which are linked by having the same InstanceName.
    const auto named = [&](const WmiRow& row) {
        const WmiValue* name = FindWmiProperty(row, "InstanceName");
        return name && std::holds_alternative<std::string>(*name) && EqualsIgnoreCase(std::get<std::string>(*name), instance);
    };
    if (!methods || std::none_of(methods->begin(), methods->end(), named)) {
        return WBEM_E_NOT_FOUND;
    }
    // Read after the instance lookup, so an unknown instance gives WBEM_E_NOT_FOUND even when the
    // brightness is bad too.
    const auto brightness = BrightnessArgument(inParams);
    if (!brightness) {
        return WBEM_E_INVALID_PARAMETER;
    }
    // When the namespace has no WmiMonitorBrightness class, nothing is stored but the event is
    // still raised.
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
        // A failed store returns here, so listeners get no event for a value that was not kept.
        if (!StoreMachineWmiClassRows(namespace_, "WmiMonitorBrightness", std::move(*panels))) {
            return WBEM_E_FAILED;
        }
    }
    // The event carries the instance name as the caller's path spelled it, which may differ in
    // case from the stored row.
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
    // Tested ahead of the injected fault: a thread outside an apartment gets CO_E_NOTINITIALIZED
    // whatever fault is set.
    if (!CurrentComApartment()) {
        return CO_E_NOTINITIALIZED;
    }
    if (auto fault = WmiFaultFor(WmiFault::CreateLocator)) {
        return *fault;
    }
    // Uses new because the constructor is private and std::make_unique could not reach it.
    result->reset(new WbemLocator());
    return S_OK;
}

HRESULT WbemLocator::ConnectServer(std::string_view ns, std::unique_ptr<WbemServices>* result)
{
    if (!result) {
        return WBEM_E_INVALID_PARAMETER;
    }
    result->reset();
    // Comes before the namespace lookup, so a connection failure can be injected even for a
    // namespace that does not exist.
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
