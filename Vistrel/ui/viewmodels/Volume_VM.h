// The audio volume for the pages ("volume").
#pragma once

#include "Vistrel/ui/ViewModelBase.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Lumira {

class IEndpointVolume;
class IMasterVolume;

class Volume_VM : public ViewModelBase {
public:
    static constexpr std::string_view FirstTestEndpoint = "{0.0.0.00000000}.{1d418d15-36b6-4695-826c-abfd1bdaa813}";
    static constexpr std::string_view SecondTestEndpoint = "{0.0.0.00000000}.{a183c60b-1b1d-48c1-ad4f-6495fa243ac0}";

    // "volume" is a percent.
    static constexpr std::int32_t MinVolume = 0;
    static constexpr std::int32_t MaxVolume = 100;

    Volume_VM(IMasterVolume* master, IEndpointVolume* endpoints);

    bool GetData(std::string_view key, std::string& out) override;
    bool SetData(std::string_view key, std::string_view value) override;

private:
    // The keys, each served by one member of a table; one whose plug-in part
    // is missing answers false.
    using Getter = bool (Volume_VM::*)(std::string& out);
    using Setter = bool (Volume_VM::*)(std::string_view value);
    bool VolumeJson(std::string& out);
    bool MuteJson(std::string& out);
    bool MasterDeviceJson(std::string& out);
    bool DeviceMapJson(std::string& out);
    bool ReadTestVolumes(std::string& out);
    bool ReadTestMutes(std::string& out);
    bool SetVolume(std::string_view value);
    bool SetMute(std::string_view value);
    bool SelectMasterDevice(std::string_view id);
    bool SetTestVolumes(std::string_view value);
    bool SetTestMutes(std::string_view value);

    IMasterVolume* master_;
    IEndpointVolume* endpoints_;
};

} // namespace Lumira
