// Desktop rotation (PluginIds::Pivot): rotates a display through the displays
// plug-in's topology, keeps "PivotEnabled" and "LockEnabled" per display, and
// turns the desktop after the monitor's orientation sensor (control code 0xAA),
// polled every five seconds on its own worker thread.
#pragma once

#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/features/IPivot.h"
#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/plugins/PluginAs.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/threads/LumiraThread.h"
#include "Vistrel/core/threads/WeakLink.h"
#include "Vistrel/core/timers/TimerToken.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace Lumira {

class IDdc;
class IDisplay;
class IStorage;

class PivotPlugin : public PlugInBase, public IPivot {
public:
    static constexpr PluginID Id = PluginIds::Pivot;
    static constexpr std::uint32_t PollTimerId = 1;
    // Displays the last-value table holds.
    static constexpr std::size_t MaxDisplays = 100;

    explicit PivotPlugin(IProduct* owner);
    ~PivotPlugin() override;

    bool GetName(std::string& name) const override;
    std::int32_t SetReady() override;
    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override;
    void OnStop() override;

    bool GetSupportedOrientations(std::uint32_t display, std::vector<int>& orientations) override;
    bool HasOrientationSensor(std::uint32_t display) override;
    int IsAutoPivotEnabled(std::uint32_t display) override;
    bool HasAutoPivotSetting(std::uint32_t display) override;
    void SetAutoPivotEnabled(std::uint32_t display, bool enabled) override;
    int GetRotation(std::uint32_t display) override;
    bool SetRotation(std::uint32_t display, int degrees) override;
    bool RunOnPivotThread(const Delegate& job, std::shared_ptr<IWorkToken>* token) override;
    void PollOnce() override;
    void SetRotationLock(std::uint32_t display, bool locked) override;
    int IsRotationLocked(std::uint32_t display) override;

    // Forgets the sensor values seen; the test fixture's reset calls it too.
    static void ResetLastSensorValues();

protected:
    // Degrees the monitor's sensor reports; 0 for anything but 1 to 4.
    virtual int GetSensorRotation(std::uint32_t display);
    // 0 to 3, checked against the shape of the current mode.
    virtual int GetDesktopOrientation(std::uint32_t display);
    // The automatic-rotation set-up, run once the dependencies are ready: a
    // repeating timer that posts polls, once a display lists the orientation code.
    virtual void StartPolling();
    // Whose state reports count: the DDC plug-in's.
    virtual bool CountsPluginState(std::uint32_t pluginId) const;

    // The start's shared steps: keep the displays and DDC plug-ins (looked up
    // again unless ready), start the worker, listen to a plug-in's data events.
    void LookUpPlugins();
    void StartWorker();
    void ListenToData(PluginID id);
    // Removes the data-event registrations; a variant that handles data events
    // calls it first in its own destructor.
    void StopListening() { dataListener_.UnlistenAll(); }

    // Keeps `part` while its plug-in is ready; otherwise looks plug-in `id` up again.
    template <class Part>
    void KeepReady(Part*& part, PluginID id)
    {
        auto* plugin = dynamic_cast<IPlugin*>(part);
        if (!part || !plugin || plugin->GetState() != Ready) {
            part = PluginAs<Part>(GetOwner(), id);
        }
    }

    IDisplay* Displays() const { return displays_; }
    IDdc* Ddc() const { return ddc_; }

    std::uint32_t pollingIntervalMs_ = 5000;

private:
    IStorage* Storage() const;
    // The display's setting as a number; none when it cannot be read.
    bool ReadSetting(std::uint32_t display, std::string_view name, int& value);
    void WriteSetting(std::uint32_t display, std::string_view name, bool on);
    std::uint16_t ReadSensor(std::uint32_t display);
    // A poll for the worker, through the polling's link (the tick's own).
    void PostPoll(const WeakLink<PivotPlugin>& link);
    void StopPolling();

    IDisplay* displays_ = nullptr;
    IDdc* ddc_ = nullptr;
    std::unique_ptr<LumiraThread> worker_;
    std::mutex timerMutex_;
    TimerToken timer_;
    // The way back of the timer and of its polls: one for each start of the
    // polling, cut when it stops (a cut is final), so a poll still queued then
    // touches nothing, nor the plug-ins it reads, which may go first. Under
    // timerMutex_, as is the flag.
    std::unique_ptr<WeakLinkOwner<PivotPlugin>> pollLink_;
    bool polling_ = false;
    EventListener dataListener_;
};

// One poll of the plug-in's sensors, held through its link for the poll; a
// poll queued right behind another is dropped, one whose link was cut is
// cancelled.
class AutoPivotPollingJob : public LumiraJobBase {
public:
    explicit AutoPivotPollingJob(WeakLink<IPivot> pivot) : pivot_(std::move(pivot)) {}

    JobResult Execute(IWorkToken*) override;
    bool IsSameJob(const ILumiraJob* other) const override;

private:
    WeakLink<IPivot> pivot_;
};

} // namespace Lumira
