// CColorSpaceDataDll: the source backed by Lumira's colour-space data library
// "ColorspaceData.dll" of the program folder, which serves only the native
// primaries. CSingleDllObject holds the library for the whole process; every
// call into it and every look at its module handle holds the holder's lock.
#pragma once

#include "Platform/modules/ModuleLoader.h"
#include "Vistrel/display/WaitableObject.h"
#include "Vistrel/display/colorspace/ColorDataObject.h"

// The in/out value of ReadDisplayString: the default on entry, the value on
// return, NUL-terminated within this many bytes.
inline constexpr int kDisplayStringSize = 256;

using InitMultiDisplayMapProc = int (*)(int displayCount);
using ReadDisplayStringProc = int (*)(const char* section, const char* key, char* value, int valueSize, int display);

class CSingleDllObject : public CWaitableObject {
public:
    // The process-wide holder, made on first use; a process reset frees its library.
    static CSingleDllObject& Instance();

    // Loads the library and resolves its six entry points; false when it cannot
    // be loaded (the next source tries again) or an entry point is missing (no
    // one tries again). Counts the displays for InitMultiDisplayMap.
    bool accessColorspaceLibrary();
    bool HasModule();
    // ReadDisplayString under the lock; false when it is not resolved.
    bool ReadDisplayString(const char* section, const char* key, std::string& value, int display);

    // How many enumerated displays are colour-ready, added to the display count
    // handed to the library; none until the display objects can tell.
    static void SetColorReadyCounter(int (*counter)());

private:
    void Reset();

    HMODULE module_ = nullptr;
    InitMultiDisplayMapProc initMultiDisplayMap_ = nullptr;
    ReadDisplayStringProc readDisplayString_ = nullptr;
    Platform::FARPROC others_[4] = {};
};

class CColorSpaceDataDll : public CColorDataObject {
public:
    explicit CColorSpaceDataDll(const ColorSpaceDisplay& display);

    // The library's "NativeGamut" values, or the built-in defaults; always true.
    bool GetNativeGamut(NativeGamut& out) override;
    bool IsBound() override { return library_->HasModule(); }
    DWORD DataLoadThread() override;

private:
    CSingleDllObject* library_;
};
