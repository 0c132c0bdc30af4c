#include "Vistrel/ui/viewmodels/Volume_VM.h"

#include "Vistrel/core/features/IEndpointVolume.h"
#include "Vistrel/core/features/IMasterVolume.h"
#include "Vistrel/ui/JsonHelper.h"

#include "Platform/core/WholeNumber.h"

namespace Lumira {

Volume_VM::Volume_VM(IMasterVolume* master, IEndpointVolume* endpoints) : master_(master), endpoints_(endpoints)
{
    SetName("volume");
}

bool Volume_VM::GetData(std::string_view key, std::string& out)
{
    if (master_ != nullptr && key == "volume") {
        out = MakeNamedValueJson("volume.volume", std::to_string(master_->GetMasterVolume()));
        return true;
    }
    if (master_ != nullptr && key == "mute") {
        out = MakeNamedValueJson("volume.mute", master_->GetMute() != 0 ? "1" : "0");
        return true;
    }
    if (endpoints_ == nullptr) {
        return false;
    }
    if (key == "masterDevice") {
        std::string id;
        endpoints_->GetMasterEndpoint(id);
        out = MakeNamedValueJson("volume.masterDevice", id);
        return true;
    }
    if (key == "deviceMap") {
        std::map<std::string, std::string> devices;
        endpoints_->GetEndpoints(devices);
        JsonHelper json("volume.deviceMap");
        for (const auto& [id, name] : devices) {
            json.AddValue(id, name);
        }
        json.ToString(out);
        return true;
    }
    if (key == "test_get_ep_vol" || key == "test_get_ep_mute") {
        for (std::string_view id : {FirstTestEndpoint, SecondTestEndpoint}) {
            key == "test_get_ep_vol" ? endpoints_->GetEndpointVolume(std::string(id))
                                     : endpoints_->GetEndpointMute(std::string(id));
        }
        return true;
    }
    return false;
}

bool Volume_VM::SetData(std::string_view key, std::string_view value)
{
    const auto number = Platform::ParseWholeNumber(value);
    if (master_ != nullptr && key == "volume") {
        return number && *number >= MinVolume && *number <= MaxVolume && master_->SetMasterVolume(*number);
    }
    if (master_ != nullptr && key == "mute") {
        return number && master_->SetMute(*number != 0);
    }
    if (endpoints_ == nullptr) {
        return false;
    }
    if (key == "masterDevice") {
        return endpoints_->SelectMasterEndpoint(std::string(value));
    }
    if (key == "test_set_ep_vol" || key == "test_set_ep_mute") {
        for (std::string_view id : {FirstTestEndpoint, SecondTestEndpoint}) {
            key == "test_set_ep_vol" ? endpoints_->SetEndpointVolume(std::string(id), 99)
                                     : endpoints_->SetEndpointMute(std::string(id), true);
        }
        return true;
    }
    return false;
}

} // namespace Lumira
