// A DDC plug-in for tests that need one answer or two: every operation answers
// false (or does nothing) until a test overrides it.
#pragma once

#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/plugins/PlugInBase.h"

namespace Lumira::Testing {

// A test derives from this and overrides the calls its subject makes. No method here forwards to
// another, so overriding SyncVCPs leaves SyncVCPsEx answering false; the override has to be on the
// very method the code under test calls.
class DdcStub : public PlugInBase, public IDdc {
public:
    // The id is fixed here, so a derived stub passes on only its owner.
    explicit DdcStub(IProduct* owner) : PlugInBase(owner, PluginIds::Ddc) {}

    bool Enumerate(Token*, std::uint32_t) override { return false; }
    bool RestoreDefaults(std::uint32_t, const std::vector<std::int32_t>&) override { return false; }
    bool SyncVCPsEx(std::uint32_t, const std::vector<std::int32_t>&, PostKind) override { return false; }
    bool SyncVCPs(std::uint32_t, const std::vector<std::int32_t>&) override { return false; }
    bool SetVCPAndWait(std::uint32_t, std::int32_t, std::int32_t) override { return false; }
    bool SetVCP(std::uint32_t, std::int32_t, std::int32_t, Token*) override { return false; }
    // The three output references keep whatever the caller had in them, so an override that
    // answers true has to fill them.
    bool GetVCP(std::uint32_t, std::int32_t, std::int32_t&, std::int32_t&, std::int32_t&) override { return false; }
    bool ReadVCPEx(std::uint32_t, std::int32_t, std::int32_t&, std::int32_t&, std::int32_t&, Token*, PostKind) override
    {
        return false;
    }
    bool ReadVCP(std::uint32_t, std::int32_t, std::int32_t&, std::int32_t&, std::int32_t&, Token*) override { return false; }
    // The vector is neither filled nor cleared.
    bool GetSupportedValues(std::uint32_t, std::int32_t, std::vector<std::int32_t>*) override { return false; }
    bool IsValueSupported(std::uint32_t, std::int32_t, std::int32_t) override { return false; }
    bool GetCachedVCP(std::uint32_t, std::int32_t, std::int32_t&, std::int32_t&, std::int32_t&) override { return false; }
    // The job is not run and no share of it is kept; a test that waits for a job's effect has to
    // override this and run it.
    bool PostJobEx(const std::shared_ptr<ILumiraJob>&, Token*, PostKind) override { return false; }
    bool PostJob(const std::shared_ptr<ILumiraJob>&, Token*) override { return false; }
    // False on every thread, so code that asks is told it is elsewhere, even when called from a
    // test's own DDC thread.
    bool IsOnDdcThread() override { return false; }
    bool Reserved() override { return false; }
    bool AdjustVCPScaled(std::int32_t, std::uint32_t, std::int32_t, std::vector<std::uint32_t>&) override { return false; }
    bool AdjustVCP(std::int32_t, std::int32_t, std::vector<std::uint32_t>&) override { return false; }
    bool SetVCPOnDisplays(std::int32_t, std::int32_t, std::vector<std::uint32_t>&) override { return false; }
    bool ReadVCPOnDisplays(std::int32_t, std::vector<std::uint32_t>&) override { return false; }
    bool RestoreDefaultsOnDisplays(std::int32_t, std::vector<std::uint32_t>&) override { return false; }
    void SnapshotVCP(std::int32_t) override {}
    void ClearSnapshot() override {}
    bool AdjustVCPScaledAlias(std::int32_t, std::uint32_t, std::int32_t, std::vector<std::uint32_t>&) override
    {
        return false;
    }
    // The string is left as it was.
    bool GetDriverName(std::uint32_t, std::string&) override { return false; }
    bool GetModel(std::uint32_t, std::string&) override { return false; }
};

} // namespace Lumira::Testing
