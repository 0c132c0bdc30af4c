// The send-to panel: while a window is dragged in send-to mode, a layered
// popup near the cursor shows every screen's thumbnail, placed as the screens
// are arranged and divided into the cells of the screen's layout. The cell
// under the cursor is highlighted and previewed on the real screen; a drop on
// it snaps the window there through the partition plug-in.
//
// Threads: the window tracker builds it; Create and the WM_APP + 1000 message
// make its windows on the partition plug-in's window thread, which also paints
// them; everything else runs on the partition message thread. The panel lock
// orders layout, drawing and hit testing: each public step takes it once, and
// the private ...Locked steps (drawing inside layout, hit testing inside a
// drag) run with it held. The slot and thumbnail maps each have their own
// lock, taken inside it. The two window handles are atomics, read from both
// threads.
//
// Pictures: SendToPanelDrawing.h; optional feature bits and the built-in look
// without IDPCustimization: SendToPanelOptions.h.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Vistrel/core/containers/LockedMap.h"
#include "Vistrel/partition/dispatch/PartitionMessages.h"
#include "Vistrel/partition/windows/ISendToPanel.h"
#include "Vistrel/partition/windows/SendToPanelDrawing.h"
#include "Vistrel/partition/windows/SendToPanelOptions.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Lumira {

class IDesktopPartition;
class IDisplay;
class IDPCustimization;

struct PanelSlot {
    std::int32_t layoutType = 0;
    RECT rect{};
};

class SendToPanel : public ISendToPanel, public std::enable_shared_from_this<SendToPanel> {
public:
    static constexpr const char* ClassName = "20273661-80A6-4671-8779-09043E2AE923";
    static constexpr const char* PanelTitle = "Lumira_SendTo_Panel_Window";
    static constexpr UINT IdleMessage = 0x8000 + 1001;
    static constexpr std::uint32_t CreateWaitMs = 1000;
    // The cursor must move this far on one axis before the panel follows it.
    static constexpr LONG FollowStep = 5;
    static constexpr LONG FollowReach = 160;
    // Under the fixed-panel bit, beyond this past the panel's size it closes.
    static constexpr LONG FixedPanelReach = 200;

    SendToPanel(IDisplay* displays, IDesktopPartition* partition);
    ~SendToPanel() override;
    SendToPanel(const SendToPanel&) = delete;
    SendToPanel& operator=(const SendToPanel&) = delete;

    // ISendToPanel.
    void Create() override;
    void Rebuild() override;
    void Redraw() override;
    void UpdateScreenSlot(std::uint32_t screen, int layoutType) override;
    void Show(bool show) override;
    void SetDraggedWindow(HWND window) override;
    HWND DraggedWindow() const override;
    void Drop(POINT cursor) override;
    FractionRect ZoneFraction(std::uint32_t screen, const RECT& rect) override;
    void PlaceOverWorkArea(POINT cursor) override;
    void PlaceNearCursor(POINT cursor, int direction) override;
    void FollowCursor(POINT cursor) override;
    void TrackDrag(POINT cursor) override;
    PanelDropState DropState() const override;
    void ResetDropState() override;
    HWND MessageWindow() const override;
    HWND PanelWindow() const override;

    // Panel size and screen slots from the screens' current modes.
    void LayoutScreens();
    // Every screen's thumbnail record anew.
    void BuildThumbnails();
    void RebuildThumbnail(std::uint32_t screen);
    // Whether the panel moved.
    bool FollowCursorMoved(POINT cursor);
    // The packed cell under a point in panel client coordinates; the point
    // becomes thumbnail-local. 0 for none.
    std::uint32_t HitTest(POINT& point);
    bool IsCellSelectable(std::uint32_t packedCell);
    // Moves the window to (x, y) at the panel's size, kept on the cursor's monitor.
    void MoveTo(LONG x, LONG y);

    // Drawing (SendToPanelDrawing.cpp).
    bool GetThumbnailRecord(std::uint32_t screen, PanelThumbnail& record) const;
    PanelBitmap GetThumbnailPicture(std::uint32_t screen) const;
    // True when the screen was new.
    bool SetThumbnailRecord(std::uint32_t screen, PanelThumbnail record);
    void ReleaseThumbnails();
    void SetHighlight(const RECT& rect);
    void UpdateLayered(BYTE alpha);
    void PaintPanel(HWND window);

