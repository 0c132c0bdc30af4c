/*
 * Hands out device contexts for the machine's display sources and keeps the gamma ramps set
 * through them in one JSON file under the state root. A context is a number mapped in process
 * memory to the machine's own spelling of the source name, and that name is the key in the file;
 * ramps are therefore shared between processes while contexts are not. A mutex guards the contexts
 * and test knobs, and a file lock covers each reading or rewriting of the file. The mutex is let
 * go before the file lock is taken. A source without a usable entry reads as identity.
 */
#include "Platform/display/GammaRamps.h"

#include "Platform/gdiplus/GdiSurfaces.h"

#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/StateRoot.h"
#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/machine/CurrentMachine.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <set>

namespace Platform {

namespace {

struct GammaState {
    std::mutex mutex;
    std::map<std::uintptr_t, std::string> contexts; // handle -> source name
    // Starts above zero so that no context equals null. Neither reset winds it back, so a context
    // from before a reset stays unknown instead of naming a newer one.
    std::uintptr_t nextContext = 0x6D00;
    std::set<std::string> absent;   // lower-cased names
    std::set<std::string> refused;
};

// The first call also registers the reset handler, once. The handler locks the same mutex, so a
// process reset must not be started while holding it.
GammaState& State()
{
    static GammaState state;
    static const bool registered = (RegisterProcessReset([] {
        std::lock_guard lock(state.mutex);
        state.contexts.clear();
        state.absent.clear();
        state.refused.clear();
    }), true);
    (void)registered;
    return state;
}

std::filesystem::path GammaFile() { return StateRoot() / "display" / "gamma.json"; }

// The machine's own spelling of a source, or empty.
std::string FindSource(std::string_view deviceName)
{
    const auto machine = CurrentMachine();
    for (const auto& adapter : machine->adapters) {
        for (const auto& output : adapter.outputs) {
            // Returning the machine's spelling gives callers one key per source: names that differ
            // only in case reach the same entry in the file and the same knob.
            if (EqualsIgnoreCase(output.deviceName, deviceName)) {
                return output.deviceName;
            }
            if (EqualsIgnoreCase(deviceName, "DISPLAY") && output.primary) {
                return output.deviceName;
            }
        }
    }
    return {};
}

// Holds the file's lock while the ramps of every process are read and written.
class GammaFileLock {
public:
    // Locks a file beside the ramps, so gamma.json itself can be replaced while the lock is held.
    // Each object opens the file anew and flock belongs to that opening, so threads of one process
    // exclude each other too. For the same reason a second lock taken by a thread that already
    // holds one would wait forever.
    GammaFileLock()
    {
        // A missing folder fails the lock's open and then the ramps' own read and write.
        static_cast<void>(CreateDirectoryChain(GammaFile().parent_path()));
        const std::string lockPath = GammaFile().string() + ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_EX);
        }
    }
    ~GammaFileLock()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    GammaFileLock(const GammaFileLock&) = delete;
    GammaFileLock& operator=(const GammaFileLock&) = delete;

private:
    int fd_ = -1;
};

// Missing, unparsable or non-object content gives an empty object, so callers can look up keys
// without checking the type.
nlohmann::json ReadFile()
{
    if (auto text = ReadWholeFile(GammaFile())) {
        auto json = ParseJsonOrDiscarded(*text);
        if (json.is_object()) {
            return json;
        }
    }
    return nlohmann::json::object();
}

// All or nothing: exactly three channels of 256 levels, each readable as a WORD. One bad level
// discards the whole ramp, and LastGammaRamp then answers identity.
std::optional<GammaRamp> RampFromJson(const nlohmann::json& entry)
{
    const auto* ramp = JsonMember(entry, "ramp");
    if (!ramp || !ramp->is_array() || ramp->size() != 3) {
        return std::nullopt;
    }
    GammaRamp out{};
    for (std::size_t c = 0; c < 3; ++c) {
        const auto& channel = (*ramp)[c];
        if (!channel.is_array() || channel.size() != 256) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < 256; ++i) {
            const auto level = JsonAs<WORD>(channel[i]);
            if (!level) {
                return std::nullopt;
            }
            out[c][i] = *level;
        }
    }
    return out;
}

} // namespace

GammaRamp IdentityGammaRamp()
{
    GammaRamp ramp{};
    for (auto& channel : ramp) {
        for (std::size_t i = 0; i < channel.size(); ++i) {
            // Spreads 0..255 over the full WORD range: 0 gives 0, 128 gives 32896 and 255 gives
            // exactly 65535, so the cast loses nothing.
            channel[i] = static_cast<WORD>(i * 257);
        }
    }
    return ramp;
}

