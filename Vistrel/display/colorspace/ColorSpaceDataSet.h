// ColorSpaceDataSet: the per-display holder of a colour-space source, owned
// by the display's colour maths. The source is chosen when the holder is
// built: a gm colour file, else "ct.dat", else the colour-space library, else
// none. The holder joins its loader before it frees the source, so a loader
// never outlives the data it writes.
#pragma once

#include "Platform/async/Event.h"
#include "Vistrel/display/colorspace/ColorDataObject.h"

#include <memory>
#include <string>
#include <thread>

// The source for a display, searched for in the program folder tree.
std::unique_ptr<CColorDataObject> CreateColorSpaceData(const ColorSpaceDisplay& display);

class ColorSpaceDataSet {
public:
    explicit ColorSpaceDataSet(const ColorSpaceDisplay& display);
    ~ColorSpaceDataSet();
    ColorSpaceDataSet(const ColorSpaceDataSet&) = delete;
    ColorSpaceDataSet& operator=(const ColorSpaceDataSet&) = delete;

    // Starts the source's loader on `loaderThread`.
    bool StartLoad();
    // Returns once the loader has set `loadedEvent`; at once when no loader was started.
    void WaitForLoad();

    // The profile values of the record named by the text after the last "_"
    // of `name` (the whole name without one) in gammaRampRecords.
    bool GetProfileValues(const std::string& name, ColorProfileValues& out) const;

    CColorDataObject& Source() { return *source; }

    ColorSpaceRecords gammaRampRecords;
    ColorSpaceRecords colorProfileRecords;
    std::unique_ptr<CColorDataObject> source;
    int displayNumber = 0;
    std::thread loaderThread;
    // "CSEvent<n>": an auto-reset event of this process, handed to the loader.
    std::string loadedEventName;
    std::shared_ptr<Platform::Event> loadedEvent;
};
