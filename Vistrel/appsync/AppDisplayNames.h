// Where an application's display name comes from: a packaged application's
// manifest in its package folder, or a program's version resource.
#pragma once

#include <string>
#include <string_view>

namespace Lumira {

// "<program files>\windowsapps\<package folder>" (lower case) for a path inside
// a package folder, else empty.
std::u16string GetPackageRoot(std::u16string_view path);
// Package/Properties/DisplayName of packageRoot + "\AppxManifest.xml"; empty
// when the file is missing, does not parse, lacks the element or names a
// resource ("ms-resource:...").
std::u16string ReadManifestDisplayName(std::u16string_view packageRoot);
// The same rule on the manifest's bytes.
std::u16string ManifestDisplayNameFromXml(std::string_view xml);
// The version resource's "FileDescription" in the user's language, else in US
// English, else any; the lower-cased file name when there is none. Always true.
bool GetFileDescription(std::u16string_view path, std::u16string& out);

} // namespace Lumira
