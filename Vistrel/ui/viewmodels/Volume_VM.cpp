/*
 * Serves the pages' reads and writes of the audio volume by looking the key up in a table of
 * member pointers and running the handler it names. Volume and mute go to one plug-in interface,
 * the device list and the choice of master device to the other. Either pointer may be null, so
 * each handler tests the one it needs before the call. A read answers false for an unknown key or
 * an absent interface; a write also does so for a value it cannot use.
 */
#include "Vistrel/ui/viewmodels/Volume_VM.h"

#include "Vistrel/core/features/IEndpointVolume.h"
#include "Vistrel/core/features/IMasterVolume.h"
#include "Vistrel/ui/JsonHelper.h"
#include "Vistrel/ui/KeyTable.h"

#include "Platform/core/WholeNumber.h"

namespace Lumira {

Volume_VM::Volume_VM(IMasterVolume* master, IEndpointVolume* endpoints) : master_(master), endpoints_(endpoints)
{
    SetName("volume");
}

bool Volume_VM::GetData(std::string_view key, std::string& out)
{
    static const KeyEntry<Getter> Getters[] = {
        {"volume", &Volume_VM::VolumeJson},
        {"mute", &Volume_VM::MuteJson},
        {"masterDevice", &Volume_VM::MasterDeviceJson},
        {"deviceMap", &Volume_VM::DeviceMapJson},
        {"test_get_ep_vol", &Volume_VM::ReadTestVolumes},
        {"test_get_ep_mute", &Volume_VM::ReadTestMutes},
    };
    const Getter* get = FindKey(Getters, key);
    // The null test must come first, as an unknown key leaves no member pointer to call through.
    return get != nullptr && (this->**get)(out);
}

bool Volume_VM::VolumeJson(std::string& out)
{
    if (master_ == nullptr) {
        return false;
    }
    out = MakeNamedValueJson("volume.volume", std::to_string(master_->GetMasterVolume()));
    return true;
}

bool Volume_VM::MuteJson(std::string& out)
{
    if (master_ == nullptr) {
        return false;
    }
    // Whatever nonzero number the plug-in gives for muted, the page sees exactly "1".
    out = MakeNamedValueJson("volume.mute", master_->GetMute() != 0 ? "1" : "0");
    return true;
}

bool Volume_VM::MasterDeviceJson(std::string& out)
{
    if (endpoints_ == nullptr) {
        return false;
    }
    // Starts empty, so an id the call does not fill is still answered, as an empty value with
    // true.
    std::string id;
    endpoints_->GetMasterEndpoint(id);
    out = MakeNamedValueJson("volume.masterDevice", id);
    return true;
}

bool Volume_VM::DeviceMapJson(std::string& out)
{
    if (endpoints_ == nullptr) {
        return false;
    }
    std::map<std::string, std::string> devices;
    endpoints_->GetEndpoints(devices);
    JsonHelper json("volume.deviceMap");
    // The id is the JSON key and the name its value; the map hands them over in id order, and no
    // devices still answer true.
    for (const auto& [id, name] : devices) {
        json.AddValue(id, name);
    }
    json.ToString(out);
    return true;
}

// The readings of the test endpoints are not answered.
bool Volume_VM::ReadTestVolumes(std::string&)
{
    if (endpoints_ == nullptr) {
        return false;
    }
    // The readings are dropped and the output text is left as the caller passed it, although the
    // answer is true.
    for (std::string_view id : {FirstTestEndpoint, SecondTestEndpoint}) {
        endpoints_->GetEndpointVolume(std::string(id));
    }
    return true;
}

bool Volume_VM::ReadTestMutes(std::string&)
{
    if (endpoints_ == nullptr) {
        return false;
    }
    for (std::string_view id : {FirstTestEndpoint, SecondTestEndpoint}) {
        endpoints_->GetEndpointMute(std::string(id));
    }
    return true;
}

bool Volume_VM::SetData(std::string_view key, std::string_view value)
{
    static const KeyEntry<Setter> Setters[] = {
        {"volume", &Volume_VM::SetVolume},
        {"mute", &Volume_VM::SetMute},
        {"masterDevice", &Volume_VM::SelectMasterDevice},
        {"test_set_ep_vol", &Volume_VM::SetTestVolumes},
        {"test_set_ep_mute", &Volume_VM::SetTestMutes},
    };
    const Setter* set = FindKey(Setters, key);
    return set != nullptr && (this->**set)(value);
}

bool Volume_VM::SetVolume(std::string_view value)
{
    const auto number = Platform::ParseWholeNumber(value);
    // The tests run left to right, so the number is read only once it has parsed. 0 and 100 pass;
    // 101 stops here with false and never reaches the plug-in.
    return master_ != nullptr && number && *number >= MinVolume && *number <= MaxVolume &&
           master_->SetMasterVolume(*number);
}

bool Volume_VM::SetMute(std::string_view value)
{
    const auto number = Platform::ParseWholeNumber(value);
    // Any nonzero number mutes, so "2" acts like "1". Text that does not parse is refused rather
    // than taken as 0, which would unmute.
    return master_ != nullptr && number && master_->SetMute(*number != 0);
}

bool Volume_VM::SelectMasterDevice(std::string_view id)
{
    return endpoints_ != nullptr && endpoints_->SelectMasterEndpoint(std::string(id));
}

bool Volume_VM::SetTestVolumes(std::string_view)
{
    if (endpoints_ == nullptr) {
        return false;
    }
    // The value from the page is not used: both endpoints get the fixed level 99.
    for (std::string_view id : {FirstTestEndpoint, SecondTestEndpoint}) {
        endpoints_->SetEndpointVolume(std::string(id), 99);
    }
    return true;
}

bool Volume_VM::SetTestMutes(std::string_view)
{
    if (endpoints_ == nullptr) {
        return false;
    }
    for (std::string_view id : {FirstTestEndpoint, SecondTestEndpoint}) {
        endpoints_->SetEndpointMute(std::string(id), true);
    }
    return true;
}

} // namespace Lumira
