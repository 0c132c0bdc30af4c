// A page host for view-model tests: a presenter over a host that keeps every
// page-function call as "function(first argument)".
#pragma once

#include "Vistrel/ui/HtmlPresenter.h"
#include "Vistrel/ui/IGui.h"

#include <string>
#include <vector>

namespace Lumira::Testing {

struct PageRecorder : IGui {
    PageRecorder() { presenter.Attach(this); }
    HWND GetHwnd() override { return nullptr; }
    bool CallScript(const std::string& function, const std::vector<std::string>& args) override
    {
        calls.push_back(function + "(" + (args.empty() ? std::string() : args[0]) + ")");
        return true;
    }
    std::int32_t Zoom(std::int32_t percent) override { return percent; }

    std::vector<std::string> calls;
    HtmlPresenter presenter;
};

} // namespace Lumira::Testing
