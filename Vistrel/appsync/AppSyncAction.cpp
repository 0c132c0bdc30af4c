/*
 * Gives preset actions a shared base: one table translates names in both directions, applying for
 * an application is reduced to its key, and the remaining operations default to doing nothing.
 */
#include "Vistrel/appsync/AppSyncAction.h"

#include "Vistrel/appsync/AppID.h"
#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/product/App.h"

#include <map>

namespace Lumira {

// Virtual calls do not reach a derived class during construction; the qualified name makes that
// plain.
AppSyncAction::AppSyncAction() { AppSyncAction::Init(); }

void AppSyncAction::Init() { displays_ = PluginAs<IDisplay>(GetProduct(), PluginIds::Displays); }

bool AppSyncAction::ApplyForApp(std::vector<std::int32_t> displays, const AppID& app)
{
    return ApplyForAppKey(std::move(displays), app.GetKey());
}

bool AppSyncAction::GetCurrentPreset(std::int32_t, std::u16string&) { return false; }
bool AppSyncAction::ApplyDesktopAction(std::int32_t) { return false; }
std::u16string AppSyncAction::GetDesktopActionText() { return {}; }
bool AppSyncAction::SetDesktopAction(std::int32_t, const std::u16string&) { return false; }
void AppSyncAction::LoadPresetNames() {}

void AppSyncAction::Reset()
{
    presetTexts_.Clear();
    // Here the call is virtual and reaches an override.
    Init();
}

void AppSyncAction::ToDisplayText(std::u16string& text)
{
    std::u16string shown;
    // An unknown name or an empty translation leaves the text as it is.
    if (presetTexts_.Get(text, shown) && !shown.empty()) {
        text = std::move(shown);
    }
}

void AppSyncAction::ToPresetName(std::u16string& text)
{
    std::map<std::u16string, std::u16string> texts;
    presetTexts_.CopyTo(texts);
    // If two names share a text, the first in the map's key order wins.
    for (const auto& [name, shown] : texts) {
        if (shown == text) {
            text = name;
            return;
        }
    }
}

} // namespace Lumira
