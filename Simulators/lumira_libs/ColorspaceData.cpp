/*
 * Answers display queries from a constant colour table and keeps a text log of the calls to
 * InitMultiDisplayMap and ReadDisplayString. Both append to g_record under g_mutex, while the four
 * short stubs return 0 and log nothing. ColorspaceDataRecord copies the log under the same mutex
 * and hands out the copy, so later logging leaves the returned text alone until the record is
 * asked for again.
 */
#include "Simulators/lumira_libs/ColorspaceData.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
std::string g_record;

struct GamutValue {
    const char* key;
    const char* value;
};
constexpr GamutValue kNativeGamut[] = {{"Rx", "0.6800"}, {"Ry", "0.3200"}, {"Gx", "0.2650"}, {"Gy", "0.6900"},
                                       {"Bx", "0.1500"}, {"By", "0.0600"}, {"Wx", "0.3127"}, {"Wy", "0.3290"}};

std::string Text(const char* text) { return text ? std::string(text, strnlen(text, 64)) : std::string("(null)"); }

} // namespace

extern "C" {

int InitMultiDisplayMap(int displayCount)
{
    std::lock_guard lock(g_mutex);
    g_record += "InitMultiDisplayMap " + std::to_string(displayCount) + "\n";
    return 0;
}

int ReadDisplayString(const char* section, const char* key, char* value, int valueSize, int display)
{
    {
        // Logged before the arguments are checked, so refused and unknown queries show up too.
        std::lock_guard lock(g_mutex);
        g_record += "ReadDisplayString " + Text(section) + " " + Text(key) + " " + std::to_string(display) + "\n";
    }
    if (!section || !key || !value || valueSize <= 0 || std::strcmp(section, "NativeGamut") != 0) {
        return 0;
    }
    for (const auto& entry : kNativeGamut) {
        if (std::strcmp(key, entry.key) == 0) {
            // With valueSize 4, "0.6800" is stored as "0.6" and a NUL, and the result is still 1.
            std::strncpy(value, entry.value, static_cast<std::size_t>(valueSize) - 1);
            value[valueSize - 1] = '\0';
            return 1;
        }
    }
    return 0;
}

int setupDisplayColorspaceTableNameIndex() { return 0; }
int getDisplayNativeGamutValue() { return 0; }
int ReadDisplayKeys() { return 0; }
int ReadDisplayGammaRampTable() { return 0; }

const char* ColorspaceDataRecord()
{
    std::lock_guard lock(g_mutex);
    // No thread-local storage: a loaded library's TLS left behind at exit trips the leak checker.
    static std::string copy;
    copy = g_record;
    return copy.c_str();
}

}
