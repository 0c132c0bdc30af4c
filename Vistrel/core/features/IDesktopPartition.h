// The desktop-partition plug-in (PluginIds::Partition). Display arguments are
// screen numbers from 1; 0 means the displays plug-in's current screen and a
// value above 0xFFFF is a display id turned into its screen number. Failures
// come back as false (or -1 for a missing layout type); nothing throws.
#pragma once

#include "Vistrel/core/containers/DPRect.h"
#include "Vistrel/core/threads/ILumiraThread.h"

#include "Platform/core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Lumira {

class Delegate;
class IWorkToken;

class IDesktopPartition {
public:
    virtual ~IDesktopPartition() = default;

    // -1 when the display has no layout.
    virtual std::int32_t GetLayoutType(std::uint32_t display) = 0;
    // Stores the type and, when it changed or is a template type, has the
    // display's cells rebuilt; returns the type.
    virtual std::int32_t SetLayoutType(std::uint32_t display, std::int32_t layoutType) = 0;
    virtual bool GetLayoutRects(std::uint32_t display, DPRects& rects) = 0;
    // Template index 0 is the custom grid, 1 to 3 the custom templates.
    virtual bool GetTemplateRects(std::uint32_t display, DPRects& rects, std::int32_t templateIndex) = 0;
    virtual bool GetTemplateRectsDefault(std::uint32_t display, DPRects& rects) = 0;
    virtual bool SetTemplateRects(std::uint32_t display, const DPRects& rects, std::int32_t templateIndex) = 0;
    virtual bool SetTemplateRectsDefault(std::uint32_t display, const DPRects& rects) = 0;
    virtual bool GetDefaultGrid(std::uint32_t display, DPRects& rects) = 0;
    // Shows the plain grids on every display until a click or key in one.
    virtual void IdentifyGrids() = 0;
    // Opens the grids for customising; display 0 opens them on every display.
    virtual void ShowGrids(std::uint32_t display, std::int32_t templateIndex) = 0;
    virtual void ShowGridsDefault(std::uint32_t display) = 0;
    // Only display 0 answers: whether partitioning is on.
    virtual bool IsEnabledOn(std::uint32_t display) = 0;
    virtual bool SetEnabledOn(std::uint32_t display, bool enabled) = 0;
    // Available on this system and switched on.
    virtual bool IsEnabled() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void LoadDisplayLayouts() = 0;
    // True when the stored type changed.
    virtual bool StoreLayoutType(std::uint32_t display, std::int32_t layoutType) = 0;
    virtual std::uint32_t GetFeatureFlagsFor(std::uint32_t display) = 0;
    // Bits that switch optional behaviour of the partition windows.
    virtual std::uint32_t GetFeatureFlags() = 0;
    // A dropped window into a cell, after `delayMs`; the whole area when the
    // display is not divided.
    virtual void SnapWindowAt(std::uint32_t display, std::uint32_t cell, std::uint32_t span, HWND window,
                              std::uint32_t delayMs) = 0;
    // The same, always with the maximised show state.
    virtual void SnapWindowToCell(std::uint32_t display, std::uint32_t cell, std::uint32_t span, HWND window,
                                  std::uint32_t delayMs) = 0;
    virtual bool RunOnJobThread(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind) = 0;
    // Every window of desktop partitioning belongs to this thread.
    virtual bool RunOnWindowThread(const Delegate& job, std::shared_ptr<IWorkToken>* token, PostKind kind) = 0;
    // The layout choices the product line offers; false when it offers none.
    virtual bool GetTemplateLayoutTypes(std::vector<std::int32_t>& types) = 0;
    virtual std::int32_t TemplateIndexOf(std::int32_t layoutType) = 0;
    virtual std::int32_t GetCurrentTemplateType() = 0;
    virtual bool IsTemplateLayout(std::int32_t layoutType) = 0;
    // Whether a top-level window may be tracked and snapped.
    virtual bool IsSnappableWindow(HWND window) = 0;
};

} // namespace Lumira
