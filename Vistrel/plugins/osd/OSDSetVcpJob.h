// Writes one control code on an on-screen-display plug-in's worker; its
// value is the write's answer, false once the plug-in has gone. A queued write
// of the same code to the same display supersedes it, so only the newest value
// of a burst is written.
#pragma once

#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"
#include "Vistrel/core/threads/WeakLink.h"

#include <cstdint>
#include <memory>

namespace Lumira {

template <class T>
class OSDSetVcpJob : public LumiraJobBase {
public:
    using Function = bool (T::*)(std::uint32_t display, std::int32_t code, std::int32_t value);

    OSDSetVcpJob(Function function, WeakLink<T> object, std::uint32_t display, std::int32_t code, std::int32_t value)
        : function_(function), object_(std::move(object)), display_(display), code_(code), value_(value)
    {
    }

    JobResult Execute(IWorkToken*) override
    {
        const auto object = object_.Hold();
        const bool answer = object && function_ != nullptr && (object.Get()->*function_)(display_, code_, value_);
        JobResult result;
        MakeJobResult(result, std::make_shared<WorkResultImpl<bool>>(answer));
        return result;
    }

    bool IsSameJob(const ILumiraJob* other) const override
    {
        const auto* write = dynamic_cast<const OSDSetVcpJob*>(other);
        return write != nullptr && write->display_ == display_ && write->code_ == code_;
    }

private:
    Function function_;
    WeakLink<T> object_;
    std::uint32_t display_;
    std::int32_t code_;
    std::int32_t value_;
};

} // namespace Lumira
