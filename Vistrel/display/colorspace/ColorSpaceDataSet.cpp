/*
 * Chooses a display's colour source and runs its load. The constructor refills the name list,
 * probes the program tree for a source and creates the event. StartLoad then passes the thread and
 * the event to the source, and WaitForLoad blocks on that same event. GetProfileValues is a plain
 * lookup in gammaRampRecords and takes no lock.
 */
#include "Vistrel/display/colorspace/ColorSpaceDataSet.h"

#include "Vistrel/display/colorspace/ColorSpaceDataBin.h"
#include "Vistrel/display/colorspace/ColorSpaceDataDll.h"
#include "Vistrel/display/colorspace/ColorSpaceDataIni.h"
#include "Vistrel/display/colorspace/ColorSpaceTables.h"
#include "Vistrel/display/colorspace/FindFileInFolderTree.h"
#include "Vistrel/display/colorspace/NoColorSpaceData.h"

namespace {

// The name is taken by value because the search lower-cases its argument in place.
bool FoundInProgramTree(std::string name)
{
    bool found = false;
    std::string folder;
    return FindFileInFolderTree(found, name, ColorSpaceProgramFolder(), folder);
}

} // namespace

std::unique_ptr<CColorDataObject> CreateColorSpaceData(const ColorSpaceDisplay& display)
{
    // One hit on any unclaimed name settles the kind of source. Nothing is claimed here, so the
    // list is unchanged when the source is built.
    for (const auto& name : UnclaimedGmIniNames()) {
        if (FoundInProgramTree(name)) {
            return std::make_unique<CColorSpaceDataIni>(display);
        }
    }
    if (FoundInProgramTree("ct.dat")) {
        return std::make_unique<CColorSpaceDataBinQVZ2>(display);
    }
    if (FoundInProgramTree("colorspacedata.dll")) {
        return std::make_unique<CColorSpaceDataDll>(display);
    }
    return std::make_unique<CNOColorSpaceData>(display);
}

ColorSpaceDataSet::ColorSpaceDataSet(const ColorSpaceDisplay& display)
{
    // Must come before CreateColorSpaceData, which walks this list: with an empty list no gm file
    // would be looked for.
    BuildGmIniNameList();
    displayNumber = display.displayNumber;
    source = CreateColorSpaceData(display);
    loadedEventName = "CSEvent" + std::to_string(displayNumber);
    loadedEvent = std::make_shared<Platform::Event>(false, false);
}

ColorSpaceDataSet::~ColorSpaceDataSet()
{
    if (loaderThread.joinable()) {
        loaderThread.join();
    }
    source.reset();
    gammaRampRecords.clear();
    colorProfileRecords.clear();
}

bool ColorSpaceDataSet::StartLoad() { return source->StartLoad(loaderThread, loadedEvent); }

void ColorSpaceDataSet::WaitForLoad()
{
    // Without a loader nobody would set the event, and the infinite wait below would not end.
    if (!loaderThread.joinable()) {
        return;
    }
    loadedEvent->Wait(INFINITE);
}

bool ColorSpaceDataSet::GetProfileValues(const std::string& name, ColorProfileValues& out) const
{
    if (gammaRampRecords.empty()) {
        return false;
    }
    // "ColorProfileData_A_sRGB" gives the key "sRGB"; a name that ends in "_" gives an empty key.
    const auto underscore = name.rfind('_');
    const std::string key = underscore == std::string::npos ? name : name.substr(underscore + 1);
    const auto record = gammaRampRecords.find(key);
    if (record == gammaRampRecords.end()) {
        return false;
    }
    out = record->second.colorProfileValues;
    return true;
}
