/*
 * Runs a source's loader once on its own thread and hands out copies of what it loaded. StartLoad
 * stores the event, starts the thread and makes sure the event gets set, while the getters refuse
 * as long as their data is empty. The getters take no lock, so the owner has to wait for the event
 * before calling them.
 */
#include "Vistrel/display/colorspace/ColorDataObject.h"

#include "Vistrel/display/TraceLog.h"
#include "Vistrel/display/colorspace/ColorSpaceTables.h"

#include <exception>
#include <system_error>
#include <utility>

namespace {

bool CopyNames(const std::vector<std::string>& names, std::vector<std::string>& out)
{
    if (names.empty()) {
        return false;
    }
    out = names;
    return true;
}

} // namespace

CColorDataObject::CColorDataObject(int displayNumber, std::string pnpId, std::string fileName)
    : displayPnpId_(std::move(pnpId)), fileName_(std::move(fileName)), displayNumber_(displayNumber)
{
}

bool CColorDataObject::StartLoad(std::thread& loader, std::shared_ptr<Platform::Event> loaded)
{
    // Assigning to a joinable std::thread would end the process, so such a loader is refused. The
    // event is still set, or its waiter would block forever.
    if (loadStarted_ || loader.joinable() || !loaded) {
        if (loaded) {
            loaded->Set();
        }
        return false;
    }
    // Stays true even if the thread cannot be created, so a source gets one attempt only.
    loadStarted_ = true;
    loadedEvent_ = std::move(loaded);
    try {
        loader = std::thread([this] {
            // An exception leaving a thread function would terminate the process.
            try {
                DataLoadThread();
            } catch (const std::exception& e) {
                TraceMain(0, "[CColorDataObject::DataLoadThread] %s\n", e.what());
            }
            // Does nothing when DataLoadThread has already signalled; it matters when loading
            // threw first.
            SetLoadedEvent();
        });
    } catch (const std::system_error&) {
        SetLoadedEvent();
        return false;
    }
    return true;
}

void CColorDataObject::SetLoadedEvent()
{
    if (!signalled_ && loadedEvent_) {
        signalled_ = true;
        loadedEvent_->Set();
    }
}

bool CColorDataObject::GetGamutNames(std::vector<std::string>& out) const { return CopyNames(gamutNames_, out); }

bool CColorDataObject::GetGammaRampNames(std::vector<std::string>& out) const
{
    return CopyNames(gammaRampNames_, out);
}

bool CColorDataObject::GetColorProfileNames(std::vector<std::string>& out) const
{
    return CopyNames(colorProfileNames_, out);
}

bool CColorDataObject::GetColorProfiles(ColorSpaceRecords& out) const
{
    // The ramps decide here too, so true can come with an empty set of profiles.
    if (gammaRampRecords_.empty()) {
        return false;
    }
    out = colorProfileRecords_;
    return true;
}

bool CColorDataObject::GetGammaRamps(ColorSpaceRecords& out) const
{
    if (gammaRampRecords_.empty()) {
        return false;
    }
    out = gammaRampRecords_;
    return true;
}

bool CColorDataObject::GetPanelId(std::string& out) const
{
    out = panelId_;
    return true;
}

DWORD CColorDataObject::setupDisplayPNPcodes() { return SetupDisplayPnpCodes(); }
