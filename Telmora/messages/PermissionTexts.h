// The four permission texts of a consent as Telmora sends them.
#pragma once

#include <string>

namespace Telmora {

struct PermissionTexts {
    std::string Marketing;
    std::string Support;
    std::string ProductEnhancement;
    std::string TransferOutOfCountry;
};

} // namespace Telmora
