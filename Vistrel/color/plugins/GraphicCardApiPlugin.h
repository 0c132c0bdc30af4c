// The graphics-card colour plug-in (PluginIds::GraphicsColour). It keeps a
// display system of its own, wraps each display object the system finds in a
// GLDisplay of its vendor family, keys the wrappers by the id the displays
// plug-in (3) gives the display with the same first 128 EDID bytes, and
// offers their colour tables through IColorGraphicAPI.
//
// Threads: the interface is called from other plug-ins' threads; those calls
// read the state, find the wrapper under the map's lock, copy the caller's
// table and queue a job. Every driver call, enumeration and initialisation
// runs on the plug-in's own worker, one after another. Wrappers are shared, so
// one handed out stays valid across a re-enumeration; the display objects of
// the previous enumeration are kept until the next one replaces them.
#pragma once

#include "Vistrel/color/plugins/GLDisplay.h"
#include "Vistrel/core/containers/LockedMap.h"
#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/features/IColorGraphicAPI.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/threads/IWorkToken.h"
#include "Vistrel/core/threads/WeakLink.h"

#include <memory>
#include <vector>

class CDisplay;
class CLumiraDisplaySystem;

namespace Lumira {

class IDisplay;
class ILumiraJob;
class LumiraThread;

class GraphicCardApiPlugin : public PlugInBase, public IColorGraphicAPI {
public:
    static constexpr PluginID Id = PluginIds::GraphicsColour;
    // The display system's application name.
    static constexpr const char* kSystemName = "SDK";

    explicit GraphicCardApiPlugin(IProduct* owner);
    ~GraphicCardApiPlugin() override;

    // Start: the displays plug-in, the worker, the dependency on plug-in 3
    // and its data events; initialises at once when plug-in 3 is ready.
    std::int32_t SetReady() override;
    // Stop: the worker ends (waiting at most LumiraThread's stop time).
    void OnStop() override;
    // "ConfigChanged" of the displays plug-in: not ready until re-enumerated.
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;

    virtual int GetEnumerationMode() const { return 0; }
    virtual void Initialize();
    virtual void Reinitialize();
    // Rebuilds the wrappers from a new enumeration; always false.
    virtual bool EnumerateDisplays(int mode);
    virtual std::uint32_t GetCurrentDisplayId();

    // IColorGraphicAPI
    bool IsDisplaySupported(std::uint32_t display) override;
    bool Is3DLutSupported(std::uint32_t display) override;
    bool Set1DLut(std::uint32_t display, const std::uint8_t* ramp, std::size_t length) override;
    bool Set3DLut(std::uint32_t display, const std::uint8_t* table, std::size_t length) override;
    bool SetSaturation(std::uint32_t display, double value) override;
    bool IsSaturationSupported(std::uint32_t display) override;
    bool ReservedQuery(std::uint32_t) override { return false; }
    bool IsPartialSaturationSupported(std::uint32_t display) override;
    void ReservedNotify() override {}
    bool Reset1DLut(std::uint32_t display) override;
    bool Reset3DLut(std::uint32_t display) override;
    std::uint32_t GetVendorKind(std::uint32_t display) override;

    // The vendor kind the driver interface's name gives ("ATI" 2, "DOVA" 8,
    // "INTELIGCL10" 64, "INTELIGCL06" 32, "INTEL" 1, "GDI" 16, "NV" 4, the
    // first found in that order); 0 for none.
    static std::uint32_t KindOfDriverName(const std::string& name);
    // The wrapper of the display object's family; null for a family without
    // one (the display service's displays, whose tables go through Windows).
    static std::shared_ptr<GLDisplay> MakeGLDisplay(std::shared_ptr<CDisplay> displayObject);

protected:
    bool IsReady() const { return GetState() == Ready; }
    // Display 0 is the displays plug-in's current display.
    std::shared_ptr<GLDisplay> FindDisplay(std::uint32_t display);

    // Jobs, run on the worker.
    void Apply1DLut(std::uint32_t display, const std::vector<std::uint8_t>& ramps);
    void Apply3DLut(std::uint32_t display, const std::vector<std::uint8_t>& table);
    void Apply3DLutDouble(std::uint32_t display, const std::vector<std::uint8_t>& table);
    void ApplySaturation(std::uint32_t display, float value);
    bool QueryIsSaturationSupported(std::uint32_t display);
    bool QueryIsPartialSaturationSupported(std::uint32_t display);

private:
    // Hands the job to the worker (kind 1: at once when already on it).
    bool Post(std::shared_ptr<ILumiraJob> job, std::shared_ptr<IWorkToken>* token = nullptr);
    // Runs a query job and waits for its answer; false, traced, when no token
    // came back or the answer is not a bool.
    bool Query(bool (GraphicCardApiPlugin::*query)(std::uint32_t), std::uint32_t display, const char* name);

    IDisplay* displays_ = nullptr;
    std::unique_ptr<LumiraThread> workThread_;
    // Held for the length of a post, so a stop on another thread cannot
    // delete the worker under a poster; cut before the worker stops.
    WeakLinkOwner<LumiraThread> workerLink_{workThread_.get()};
    CLumiraDisplaySystem* displaySystem_ = nullptr;
    std::vector<std::shared_ptr<GLDisplay>> wrapperList_; // worker only
    LockedMap<std::uint32_t, std::shared_ptr<GLDisplay>> wrappers_;
    EventListener listener_;
    // The jobs' way back; cut once the worker has stopped (the jobs reach the
    // displays plug-in, which goes after every stop).
    WeakLinkOwner<GraphicCardApiPlugin> link_{this};
};

} // namespace Lumira
