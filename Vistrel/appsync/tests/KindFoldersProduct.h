// The plug-ins' test product with the data folders the product gives: each
// kind its own folder, so a test sees which kind a file was put under.
#pragma once

#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include <map>
#include <string>

namespace Lumira::Testing {

class KindFoldersProduct : public PluginTestProduct {
public:
    // Kinds 1 and 2 as the product names them; a kind missing here has no folder.
    std::map<std::int32_t, std::string> folders = {
        {IStorage::CommonDataFolder, "C:\\ProgramData\\Lumira\\Glintel\\2.0\\NKVL"},
        {IStorage::UserDataFolder, "C:\\Users\\user\\AppData\\Roaming\\Lumira\\Glintel\\2.0\\NKVL"},
    };

    bool GetDataFolder(std::int32_t kind, std::string& path) override
    {
        const auto found = folders.find(kind);
        if (found == folders.end()) {
            return false;
        }
        path = found->second;
        return true;
    }
};

} // namespace Lumira::Testing
