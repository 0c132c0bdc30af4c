// String resources of the package and the view-independent resource context.
//
// A map "Component/Resources" is the file
//   <PackageContentFolder()>/Component/Strings/<language>/Resources.resw
// and a map without a component ("Resources", the package's default map, also
// what the loaders without a map name read) is
//   <PackageContentFolder()>/Strings/<language>/Resources.resw
// (the resw form: <root><data name="Key.Property"><value>text</value></data></root>).
// A key is asked for with "/" where the resource name has "."; a key in no
// table, a missing map or an unreadable file gives "". The table of the
// current resource language is asked first, then "en-US".
#pragma once

#include <string>
#include <string_view>

namespace Platform::WinRT {

class ResourceLoader {
public:
    // The package's default map.
    ResourceLoader() : mapName_("Resources") {}
    static ResourceLoader GetForCurrentView(std::string_view mapName = "Resources");
    static ResourceLoader GetForViewIndependentUse(std::string_view mapName = "Resources");

    std::string GetString(std::string_view key) const;

private:
    explicit ResourceLoader(std::string mapName) : mapName_(std::move(mapName)) {}
    std::string mapName_;
};

// Qualifier values of the view-independent context, fixed at their first
// reading after a reset: "LayoutDirection" is "RTL" for a right-to-left
// language, else "LTR"; "Language" the resource language.
class ResourceContext {
public:
    static std::string QualifierValue(std::string_view qualifier);
    // Makes the next reading take the current languages again.
    static void ResetGlobalQualifierValues();
};

} // namespace Platform::WinRT
