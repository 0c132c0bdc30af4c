/*
 * Reads environment variables without regard to case and lets tests change them until the process
 * reset. Before a spelling is changed its value is stored, and RestoreOriginals writes the stored
 * values back and empties the table. One mutex covers the reads, changes and restore made here,
 * because setenv and unsetenv can invalidate what getenv returned.
 */
#include "Platform/core/Environment.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

extern char** environ;

namespace Platform {

namespace {

std::mutex g_environmentMutex;
// What each spelling a test changed held before its first change (nullopt: unset).
std::map<std::string, std::optional<std::string>> g_originals; // guarded by g_environmentMutex

void RememberLocked(const std::string& spelling)
{
    // Only the first value counts: a variable changed from "1" to "2" and then "3" goes back to
    // "1".
    if (!g_originals.contains(spelling)) {
        const char* value = std::getenv(spelling.c_str());
        g_originals.emplace(spelling, value ? std::optional<std::string>(value) : std::nullopt);
    }
}

void RestoreOriginals()
{
    std::lock_guard lock(g_environmentMutex);
    for (const auto& [spelling, value] : g_originals) {
        if (value) {
            setenv(spelling.c_str(), value->c_str(), 1);
        } else {
            unsetenv(spelling.c_str());
        }
    }
    g_originals.clear();
}

bool ValidName(std::string_view name)
{
    // An entry's name ends at its first '=', and a NUL would cut the name short in c_str().
    return !name.empty() && name.find('=') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Names of every variable whose name equals `name` ignoring case.
std::vector<std::string> Spellings(std::string_view name)
{
    // Names are copied out, so a caller may unset them without disturbing a walk over `environ`.
    std::vector<std::string> names;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        const auto eq = text.find('=');
        if (eq != std::string_view::npos && EqualsIgnoreCase(text.substr(0, eq), name)) {
            names.emplace_back(text.substr(0, eq));
        }
    }
    return names;
}

} // namespace

std::optional<std::string> GetEnvironmentVariable(std::string_view name)
{
    if (!ValidName(name)) {
        return std::nullopt;
    }
    std::lock_guard lock(g_environmentMutex);
    const std::string exact(name);
    if (const char* value = std::getenv(exact.c_str())) {
        // Copied while the lock is held, since a later change may invalidate the pointer.
        return std::string(value);
    }
    for (const auto& spelling : Spellings(name)) {
        if (const char* value = std::getenv(spelling.c_str())) {
            return std::string(value);
        }
    }
    return std::nullopt;
}

void SetEnvironmentVariableForTest(std::string_view name, std::optional<std::string> value)
{
    if (!ValidName(name)) {
        return;
    }
    static const bool registered = (RegisterProcessReset(RestoreOriginals), true);
    (void)registered;
    std::lock_guard lock(g_environmentMutex);
    const std::string exact(name);
    RememberLocked(exact);
    // Setting touches the exact spelling only; another spelling keeps its value, and the exact
    // match wins on reading.
    if (value) {
        setenv(exact.c_str(), value->c_str(), 1);
        return;
    }
    // With "Path" and "PATH" both set, removing "path" stores and unsets both, so no spelling is
    // left to match.
    for (const auto& spelling : Spellings(name)) {
        RememberLocked(spelling);
        unsetenv(spelling.c_str());
    }
    unsetenv(exact.c_str());
}

} // namespace Platform
