// The About dialog: Vistrel's page host. It shows "index_splash.html" of the
// page folder through the local web host, zooms it for the monitor once it has
// loaded (which shows the window) and hooks its page window, hands every window
// message to its presenter first, forwards the page's calls to the presenter
// on the main thread and ends itself 4.5 s after it opened.
#pragma once

#include "Vistrel/ui/IGui.h"

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/htmlhost/HtmlHost.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lumira {

class Presenter_NorvikAIO;

class About : public IGui {
public:
    static constexpr UINT_PTR CloseTimer = 0xFACE;
    static constexpr UINT CloseAfterMs = 4500;
    static constexpr std::size_t PanelTextLimit = 100;
    static constexpr const char* StartPage = "index_splash.html";
    static constexpr std::int32_t DialogWidth = 500;
    static constexpr std::int32_t DialogHeight = 350;

    // `host` null: the dialog runs a host of its own.
    explicit About(Platform::HtmlHost* host = nullptr);
    ~About() override;
    About(const About&) = delete;
    About& operator=(const About&) = delete;

    // The modal run: 1 when the close timer ended it, 2 when it was closed.
    LONG_PTR DoModal(HWND owner);

    HWND GetHwnd() override { return window_; }
    bool CallScript(const std::string& function, const std::vector<std::string>& args) override;
    std::int32_t Zoom(std::int32_t percent) override;

    // A page call, on the dialog's thread; the answer is JSON.
    std::string OnPageCall(const std::string& method, const std::vector<std::string>& args);
    // From any thread: handed to the dialog's thread; "null" when none runs.
    static std::string ForwardPageCall(const std::string& method, const std::vector<std::string>& args);

    bool IsShown() const { return shown_.load(); }
    const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields_; }
    Platform::HtmlHost* Host() const { return host_; }
    // Called on the dialog's thread once the page is being shown (tests).
    static void SetOnOpenedForTest(std::function<void(About&)> opened);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void InitDialog();
    void SetField(const std::string& id, const std::string& text);
    // Through the presenter's zoom helper when it has one (scaled for DPI).
    void Resize(std::int32_t width, std::int32_t height);
    bool PreTranslateMessage(MSG& message);
    void End(LONG_PTR result);

    Platform::HtmlHost* host_;
    std::unique_ptr<Platform::HtmlHost> ownHost_;
    HWND window_ = nullptr;
    std::unique_ptr<Presenter_NorvikAIO> presenter_;
    std::vector<std::pair<std::string, std::string>> fields_;
    std::atomic<bool> shown_{false};
    bool ended_ = false;
    LONG_PTR result_ = 0;
    std::int32_t zoom_ = 100;
};

// Command 3250: runs the dialog modally on the owner's thread.
void ShowAboutDialog(HWND owner);
// The program's page host, which the dialog uses in place of its own.
void SetProgramPageHost(Platform::HtmlHost* host);

// " (Panel ID: <id>)" in at most 99 bytes; a longer id is cut.
std::string PanelTypeText(std::string_view panelId);
// "%d.%02d" of the firmware level's two bytes; "n/a" for 0.
std::string FirmwareText(std::uint16_t level);

} // namespace Lumira
