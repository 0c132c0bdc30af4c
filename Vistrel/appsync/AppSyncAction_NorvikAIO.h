// The all-in-one line's preset action: a preset is a display mode (0xDC) of
// the product display, written through the on-screen-display plug-in on the
// product's worker, and announced in a tray balloon.
#pragma once

#include "Vistrel/appsync/AppSyncAction.h"
#include "Vistrel/core/threads/WeakLink.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Lumira {

class AppSyncConfig;
class ILumiraJob;
class IOsd;

class AppSyncAction_NorvikAIO : public AppSyncAction {
public:
    AppSyncAction_NorvikAIO();
    // Waits for an apply job that is running; later ones find the action gone.
    ~AppSyncAction_NorvikAIO() override;

    void Init() override;
    bool ApplyPreset(std::int32_t display, const std::u16string& preset) override;
    bool ApplyForApp(std::vector<std::int32_t> displays, const AppID& app) override;
    bool ApplyForAppKey(std::vector<std::int32_t> displays, const std::u16string& key) override;
    bool GetCurrentPreset(std::int32_t display, std::u16string& preset) override;
    bool GetPresets(std::int32_t display, std::vector<std::u16string>& presets) override;
    bool GetPresetTexts(std::int32_t display, std::vector<std::u16string>& texts) override;
    char16_t* GetPresetName(std::int32_t number, char16_t* buffer, std::size_t units) override;
    bool ApplyDesktopAction(std::int32_t display) override;
    std::u16string GetDesktopActionText() override;
    bool SetDesktopAction(std::int32_t display, const std::u16string& text) override;
    void LoadPresetNames() override;

    virtual std::u16string GetDesktopAction();

    // One profile for all displays, or one per display key.
    static bool LookupPreset(AppSyncConfig& config, const std::u16string& displayKey, const std::u16string& key,
                             std::u16string& preset);
    // The lowest mode value with exactly that name; -1 for none.
    std::int32_t ModeIdOf(const std::u16string& name) const;
    std::u16string ModeNameOf(std::int32_t value) const;
    void BuildModeTable(std::uint32_t display);
    void LoadDesktopAction();
    // On the worker: writes the mode when it differs and announces the change.
    void ApplyPresetJob(std::int32_t display, std::u16string preset);

protected:
    virtual void ShowChangeBalloon(std::u16string text);

private:
    // Queued jobs reach the action only through its link, so none runs on a
    // deleted one; the balloon job an executor runs inline from the apply job
    // holds the link once more.
    template <class Call>
    std::shared_ptr<ILumiraJob> GuardedJob(Call call);

    std::mutex desktopMutex_;
    std::u16string desktopAction_;
    IOsd* osd_ = nullptr;
    LockedMap<std::int32_t, std::u16string> modeTable_;
    WeakLinkOwner<AppSyncAction_NorvikAIO> lifetime_{this};
};

} // namespace Lumira
