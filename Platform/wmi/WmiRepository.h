// The WMI classes of the simulated machine: per namespace, per class, a table
// of instances. Seeded from <root>/wmi.json when present, re-read at every
// query; classes set by a test take the place of the file's.
//
// Arrays of bytes are JSON arrays of 0..255.
// wmi.json: {"namespaces": {"root\\CIMV2": {"Win32_BaseBoard": [{"Product": "22D8"}]}}}
// Values are texts, integers (32-bit), booleans or null.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/wmi/WmiValue.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct WmiClassTable {
    std::string name;
    std::vector<WmiRow> rows;
};

struct WmiNamespaceTable {
    std::string name;
    std::vector<WmiClassTable> classes;
};

// nullopt and `error` set for JSON that does not describe WMI classes.
std::optional<std::vector<WmiNamespaceTable>> ParseWmiFixture(const nlohmann::json& json,
                                                              std::string* error = nullptr);

// Namespaces compare ignoring case, with '/' taken as '\'. "root\CIMV2",
// "root\WMI" and "root\CIMV2\power" always exist; others when seeded.
bool WmiNamespaceExists(std::string_view ns);

// The class's instances; nullopt when the namespace has no such class. The
// machine's power plans (MachinePowerPlans.h) come last.
std::optional<std::vector<WmiRow>> WmiClassRows(std::string_view ns, std::string_view className);

// The machine's instances of one class change (a method call does this).
void StoreWmiClassRows(std::string_view ns, std::string_view className, std::vector<WmiRow> rows);
// As StoreWmiClassRows, but a class that wmi.json gives (and no test set)
// changes in the file, so other processes see the change too; false when
// the file could not be written.
bool StoreMachineWmiClassRows(std::string_view ns, std::string_view className, std::vector<WmiRow> rows);

// Test API: sets (or, with rows empty, still declares) one class.
void SetWmiClassForTest(std::string_view ns, std::string_view className, std::vector<WmiRow> rows);
void ClearWmiClassesForTest();

} // namespace Platform