    std::uint32_t HoverCell() const { return hoverCell_.load(); }
    SIZE PanelSize() const;
    std::map<std::uint32_t, PanelSlot> Slots() const { return slots_.Copy(); }
    bool HighlightVisible() const;
    RECT HighlightRect() const;
    std::int32_t Span() const;

    // The panel's window procedure, for its class.
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    std::uint32_t Flags() const;
    std::uint32_t ScreenFlags(std::uint32_t screen) const;
    PanelLook Look() const;
    int LayoutTypeOf(std::uint32_t screen) const;
    void MakePanelWindow();
    void MakeMessageWindow();
    void ClampToMonitor(LONG& x, LONG& y) const;
    void HideHighlight();
    void FlushPosts();

    // The rest run with `panelLock_` held.
    void LayoutScreensLocked();
    void LayoutScreensCustomLocked();
    void BuildThumbnailsLocked();
    void RebuildThumbnailLocked(std::uint32_t screen);
    std::uint32_t HitTestLocked(POINT& point) const;
    void RedrawLocked();
    // Queued, posted by FlushPosts once the lock is released.
    void PostPreviewLocked(std::uint32_t packedCell);
    // `client` in panel client coordinates.
    void TrackDragLocked(POINT client, std::uint32_t flags);
    // The screen-frame and cell-band steps of a drag; true when they took the step.
    bool TrackFramesLocked(POINT client);
    bool TrackCellBandLocked(POINT client);
    void TrackSpanLocked(std::uint32_t hit, const RECT& cellInPanel, POINT client);

    // Options (SendToPanelOptions.cpp).
    void LayoutScreensDefaultLocked();
    PanelBitmap DrawDefaultPicture(std::uint32_t screen, int width, int height);
    bool PlaceOverWorkAreaAt(POINT cursor);
    void PlaceThumbnailWindow();
    void MakeThumbnailWindow();
    void ShowThumbnailWindow(bool show);

    // Drawing (SendToPanelDrawing.cpp), with the panel lock held.
    bool GetThumbnailRecordLocked(std::uint32_t screen, PanelThumbnail& record) const;
    void BuildThumbnailRecordLocked(std::uint32_t screen, const DPRects& cells, PanelThumbnail& record);
    PanelBitmap DrawThumbnailPictureLocked(std::uint32_t screen, const std::vector<RECT>& cells);
    void SetHighlightLocked(const RECT& rect);
    PanelScene SceneLocked() const;
    void UpdateLayeredLocked(BYTE alpha);

    IDisplay* displays_;
    IDesktopPartition* partition_;
    IDPCustimization* customisation_;

    std::atomic<HWND> panelWindow_{nullptr};
    std::atomic<HWND> draggedWindow_{nullptr};
    std::atomic<std::uint32_t> hoverCell_{0};
    mutable std::mutex panelLock_;
    LockedMap<std::uint32_t, PanelSlot> slots_;
    std::atomic<LONG> panelWidth_{0};
    std::atomic<LONG> panelHeight_{0};
    LockedMap<std::uint32_t, PanelThumbnail> thumbnails_;

    // Under the panel lock.
    bool highlightVisible_ = false;
    RECT highlightRect_{0, 0, -1, -1};
    PanelBitmap highlight_;
    POINT lastCursor_{0, 0};
    PanelDropState dropState_;
    std::vector<PartitionMessage> outbox_;
    std::int32_t span_ = -1;
    // Options' state.
    std::int32_t screenCount_ = 1;
    std::vector<ScreenPlace> screenOrder_;
    std::map<std::uint32_t, ScreenFrame> frames_;
    SpanChoiceState spanChoice_;
    std::uint32_t spanCell_ = 0;
    LockedMap<std::uint32_t, RECT> workAreas_;
    // The screen bounds of the last layout, for a slot computed on its own.
    RECT bounds_{0, 0, 0, 0};
};

} // namespace Lumira
