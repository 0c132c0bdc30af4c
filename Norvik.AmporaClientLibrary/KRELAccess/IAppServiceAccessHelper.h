// Where the settings access gets the device's model name from.
#pragma once

#include <string>

namespace Norvik::AmporaClientLibrary::KRELAccess {

class IAppServiceAccessHelper {
public:
    virtual ~IAppServiceAccessHelper() = default;
    // False when the name could not be read.
    virtual bool GetModelName(std::string& modelName) = 0;
};

// Asks the settings access's KREL platform object.
class AppServiceAccessHelper final : public IAppServiceAccessHelper {
public:
    bool GetModelName(std::string& modelName) override;
};

} // namespace Norvik::AmporaClientLibrary::KRELAccess