HDC CreateDC(std::string_view /*driver*/, std::string_view deviceName)
{
    const std::string source = FindSource(deviceName);
    if (source.empty()) {
        return nullptr;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // The absent knob matters only here; contexts made before it was set keep working.
    if (state.absent.count(ToLowerAscii(source)) != 0) {
        return nullptr;
    }
    const std::uintptr_t handle = state.nextContext++;
    state.contexts[handle] = source;
    return reinterpret_cast<HDC>(handle);
}

BOOL DeleteDC(HDC dc)
{
    // Memory contexts share the HDC type but are kept elsewhere, so they get the first try.
    if (DeleteMemoryDC(dc)) {
        return TRUE;
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.contexts.erase(reinterpret_cast<std::uintptr_t>(dc)) != 0 ? TRUE : FALSE;
}

std::string DeviceNameOfDC(HDC dc)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.contexts.find(reinterpret_cast<std::uintptr_t>(dc));
    return found == state.contexts.end() ? std::string() : found->second;
}

BOOL SetDeviceGammaRamp(HDC dc, const GammaRamp& ramp)
{
    // DeviceNameOfDC locks the state mutex itself, and that mutex is not recursive, so this call
    // has to come before the locked block below.
    const std::string source = DeviceNameOfDC(dc);
    if (source.empty()) {
        return FALSE;
    }
    {
        // The lock ends with this block, so waiting for another process's file lock does not hold
        // up other context calls.
        auto& state = State();
        std::lock_guard lock(state.mutex);
        if (state.refused.count(ToLowerAscii(source)) != 0) {
            return FALSE;
        }
    }
    GammaFileLock fileLock;
    // Read after taking the file lock and written back whole, so entries of other sources and sets
    // by other processes are kept.
    nlohmann::json file = ReadFile();
    nlohmann::json& entry = file[source];
    nlohmann::json channels = nlohmann::json::array();
    for (const auto& channel : ramp) {
        channels.push_back(nlohmann::json(std::vector<WORD>(channel.begin(), channel.end())));
    }
    // The count must be read before the next line replaces the entry. A first set stores 1; an
    // entry with count 4 becomes 5.
    const std::uint64_t count = JsonMemberAs<std::uint64_t>(entry, "count").value_or(0);
    entry = {{"ramp", channels}, {"count", count + 1}};
    return WriteFileAtomic(GammaFile(), file.dump()) ? TRUE : FALSE;
}

// Leaves `ramp` untouched on FALSE, which is also the answer when the machine no longer has the
// context's source.
BOOL GetDeviceGammaRamp(HDC dc, GammaRamp& ramp)
{
    const std::string source = DeviceNameOfDC(dc);
    if (source.empty()) {
        return FALSE;
    }
    if (auto last = LastGammaRamp(source)) {
        ramp = *last;
        return TRUE;
    }
    return FALSE;
}

std::optional<GammaRamp> LastGammaRamp(std::string_view deviceName)
{
    const std::string source = FindSource(deviceName);
    if (source.empty()) {
        return std::nullopt;
    }
    GammaFileLock fileLock;
    const nlohmann::json file = ReadFile();
    const auto entry = file.find(source);
    if (entry != file.end() && entry->is_object()) {
        if (auto ramp = RampFromJson(*entry)) {
            return ramp;
        }
    }
    return IdentityGammaRamp();
}

// Reads the counter that SetDeviceGammaRamp raises, so refused sets are not included.
std::uint32_t GammaRampSetCount(std::string_view deviceName)
{
    const std::string source = FindSource(deviceName);
    GammaFileLock fileLock;
    const nlohmann::json file = ReadFile();
    const auto* entry = JsonMember(file, source);
    return entry ? JsonMemberAs<std::uint32_t>(*entry, "count").value_or(0) : 0;
}

// The name is only lower-cased, not resolved, so "DISPLAY" does not stand for the primary source
// here; give the source's own name.
void SetGammaDeviceAbsentForTest(std::string_view deviceName, bool absent)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (absent) {
        state.absent.insert(ToLowerAscii(deviceName));
    } else {
        state.absent.erase(ToLowerAscii(deviceName));
    }
}

// Checked on every set, so it also affects contexts that already exist. Reading the ramp goes on
// working.
void SetGammaRefusedForTest(std::string_view deviceName, bool refused)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (refused) {
        state.refused.insert(ToLowerAscii(deviceName));
    } else {
        state.refused.erase(ToLowerAscii(deviceName));
    }
}

void ResetGammaForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.contexts.clear();
    state.absent.clear();
    state.refused.clear();
}

} // namespace Platform
