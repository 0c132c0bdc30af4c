/*
 * Keeps a FirmwareState in a JSON file: Attach() loads the file into it, writes the result back
 * and sets an observer that saves after each reported change. The store and its observer share
 * Inner, whose mutex orders the writes. The firmware must outlive the store, whose destructor
 * still calls it to remove the observer.
 */
#include "Simulators/service/FirmwareStore.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/StateRoot.h"
#include "Platform/json/JsonParse.h"
#include "Platform/files/FileSystem.h"

namespace Simulators::Service {

std::filesystem::path FirmwareStore::DefaultPath()
{
    return Platform::StateRoot() / "service" / "firmware.json";
}

FirmwareStore::FirmwareStore(std::filesystem::path path) : inner_(std::make_shared<Inner>())
{
    inner_->path = std::move(path);
}

FirmwareStore::~FirmwareStore()
{
    FirmwareState* firmware = nullptr;
    {
        std::lock_guard lock(inner_->mutex); // waits for a write in progress
        firmware = inner_->firmware;
        inner_->firmware = nullptr;
    }
    if (firmware)
        firmware->SetChangeObserver(nullptr);
}

bool FirmwareStore::Attach(FirmwareState& firmware)
{
    bool restored = false;
    if (auto text = Platform::ReadWholeFile(inner_->path)) {
        const auto saved = Platform::ParseJsonOrDiscarded(*text);
        restored = !saved.is_discarded() && firmware.RestoreSavedState(saved);
        if (!restored)
            Platform::OutputDebugText("firmware store: " + inner_->path.string() +
                                      " holds no firmware state; defaults kept");
    }
    {
        std::lock_guard lock(inner_->mutex);
        inner_->firmware = &firmware;
    }
    inner_->Save();
    // A weak pointer, because Changed() may call a copy of this observer after the store is gone;
    // lock() then fails and nothing is saved.
    std::weak_ptr<Inner> weak = inner_;
    firmware.SetChangeObserver([weak] {
        if (auto inner = weak.lock())
            inner->Save();
    });
    return restored;
}

bool FirmwareStore::Save()
{
    return inner_->Save();
}

bool FirmwareStore::Inner::Save()
{
    // Serialised, and the state taken inside: the last write holds the latest state.
    std::lock_guard lock(mutex);
    // Null before Attach() and again once the destructor has detached the firmware.
    if (!firmware)
        return false;
    if (!Platform::CreateDirectoryChain(path.parent_path()))
        return false;
    return Platform::WriteFileAtomic(path, firmware->SavedState().dump(2));
}

} // namespace Simulators::Service
