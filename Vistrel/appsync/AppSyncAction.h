// The part of the preset action every product shares: the preset names
// translated to the user's texts and back, and the displays plug-in.
#pragma once

#include "Vistrel/core/containers/LockedMap.h"
#include "Vistrel/core/features/IAppSync.h"

#include <string>

namespace Lumira {

class IDisplay;

class AppSyncAction : public IAppSyncAction {
public:
    void Init() override;
    bool ApplyForApp(std::vector<std::int32_t> displays, const AppID& app) override;
    bool GetCurrentPreset(std::int32_t display, std::u16string& preset) override;
    bool ApplyDesktopAction(std::int32_t display) override;
    std::u16string GetDesktopActionText() override;
    bool SetDesktopAction(std::int32_t display, const std::u16string& text) override;
    void Reset() override;
    void ToDisplayText(std::u16string& text) override;
    void ToPresetName(std::u16string& text) override;

    virtual void LoadPresetNames();

protected:
    AppSyncAction();

    // Preset name -> the text shown to the user.
    LockedMap<std::u16string, std::u16string> presetTexts_;
    IDisplay* displays_ = nullptr;
};

} // namespace Lumira
