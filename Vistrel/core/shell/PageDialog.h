// A host dialog for every page that the program's page host opens with an id
// of its own, but the start page (the tray's): made on the thread that
// attached the dialogs (the main thread) with its presenter, called there, and
// ended with the page's event stream, presenter and all. The host's threads
// reach that thread with sent messages, so it must keep taking them.
#pragma once

#include "Vistrel/ui/IGui.h"

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/htmlhost/HtmlHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lumira {

class Presenter_NorvikAIO;

class PageDialog : public IGui {
public:
    PageDialog(Platform::HtmlHost* host, std::uint64_t page, std::string name);
    ~PageDialog() override;
    PageDialog(const PageDialog&) = delete;
    PageDialog& operator=(const PageDialog&) = delete;

    HWND GetHwnd() override { return window_; }
    // The function on this page alone; traced when the page lacks it.
    bool CallScript(const std::string& function, const std::vector<std::string>& args) override;
    std::int32_t Zoom(std::int32_t percent) override;

    // Every message of the dialog's window, before the window's own handling;
    // true: the presenter swallowed it.
    bool PreTranslateMessage(const MSG& message);
    // A page call, on the dialog's thread; the answer is JSON.
    std::string OnPageCall(const std::string& method, const std::vector<std::string>& args);
    const std::string& GetName() const { return name_; }
    Presenter_NorvikAIO* GetPresenter() const { return presenter_.get(); }

private:
    Platform::HtmlHost* host_;
    std::uint64_t page_;
    std::string name_;
    HWND window_ = nullptr;
    std::int32_t zoom_ = 100;
    std::unique_ptr<Presenter_NorvikAIO> presenter_;
};

namespace PageDialogs {

// Before the host starts, on the thread that is to own the dialogs.
void Attach(Platform::HtmlHost& host);
// After the host stopped: ends the dialogs still open.
void Detach();
// The open dialogs' page ids, and one of them (null when not open); that thread only.
std::vector<std::uint64_t> Pages();
PageDialog* Find(std::uint64_t page);

} // namespace PageDialogs

} // namespace Lumira
