#include "Simulators/lumira_libs/WRTExtension.h"

#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
std::string g_record;

// The narrow form of a UTF-16 text, cut at 260 units; other characters become '?'.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (std::size_t i = 0; text != nullptr && text[i] != 0 && i < 260; ++i) {
        out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    }
    return out;
}

} // namespace

extern "C" {

void InitVoiceCommand(const char16_t* file)
{
    std::lock_guard lock(g_mutex);
    g_record += "InitVoiceCommand " + Narrow(file) + "\n";
}

void EnableStartupTask(bool enable, const char16_t* taskName)
{
    std::lock_guard lock(g_mutex);
    g_record += std::string("EnableStartupTask ") + (enable ? "1 " : "0 ") + Narrow(taskName) + "\n";
}

const char* WRTExtensionRecord()
{
    std::lock_guard lock(g_mutex);
    // No thread-local storage: a loaded library's TLS left behind at exit trips the leak checker.
    static std::string copy;
    copy = g_record;
    return copy.c_str();
}

}
