// Carries one control-code event to an on-screen-display plug-in's worker;
// nothing is handled once the plug-in has gone.
// A queued change of the same code on the same display from the same source
// supersedes it, so a burst of slider moves is handled once, with the last.
#pragma once

#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"
#include "Vistrel/core/threads/WeakLink.h"
#include "Vistrel/core/plugins/PluginID.h"
#include "Vistrel/plugins/osd/OSDDataEventArgs.h"

#include <memory>

namespace Lumira {

template <class T>
class OSDDataChangeJob : public LumiraJobBase {
public:
    using Function = void (T::*)(PluginID source, OSDDataEventArgs args);

    OSDDataChangeJob(Function function, WeakLink<T> object, PluginID source, OSDDataEventArgs args)
        : function_(function), object_(std::move(object)), source_(source), args_(std::move(args))
    {
    }

    JobResult Execute(IWorkToken*) override
    {
        if (const auto object = object_.Hold(); object && function_ != nullptr) {
            (object.Get()->*function_)(source_, args_);
        }
        JobResult result;
        MakeJobResult(result, std::make_shared<WorkResultImpl<bool>>(true));
        return result;
    }

    bool IsSameJob(const ILumiraJob* other) const override
    {
        const auto* change = dynamic_cast<const OSDDataChangeJob*>(other);
        return change != nullptr && change->source_ == source_ && change->args_.display == args_.display &&
               change->args_.code == args_.code;
    }

    PluginID Source() const { return source_; }
    const OSDDataEventArgs& Args() const { return args_; }

private:
    Function function_;
    WeakLink<T> object_;
    PluginID source_;
    OSDDataEventArgs args_;
};

} // namespace Lumira
