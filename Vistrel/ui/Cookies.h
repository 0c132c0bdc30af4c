// The pages' cookies: names starting with "this." belong to one page
// presenter; every other name is global, shared by all pages and kept in
// "global_cookies.xml" in the user's data folder across runs.
#pragma once

#include "Vistrel/core/containers/LockedMap.h"

#include <string>
#include <string_view>

namespace Lumira {

class IStorage;

class Cookies {
public:
    static constexpr std::size_t GlobalLimit = 201;
    static constexpr std::string_view FileName = "global_cookies.xml";
    static constexpr std::string_view OldFileName = "global_cokkies.xml";

    virtual ~Cookies() = default;

    // False for page names, true for global names, whatever happened.
    bool Set(std::string_view name, std::string_view value);
    bool Get(std::string_view name, std::string& value) const;

    // The global store from the file (the misspelt old one when the file does
    // not load); false and the store unchanged when neither loads.
    static bool Load(IStorage* storage);
    // Written to a temporary file and renamed, so a failed save keeps the old file.
    static bool Save(IStorage* storage);

    static std::size_t GlobalCount();
    static void ResetGlobalForTest();

private:
    LockedMap<std::string, std::string> page_;
};

} // namespace Lumira
