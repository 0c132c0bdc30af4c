/*
 * Answers which namespaces, classes and instances the simulated machine has, and stores changes to
 * them. A lookup goes through the tables in memory, then wmi.json, then the built-in power plans,
 * and the first source that knows the class gives all its rows; sources are not merged. The file
 * is parsed anew for each lookup that reaches it, so edits show at once. g_mutex guards the tables
 * in memory only and is not held while a lookup reads the file.
 */
#include "Platform/wmi/WmiRepository.h"

#include "Platform/wmi/MachinePowerPlans.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/StateRoot.h"
#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace Platform {

namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 3> kBuiltInNamespaces = {"root\\CIMV2", "root\\WMI", "root\\CIMV2\\power"};

std::mutex g_mutex;
// Holds rows stored at run time as well as those a test sets; either kind hides the file's rows of
// that class.
std::vector<WmiNamespaceTable> g_testClasses; // guarded by g_mutex
const bool g_testClassesReset = (RegisterProcessReset(ClearWmiClassesForTest), true);

std::string WithBackslashes(std::string_view ns)
{
    std::string text(ns);
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

bool SameNamespace(std::string_view a, std::string_view b)
{
    return EqualsIgnoreCase(WithBackslashes(a), WithBackslashes(b));
}

// Throws std::invalid_argument for what a WmiValue cannot hold, such as 1.5, an object or an array
// element outside 0..255; ParseWmiFixture turns the exception into a refusal.
WmiValue ValueFromJson(const json& value)
{
    if (value.is_null()) {
        return std::monostate{};
    }
    if (const auto flag = JsonAs<bool>(value)) {
        return *flag;
    }
    if (auto text = JsonAs<std::string>(value)) {
        return std::move(*text);
    }
    if (value.is_array()) {
        std::vector<std::uint8_t> bytes;
        for (const auto& element : value) {
            const auto byte = JsonAs<std::uint8_t>(element);
            if (!byte) {
                throw std::invalid_argument("a WMI array holds bytes");
            }
            bytes.push_back(*byte);
        }
        return bytes;
    }
    // The signed reading is tried first. 4294967295 does not fit it, is then read as unsigned and
    // becomes -1, which has the same 32 bits; 4294967296 fits neither and is refused.
    if (const auto number = JsonAs<std::int32_t>(value)) {
        return *number;
    }
    // A 32-bit value written unsigned (0xFFFFFFFF) keeps its bits.
    if (const auto number = JsonAs<std::uint32_t>(value)) {
        return static_cast<std::int32_t>(*number);
    }
    throw std::invalid_argument("a WMI value is a text, a 32-bit integer, a boolean, null or an array of bytes");
}

// The reverse of ValueFromJson, except that integers are written signed: a 4294967295 read from
// the file goes back as -1, which reads as the same value again. Bytes become an array of numbers.
json ValueToJson(const WmiValue& value)
{
    return std::visit(
        [](const auto& held) -> json {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::monostate>) {
                return nullptr;
            } else {
                return held;
            }
        },
        value);
}

// Returns its own argument, so a loop can check a level and walk it in one expression.
const json& Checked(const json& value, json::value_t type, const char* what)
{
    if (value.type() != type) {
        throw std::invalid_argument(std::string(what) + " is not of its type");
    }
    return value;
}

// The pointer leads into the vector, so it holds only until a table is added or the vector goes
// away.
WmiNamespaceTable* FindNamespace(std::vector<WmiNamespaceTable>& tables, std::string_view ns)
{
    auto it = std::find_if(tables.begin(), tables.end(), [&](const auto& t) { return SameNamespace(t.name, ns); });
    return it == tables.end() ? nullptr : &*it;
}

const WmiClassTable* FindClass(const WmiNamespaceTable& table, std::string_view className)
{
    auto it = std::find_if(table.classes.begin(), table.classes.end(),
                           [&](const auto& c) { return EqualsIgnoreCase(c.name, className); });
    return it == table.classes.end() ? nullptr : &*it;
}

// The file's classes; none when it is absent or not a WMI fixture.
std::vector<WmiNamespaceTable> LoadFixture()
{
    const auto file = StateRoot() / "wmi.json";
    // Reading the file may change the thread's last error, which a query must leave as its caller
    // had it.
    const DWORD callersError = GetLastError();
    const auto text = ReadWholeFile(file);
    SetLastError(callersError);
    if (!text) {
        return {};
    }
    // Stands when the text does not parse; ParseWmiFixture replaces it with its own reason when
    // the JSON has the wrong shape.
    std::string error = "not JSON";
    const json parsed = ParseJsonOrDiscarded<json>(*text);
    if (!parsed.is_discarded()) {
        if (auto tables = ParseWmiFixture(parsed, &error)) {
            return std::move(*tables);
        }
    }
    OutputDebugText("WMI: " + file.string() + " is ignored: " + error);
    return {};
}

// Under g_mutex.
void StoreWmiClassRowsLocked(std::string_view ns, std::string_view className, std::vector<WmiRow> rows)
{
    WmiNamespaceTable* table = FindNamespace(g_testClasses, ns);
    if (!table) {
        // Only the class asked for is added. Other classes of the namespace are still found in the
        // file, because lookups fall through class by class.
        table = &g_testClasses.emplace_back(WmiNamespaceTable{std::string(ns), {}});
    }
    for (auto& cls : table->classes) {
        if (EqualsIgnoreCase(cls.name, className)) {
            cls.rows = std::move(rows);
            return;
        }
    }
    table->classes.push_back(WmiClassTable{std::string(className), std::move(rows)});
}


} // namespace

