// The audio volume for the pages ("volume").
#pragma once

#include "Vistrel/ui/ViewModelBase.h"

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
    IMasterVolume* master_;
    IEndpointVolume* endpoints_;
};

} // namespace Lumira
