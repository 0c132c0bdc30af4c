// The snap toolbar: a small layered, topmost popup at the top-right corner of
// the screen whose grid is being customised. Five image buttons (remove the
// selected line, undo, save, exit without saving, erase all) with hover and
// pressed looks and tooltips; a click posts its command to the grid window of
// the toolbar's screen, where the grid editor carries it out.
//
// One toolbar per process (CreateToolbar replaces it; the fixture's reset
// drops it). Its window lives on the partition window thread (Create runs
// there); the message thread places and redraws it while customising starts,
// so every field is guarded by one lock, never held while the customisation
// interface lays the toolbar out or while a message is sent to a window.
#pragma once

#include "Vistrel/partition/windows/IDPSCToolBar.h"

#include "Platform/core/WinTypes.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/gdiplus/GdiplusImages.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Lumira {

class IDesktopPartition;
class IDPCustimization;
class IStorage;
class ToolTipControl;

class DPSCToolBar : public IDPSCToolBar {
public:
    static constexpr const char* ClassName = "DP_SC_ToolBar_Class";
    static constexpr const char* WindowTitle = "DP_SC_ToolBar_Window";

    enum Button : std::uint32_t { Remove = 1, Undo = 2, Save = 3, Exit = 4, EraseAll = 5 };
    static constexpr std::uint32_t ButtonCount = 5;
    enum State : std::int32_t { Hidden = 0, Shown = 5 };

    // The grid editor's commands the buttons post.
    static constexpr WPARAM UndoCommand = 100;
    static constexpr WPARAM ExitCommand = 101;
    static constexpr WPARAM SaveCommand = 102;
    static constexpr WPARAM RemoveLineCommand = 105;
    static constexpr WPARAM EraseAllCommand = 106;

    // The toolbar sits this far from its work area's right and top edges.
    static constexpr LONG RightGap = 10;
    static constexpr LONG TopGap = 13;
    // The height the window is made with, before it is first placed.
    static constexpr int CreateHeight = 60;
    static constexpr std::uint32_t TooltipInfoSize = 56;

    DPSCToolBar(IDesktopPartition* partition, IStorage* storage);
    ~DPSCToolBar() override;
    DPSCToolBar(const DPSCToolBar&) = delete;
    DPSCToolBar& operator=(const DPSCToolBar&) = delete;

    // A new process-wide toolbar, replacing (and closing the window of) the old one.
    static std::shared_ptr<DPSCToolBar> CreateToolbar(IDesktopPartition* partition, IStorage* storage);
    static std::shared_ptr<DPSCToolBar> Get();

    // On the window thread: registers the class, makes the window and its tooltips.
    bool Create();
    HWND Window() const;
    HWND TooltipWindow() const;

    // The buttons from the customisation interface, else the built-in ones,
    // and the toolbar's size from the process-wide metrics.
    void ResetButtons();
    void SetButtonRect(std::uint32_t button, const RECT& rect) override;
    void SetTooltips(bool replace) override;

    // At its screen's work area's top-right corner, topmost and shown.
    void Place();
    // The composed picture given to the layered window.
    void Redraw();
    // The customising start: window made if missing, buttons reset, shown, placed, drawn.
    void Show();
    // The editor's end: hidden.
    void Hide();
    // Moves to another screen (placed and drawn again when shown).
    void FollowScreen(std::uint32_t screen);
    void FreeImages();
    [[nodiscard]] bool HasHiDpiArt() const;
    // Clears the hover look; whether a button was hot.
    bool ClearHot();

    static LRESULT ToolbarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // A release at a screen point: the button under it posts its command.
    void OnToolbarButtonUp(POINT point);
    void OnToolbarButtonDown(POINT point);
    void OnToolbarMouseMove(POINT point);

    std::uint32_t Screen() const;
    HWND Target() const;
    POINT Position() const;
    SIZE Size() const;
    std::int32_t GetState() const;
    std::uint32_t Hot() const;
    bool Pressed() const;
    std::uint32_t Dpi() const;
    std::map<std::uint32_t, RECT> Buttons() const;
    // The names of the cached images, for tests.
    std::map<std::string, bool> CachedImages() const;

private:
    struct ImageNames {
        std::string normal;
        std::string hover;
        std::string pressed;
        std::string disabled;
    };

    IDPCustimization* Customisation() const;
    std::uint32_t ScreenFlags(std::uint32_t screen) const;
    // The button under a toolbar-relative point (ascending id, edges inclusive); 0 for none.
    std::uint32_t ButtonAtLocked(POINT relative) const;
    std::string BackgroundNameLocked() const;
    ImageNames ButtonImageNamesLocked(std::uint32_t button) const;
    Platform::Gdiplus::GpBitmap* LoadToolbarImageLocked(const std::string& name);
    Platform::Gdiplus::GpBitmap* ComposeLocked(std::uint32_t flags);
    void FreeImagesLocked();
    void TakeMetricsLocked();
    // Lays the buttons out again (customisation or built-in) and takes the size.
    void LayOut();

    IDesktopPartition* partition_;
    IStorage* storage_;

    mutable std::mutex mutex_;
    HWND window_ = nullptr;
    std::unique_ptr<ToolTipControl> tooltip_;
    std::uint32_t screen_ = 0;
    HWND target_ = nullptr;
    LONG x_ = 0;
    LONG y_ = 0;
    LONG width_ = 0;
    LONG height_ = 0;
    std::int32_t state_ = Hidden;
    bool pressed_ = false;
    std::atomic<std::uint32_t> hot_{0};
    std::uint32_t dpi_ = 96;
    std::map<std::string, Platform::Gdiplus::GpBitmap*> images_;
    std::map<std::uint32_t, RECT> buttons_;
};

} // namespace Lumira
