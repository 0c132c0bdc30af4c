/*
 * Serves a display's native primaries through a library that one process-wide holder loads and
 * shares. Constructing a source loads the library if the holder has none yet; GetNativeGamut then
 * asks it for eight texts and converts them to numbers. The holder's lock covers loading, lookups
 * and the calls into the library, so its function pointers cannot be cleared while one is in use.
 * The loader thread adds no names or records.
 */
#include "Vistrel/display/colorspace/ColorSpaceDataDll.h"

#include "Platform/core/ProcessReset.h"
#include "Vistrel/display/DisplaySystem.h"
#include "Vistrel/display/TraceLog.h"
#include "Vistrel/display/colorspace/FindFileInFolderTree.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kNativeKeys[8] = {"Rx", "Ry", "Gx", "Gy", "Bx", "By", "Wx", "Wy"};
// Kept as text because they travel through the same in/out buffer as the library's answers.
constexpr const char* kNativeDefaults[8] = {"0.6645", "0.3196", "0.2274", "0.6690", "0.1426", "0.0706", "0.3202", "0.3313"};
constexpr const char* kOtherEntryPoints[4] = {"setupDisplayColorspaceTableNameIndex", "getDisplayNativeGamutValue",
                                              "ReadDisplayKeys", "ReadDisplayGammaRampTable"};

int NoColorReadyDisplays() { return 0; }
std::atomic<int (*)()> g_colorReadyCounter{NoColorReadyDisplays};

} // namespace

CSingleDllObject& CSingleDllObject::Instance()
{
    static CSingleDllObject holder;
    // The static initialiser registers the reset once, however often Instance is called, and only
    // after the holder exists.
    static const bool registered = (Platform::RegisterProcessReset([] {
        holder.Reset();
        g_colorReadyCounter = NoColorReadyDisplays;
    }), true);
    (void)registered;
    return holder;
}

void CSingleDllObject::SetColorReadyCounter(int (*counter)())
{
    g_colorReadyCounter = counter ? counter : NoColorReadyDisplays;
}

void CSingleDllObject::Reset()
{
    CObjectLock lock(*this);
    // The entry points lie inside the module, so they are cleared under the same lock that frees
    // it.
    if (module_) {
        Platform::FreeLibrary(module_);
    }
    module_ = nullptr;
    initMultiDisplayMap_ = nullptr;
    readDisplayString_ = nullptr;
    for (auto& p : others_) {
        p = nullptr;
    }
}

bool CSingleDllObject::accessColorspaceLibrary()
{
    CObjectLock lock(*this);
    TraceMain(5, "accessColorspaceLibrary(), Starting...");
    if (!module_) {
        // By its full path in the program folder, never through a search path.
        module_ = Platform::LoadLibrary(ColorSpaceProgramFolder() + "ColorspaceData.dll", Platform::LoadScope::ProgramFolder);
        if (!module_) {
            return false;
        }
    }
    TraceMain(5, "accessColorspaceLibrary(), LIB loaded successfully.");
    initMultiDisplayMap_ = reinterpret_cast<InitMultiDisplayMapProc>(Platform::GetProcAddress(module_, "InitMultiDisplayMap"));
    readDisplayString_ = reinterpret_cast<ReadDisplayStringProc>(Platform::GetProcAddress(module_, "ReadDisplayString"));
    bool all = initMultiDisplayMap_ && readDisplayString_;
    for (int i = 0; i < 4; ++i) {
        others_[i] = Platform::GetProcAddress(module_, kOtherEntryPoints[i]);
        all = all && others_[i];
    }
    // The module stays loaded here, so HasModule is true and later sources do not try again.
    // ReadDisplayString still works if its own entry point was found.
    if (!all) {
        return false;
    }
    TraceMain(5, "accessColorspaceLibrary(), all method calls resolved.");
    int count = 0;
    CLumiraDisplaySystem* system = GetDisplaySystem();
    if (!system || !system->GetDisplayCount(&count)) {
        count = 0;
    }
    // With no display counted the library is not initialised at all. Two displays of which one is
    // colour-ready pass 2 + 1 = 3.
    if (count > 0) {
        initMultiDisplayMap_(count + g_colorReadyCounter.load()());
    }
    return true;
}

bool CSingleDllObject::HasModule()
{
    CObjectLock lock(*this);
    return module_ != nullptr;
}

bool CSingleDllObject::ReadDisplayString(const char* section, const char* key, std::string& value, int display)
{
    CObjectLock lock(*this);
    // The value is left alone on this path, so the caller keeps the default it put in.
    if (!readDisplayString_) {
        return false;
    }
    std::vector<char> buffer(kDisplayStringSize, '\0');
    // At most 255 bytes are copied into the zeroed buffer, which leaves the default
    // NUL-terminated; a longer one is cut.
    std::memcpy(buffer.data(), value.data(), std::min<std::size_t>(value.size(), kDisplayStringSize - 1));
    readDisplayString_(section, key, buffer.data(), kDisplayStringSize, display);
    // The library's text is taken no further than the buffer it was given.
    value.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    return true;
}

CColorSpaceDataDll::CColorSpaceDataDll(const ColorSpaceDisplay& display)
    : CColorDataObject(display.displayNumber, "", ""), library_(&CSingleDllObject::Instance())
{
    // The lock is released between these two calls, so accessColorspaceLibrary looks at the module
    // again before loading it.
    if (!library_->HasModule()) {
        library_->accessColorspaceLibrary();
    }
}

bool CColorSpaceDataDll::GetNativeGamut(NativeGamut& out)
{
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::string value = kNativeDefaults[i];
        library_->ReadDisplayString("NativeGamut", kNativeKeys[i], value, displayNumber_);
        // Text that does not start with a number becomes 0, not the default.
        out[i] = std::strtof(value.c_str(), nullptr);
    }
    return true;
}

// No lists are filled, so the name and record getters keep returning false for this source, while
// valid_ stays true.
DWORD CColorSpaceDataDll::DataLoadThread()
{
    setupDisplayPNPcodes();
    TraceMain(0, "accessColorspaceLibrary(), method calls NOT resolved.");
    SetLoadedEvent();
    return 0;
}