// One bad value refuses the whole fixture: the helpers throw, the catch below gives nullopt, and
// the tables built so far are dropped. Callers thus get either all the classes or none.
std::optional<std::vector<WmiNamespaceTable>> ParseWmiFixture(const json& j, std::string* error)
{
    try {
        if (!j.is_object()) {
            throw std::invalid_argument("the fixture is a JSON object");
        }
        std::vector<WmiNamespaceTable> tables;
        for (const auto& [nsName, classes] : ReadJsonObject(j, "namespaces").items()) {
            WmiNamespaceTable ns{nsName, {}};
            for (const auto& [className, rows] : Checked(classes, json::value_t::object, "a namespace").items()) {
                WmiClassTable table{className, {}};
                for (const auto& row : Checked(rows, json::value_t::array, "a class")) {
                    WmiRow instance;
                    for (const auto& [property, value] : Checked(row, json::value_t::object, "a row").items()) {
                        // nlohmann::json keeps the keys of an object sorted, so properties come in
                        // key order, while the instances keep the order of their array.
                        instance.emplace_back(property, ValueFromJson(value));
                    }
                    table.rows.push_back(std::move(instance));
                }
                ns.classes.push_back(std::move(table));
            }
            tables.push_back(std::move(ns));
        }
        return tables;
    } catch (const std::exception& e) {
        if (error) {
            *error = e.what();
        }
        return std::nullopt;
    }
}

bool WmiNamespaceExists(std::string_view ns)
{
    for (std::string_view builtIn : kBuiltInNamespaces) {
        if (SameNamespace(builtIn, ns)) {
            return true;
        }
    }
    {
        std::lock_guard lock(g_mutex);
        if (FindNamespace(g_testClasses, ns)) {
            return true;
        }
    }
    auto fixture = LoadFixture();
    return FindNamespace(fixture, ns) != nullptr;
}

std::optional<std::vector<WmiRow>> WmiClassRows(std::string_view ns, std::string_view className)
{
    {
        std::lock_guard lock(g_mutex);
        if (const auto* table = FindNamespace(g_testClasses, ns)) {
            if (const auto* cls = FindClass(*table, className)) {
                // Copied while the mutex is held, so the caller's rows are unaffected by later
                // stores. A class set with no rows gives an empty vector, not nullopt, and still
                // hides the file's.
                return cls->rows;
            }
        }
    }
    auto fixture = LoadFixture();
    if (const auto* table = FindNamespace(fixture, ns)) {
        if (const auto* cls = FindClass(*table, className)) {
            return cls->rows;
        }
    }
    if (SameNamespace(ns, PowerNamespace)) {
        return MachinePowerPlanRows(className);
    }
    return std::nullopt;
}

void SetWmiClassForTest(std::string_view ns, std::string_view className, std::vector<WmiRow> rows)
{
    StoreWmiClassRows(ns, className, std::move(rows));
}

void StoreWmiClassRows(std::string_view ns, std::string_view className, std::vector<WmiRow> rows)
{
    std::lock_guard lock(g_mutex);
    StoreWmiClassRowsLocked(ns, className, std::move(rows));
}

bool StoreMachineWmiClassRows(std::string_view ns, std::string_view className, std::vector<WmiRow> rows)
{
    {
        std::lock_guard lock(g_mutex);
        // The check and the store share one lock, so the class cannot be cleared between them. A
        // class held in memory is changed there, since its rows would hide a change made in the
        // file.
        if (const auto* table = FindNamespace(g_testClasses, ns); table && FindClass(*table, className)) {
            StoreWmiClassRowsLocked(ns, className, std::move(rows));
            return true;
        }
    }
    const auto file = StateRoot() / "wmi.json";
    const DWORD callersError = GetLastError();
    const auto text = ReadWholeFile(file);
    json document = text ? ParseJsonOrDiscarded<json>(*text) : json(json::value_t::discarded);
    json* classes = nullptr;
    // The parse serves only as a check. The change is made in the JSON document itself, so its
    // other classes and keys are written back with it. Asking for "namespaces" first matters
    // because operator[] would add a missing key.
    if (!document.is_discarded() && ParseWmiFixture(document) && document.contains("namespaces")) {
        for (auto& [name, table] : document["namespaces"].items()) {
            if (SameNamespace(name, ns)) {
                classes = &table;
            }
        }
    }
    json* rowsOfClass = nullptr;
    if (classes != nullptr) {
        for (auto& [name, table] : classes->items()) {
            if (EqualsIgnoreCase(name, className)) {
                rowsOfClass = &table;
            }
        }
    }
    // Reached when the file is absent, unusable or does not give the class, as for the built-in
    // power plans. The rows then live in this process only. StoreWmiClassRows takes g_mutex
    // itself, so it must not be held here.
    if (rowsOfClass == nullptr) {
        SetLastError(callersError);
        StoreWmiClassRows(ns, className, std::move(rows));
        return true;
    }
    *rowsOfClass = json::array();
    for (const auto& row : rows) {
        json object = json::object();
        for (const auto& [property, value] : row) {
            object[property] = ValueToJson(value);
        }
        rowsOfClass->push_back(std::move(object));
    }
    // The result is kept in a variable so that the caller's last error can be put back after the
    // write.
    const bool written = WriteFileAtomic(file, document.dump(2));
    SetLastError(callersError);
    return written;
}

// Also drops rows that StoreWmiClassRows put in memory, so the file's or the built-in ones show
// again.
void ClearWmiClassesForTest()
{
    std::lock_guard lock(g_mutex);
    g_testClasses.clear();
}

} // namespace Platform
