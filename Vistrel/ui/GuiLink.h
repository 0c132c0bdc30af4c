// The presenter's hold on its host, shared with the page-call jobs it posts:
// the presenter cuts it when it ends, so a job that outlives its page finds
// no host and calls nothing.
#pragma once

#include "Vistrel/ui/IGui.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Lumira {

class GuiLink {
public:
    explicit GuiLink(IGui* gui) : gui_(gui) {}

    // False when cut or when the host has no page to call.
    bool CallScript(const std::string& function, const std::vector<std::string>& args)
    {
        std::lock_guard lock(mutex_);
        return gui_ != nullptr && gui_->CallScript(function, args);
    }
    void Cut()
    {
        std::lock_guard lock(mutex_);
        gui_ = nullptr;
    }

private:
    std::mutex mutex_;
    IGui* gui_;
};

} // namespace Lumira
