// A page host for view-model tests: a presenter over a host that keeps every
// page-function call as "function(first argument)". Page functions run as
// jobs on the host window's thread, this test's: Calls() runs those waiting.
#pragma once

#include "Vistrel/core/tests/CoreTestWindows.h"
#include "Vistrel/ui/HtmlPresenter.h"
#include "Vistrel/ui/IGui.h"

#include <string>
#include <vector>

namespace Lumira::Testing {

struct PageRecorder : IGui {
    PageRecorder() : window(MakeTestWindow()) { presenter.Attach(this); }
    ~PageRecorder() override { Platform::DestroyWindow(window); }
    HWND GetHwnd() override { return window; }
    bool CallScript(const std::string& function, const std::vector<std::string>& args) override
    {
        calls.push_back(function + "(" + (args.empty() ? std::string() : args[0]) + ")");
        return true;
    }
    std::int32_t Zoom(std::int32_t percent) override { return percent; }
    std::vector<std::string>& Calls()
    {
        PumpMessages();
        return calls;
    }

    HWND window;
    std::vector<std::string> calls;
    HtmlPresenter presenter;
};

} // namespace Lumira::Testing
