// The title-bar menu button: a small button attached to another
// application's window. A left click opens the send-to panel for that window,
// a right click the layout menu. It is a message-only window made when the
// button starts and, once attached, a visible layered popup of the same class
// owned by the window (the window tracker moves and sizes it).
//
// Threads: the windows belong to the partition plug-in's window thread, where
// Start makes the message window. The button and its target are exchanged
// atomically, since the tracker reads them on the partition message thread.
//
// Process-wide: the button started last, which every window of the class
// answers for; held weakly, so a window outliving its button only answers
// with the default procedure. The last layout menu shown stays until the next
// one, for the commands it posts. The test fixture's reset forgets both.
#pragma once

#include "Vistrel/partition/windows/IDPMenuBar.h"

#include "Platform/core/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Lumira {

class IDesktopPartition;

class DPMenuBar : public IDPMenuBar, public std::enable_shared_from_this<DPMenuBar> {
public:
    static constexpr const char* ClassName = "D0ACC647-69BB-4ffc-ACD7-9E41BB66302F";
    static constexpr const char* ButtonTitle = "DP_MenuBar_Window";
    static constexpr const char* IconFile = "deskpart_titlemenu_old.ico";
    // wParam: the window to attach to. Answers 1 when a new button was made.
    static constexpr UINT AttachMessage = 0x8000 + 1000;
    // Targets of this class get the menu above the cursor.
    static constexpr const char* PictureInPictureClass = "lumiragl_pipWndClass";
    static constexpr std::int32_t StartWaitMs = 1000;
    // The button's styles: owned by the target, or free-standing and topmost.
    static constexpr DWORD OwnedExStyle = 0x8080080;
    static constexpr DWORD FreeExStyle = 0x8080088;
    static constexpr DWORD ButtonStyle = 0x84000000;

    explicit DPMenuBar(IDesktopPartition* partition);
    ~DPMenuBar() override;
    DPMenuBar(const DPMenuBar&) = delete;
    DPMenuBar& operator=(const DPMenuBar&) = delete;

    // Becomes the current button and has the window thread make the message
    // window, waiting up to StartWaitMs. Failures are traced; a second start
    // does nothing.
    void Start() override;
    // The visible button; null until first attached.
    HWND Window() const override { return button_.load(); }
    HWND Target() const { return target_.load(); }
    // Null when the icon file could not be read: the button stays blank.
    HICON Icon() const { return icon_.load(); }

    static std::shared_ptr<DPMenuBar> Current();
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // On the window thread.
    void CreateMessageWindow();
    LRESULT Attach(HWND target);
    void Paint(HWND window);
    void ShowLayoutMenu(HWND window);

    IDesktopPartition* partition_;
    std::atomic<HWND> button_{nullptr};
    std::atomic<HWND> target_{nullptr};
    std::atomic<HICON> icon_{nullptr};
    std::atomic<bool> started_{false};
};

} // namespace Lumira
