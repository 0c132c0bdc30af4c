// CColorDataObject: a source of a display's colour-space data. Its loader
// runs once on a thread of its own and fills names, records and panel id;
// the owner reads them only after the loaded event, which the loader sets on
// every path, also when loading throws or the thread cannot be started.
#pragma once

#include "Platform/async/Event.h"
#include "Platform/core/WinTypes.h"
#include "Vistrel/display/colorspace/ColorSpaceEntry.h"

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// What a source needs of its display.
struct ColorSpaceDisplay {
    int displayNumber = 0;
    std::string pnpId; // three letters and four hexadecimal digits
};

// Red x, red y, green x, green y, blue x, blue y, white x, white y.
using NativeGamut = std::array<float, 8>;

class CColorDataObject {
public:
    virtual ~CColorDataObject() = default;
    CColorDataObject(const CColorDataObject&) = delete;
    CColorDataObject& operator=(const CColorDataObject&) = delete;

    // Runs DataLoadThread on `loader`, which the caller joins before it frees
    // this object; `loaded` is set once loading ended. False, with `loaded`
    // set, when the thread could not be made or the source was loaded before.
    bool StartLoad(std::thread& loader, std::shared_ptr<Platform::Event> loaded);

    virtual bool GetNativeGamut(NativeGamut& out) = 0;
    bool GetGamutNames(std::vector<std::string>& out) const;
    bool GetGammaRampNames(std::vector<std::string>& out) const;
    bool GetColorProfileNames(std::vector<std::string>& out) const;
    // Both false, out untouched, while no gamma ramp was loaded.
    bool GetColorProfiles(ColorSpaceRecords& out) const;
    bool GetGammaRamps(ColorSpaceRecords& out) const;
    virtual bool IsBound() = 0;
    bool IsValid() const { return valid_; }
    bool GetPanelId(std::string& out) const;
    virtual DWORD DataLoadThread() = 0;
    DWORD setupDisplayPNPcodes();

    const std::string& FileName() const { return fileName_; }
    int DisplayNumber() const { return displayNumber_; }
    const std::vector<ColorSpaceEntry>& GamutRecords() const { return gamutRecords_; }

protected:
    CColorDataObject(int displayNumber, std::string pnpId, std::string fileName);

    // The loader's event; later calls do nothing, so it is set exactly once.
    void SetLoadedEvent();

    std::string displayPnpId_;
    std::string panelId_;
    std::string fileName_;
    bool nameFromNumber_ = false;
    int displayNumber_ = 0;
    bool valid_ = true;
    std::vector<std::string> gamutNames_;
    std::vector<std::string> gammaRampNames_;
    std::vector<std::string> colorProfileNames_;
    ColorSpaceRecords gammaRampRecords_;
    ColorSpaceRecords colorProfileRecords_;
    std::vector<ColorSpaceEntry> gamutRecords_;
    bool matchedByPnpId_ = false;

private:
    std::shared_ptr<Platform::Event> loadedEvent_;
    bool loadStarted_ = false;
    bool signalled_ = false;
};
