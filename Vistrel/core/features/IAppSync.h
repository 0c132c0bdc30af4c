// The per-application presets plug-in (plug-in 0).
#pragma once

namespace Lumira {

class IAppSync {
public:
    virtual ~IAppSync() = default;

    // While true the tray menu grays its display modes.
    virtual bool IsApplying() = 0;
};

} // namespace Lumira
