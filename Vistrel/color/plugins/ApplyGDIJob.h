// The job that builds and loads one display's ramp on the product's worker.
// It reaches the plug-in through a link the plug-in cuts when it stops, so a
// job still queued then does nothing. A queued job followed by the same job
// (same plug-in type and link, display key and save flag; the settings are
// not compared) is dropped by the worker, so a burst applies only the newest.
#pragma once

#include "Vistrel/color/GdiSettings.h"
#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"
#include "Vistrel/core/threads/WeakLink.h"

#include <cstdint>
#include <memory>

namespace Lumira {

class GDI_Plugin;

template <class T>
class ApplyGDIJob : public LumiraJobBase {
public:
    using Function = bool (GDI_Plugin::*)(std::uint32_t key, GdiSettings settings, bool save);

    // The link is held while the job runs, so the plug-in cannot stop in the middle of one.
    ApplyGDIJob(Function function, WeakLink<GDI_Plugin> link, std::uint32_t key, const GdiSettings& settings,
                bool save)
        : function_(function), link_(std::move(link)), key_(key), settings_(settings), save_(save)
    {
    }

    JobResult Execute(IWorkToken*) override
    {
        bool applied = false;
        if (const auto plugin = link_.Hold(); plugin && function_ != nullptr) {
            applied = (plugin.Get()->*function_)(key_, settings_, save_);
        }
        JobResult result;
        MakeJobResult(result, std::make_shared<WorkResultImpl<bool>>(applied));
        return result;
    }

    bool IsSameJob(const ILumiraJob* other) const override
    {
        const auto* same = dynamic_cast<const ApplyGDIJob<T>*>(other);
        return same != nullptr && same->function_ == function_ && same->link_.SameAs(link_) && same->key_ == key_ &&
               same->save_ == save_;
    }

    const GdiSettings& Settings() const { return settings_; }

private:
    Function function_;
    WeakLink<GDI_Plugin> link_;
    std::uint32_t key_;
    GdiSettings settings_;
    bool save_;
};

} // namespace Lumira
