// DDC/CI monitor control of the all-in-one line. Its queries answer false until the DDC layer serves it.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/features/IDdc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

class DdcPlugin_NorvikAIO : public PlugInBase, public IDdc {
public:
    // The constructor hands this number to PlugInBase, so it identifies the plug-in there.
    static constexpr PluginID Id = 2;

    explicit DdcPlugin_NorvikAIO(IProduct* owner);

    bool GetName(std::string& name) const override;
    // This and the calls below refuse without writing to their output arguments. A caller has to
    // test the result before it reads a value, since its variables keep whatever they held before
    // the call.
    bool GetSupportedValues(std::uint32_t, std::uint8_t, std::vector<std::uint16_t>*) override { return false; }
    bool IsValueSupported(std::uint32_t, std::uint8_t, std::uint16_t) override { return false; }
    bool GetVCP(std::uint32_t, std::uint8_t, std::uint8_t&, std::uint16_t&, std::uint16_t&) override { return false; }
    bool SetVCP(std::uint32_t, std::uint8_t, std::uint16_t) override { return false; }
    bool GetCachedVCP(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override { return false; }
    bool GetModel(std::uint32_t, std::string&) override { return false; }
};

} // namespace Lumira
