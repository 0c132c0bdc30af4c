// What the core asks of the preferences plug-in (plug-in id 4); the plug-in
// adds its other preferences.
#pragma once

namespace Lumira {

class IPreference {
public:
    virtual ~IPreference() = default;

    // The "task_tray_menu" preference.
    virtual bool GetTaskTrayMenu() = 0;
};

} // namespace Lumira
