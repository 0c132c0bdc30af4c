// Jobs that call a page function on the host window's thread. They hold the
// host weakly: once the page's presenter has ended they call nothing.
#pragma once

#include "Vistrel/core/jobs/ILumiraJob.h"
#include "Vistrel/core/threads/WeakLink.h"
#include "Vistrel/ui/IGui.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lumira {

class JSJob : public ILumiraJob {
public:
    JSJob(WeakLink<IGui> gui, std::string function, std::vector<std::string> arguments)
        : gui_(std::move(gui)), function_(std::move(function)), arguments_(std::move(arguments))
    {
    }

    // A WorkResultImpl<bool>: whether the page was called.
    JobResult Execute(IWorkToken* token) override;
    void Cancel() override {}
    // Page calls never replace each other.
    bool IsSameJob(const ILumiraJob*) const override { return false; }

    const std::string& GetFunction() const { return function_; }
    const std::vector<std::string>& GetArguments() const { return arguments_; }

private:
    WeakLink<IGui> gui_;
    std::string function_;
    std::vector<std::string> arguments_;
};

// An update of one control code: a queued one is dropped when the next queued
// job updates the same code, so a burst costs one page call with the last text.
class JS_VcpUpdateJob : public JSJob {
public:
    JS_VcpUpdateJob(WeakLink<IGui> gui, std::string function, std::vector<std::string> arguments,
                    std::int32_t code, std::int32_t value)
        : JSJob(std::move(gui), std::move(function), std::move(arguments)), code_(code), value_(value)
    {
    }

    bool IsSameJob(const ILumiraJob* other) const override;
    std::int32_t GetCode() const { return code_; }
    std::int32_t GetValue() const { return value_; }

private:
    std::int32_t code_;
    std::int32_t value_;
};

} // namespace Lumira
