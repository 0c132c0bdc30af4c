// Writes one control code on an on-screen-display plug-in's worker; its
// value is the write's answer. A queued write of the same code to the same
// display supersedes it, so only the newest value of a burst is written.
#pragma once

#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"

#include <cstdint>
#include <memory>

namespace Lumira {

template <class T>
class OSDSetVcpJob : public LumiraJobBase {
public:
    using Function = bool (T::*)(std::uint32_t display, std::int32_t code, std::int32_t value);

    OSDSetVcpJob(Function function, T* object, std::uint32_t display, std::int32_t code, std::int32_t value)
        : function_(function), object_(object), display_(display), code_(code), value_(value)
    {
    }

    JobResult Execute(IWorkToken*) override
    {
        const bool answer = object_ != nullptr && function_ != nullptr && (object_->*function_)(display_, code_, value_);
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
    T* object_;
    std::uint32_t display_;
    std::int32_t code_;
    std::int32_t value_;
};

} // namespace Lumira
