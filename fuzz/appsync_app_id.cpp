// Application texts from outside (configuration files, dropped items, pages):
// identities built from any path, name and folder, compared, split and kept
// in an AppIdMap. A crash, an identity unequal to itself or a map that holds
// two entries for one application or loses one is a finding.
#include "Vistrel/appsync/AppDisplayNames.h"
#include "Vistrel/appsync/AppID.h"
#include "Vistrel/appsync/AppIdMap.h"
#include "Vistrel/appsync/AppPathText.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include "Platform/core/Text.h"

#include <cstdlib>
#include <vector>

namespace {

// Takes one shape byte and three newline-ended texts. Bit 4 picks the list form over the single
// one, bit 8 fills the window fields, bit 1 goes in as a number, and the top four bits become the
// tag. Shape 0x2D, for instance, gives a list, a 1 in its first entry and tag 2.
Lumira::AppID NextIdentity(Fuzz::FuzzInput& input)
{
    const std::uint8_t shape = input.Byte();
    const std::u16string path = Platform::Utf8ToUtf16(input.TextUntil('\n'));
    const std::u16string name = Platform::Utf8ToUtf16(input.TextUntil('\n'));
    const std::u16string folder = Platform::Utf8ToUtf16(input.TextUntil('\n'));
    Lumira::AppID app;
    if (shape & 4) {
        // The same three texts trade places across the entries, so one list holds a name where a
        // path belongs and the reverse.
        std::vector<Lumira::AppInfo> list{Lumira::AppInfo(path, name, shape & 1, u""),
                                          Lumira::AppInfo(folder, name, 0, u""), Lumira::AppInfo(name, path, 1, u"")};
        app = Lumira::AppID(std::move(list));
    } else {
        app = Lumira::AppID(path, name, folder, nullptr, shape & 1);
    }
    if (shape & 8) {
        app.window.className = name;
        app.window.title = folder;
        app.window.tag = shape >> 4;
    }
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)Fuzz::FuzzStateRoot();
    Fuzz::FuzzInput input(data, size);
    std::vector<Lumira::AppID> apps;
    // Eight identities at most keep the pairwise loops below short, at 64 comparison rounds; empty
    // input builds none and passes.
    while (!input.Empty() && apps.size() < 8) {
        apps.push_back(NextIdentity(input));
    }
    Lumira::AppIdMap<std::size_t> map;
    for (std::size_t i = 0; i < apps.size(); ++i) {
        const Lumira::AppID& app = apps[i];
        if (app.Compare(app) != 0) {
            std::abort();
        }
        const std::u16string key = app.GetKey();
        std::u16string part;
        (void)Lumira::GetFileNamePart(key, part);
        (void)Lumira::GetFolderPart(key, part);
        (void)Lumira::IsUnderWindowsFolder(key);
        (void)Lumira::GetPackageRoot(key);
        std::u16string vendor, product, publisher;
        Lumira::AppID::SplitPackagedAppIdParts(key, vendor, product, publisher);
        // A key that counts as packaged must split into three non-empty parts.
        if (Lumira::AppID::IsPackagedAppId(key) && (vendor.empty() || product.empty() || publisher.empty())) {
            std::abort();
        }
        // Results are dropped here: the calls only have to return, for the identity against itself
        // too.
        for (const Lumira::AppID& other : apps) {
            (void)app.Compare(other);
            (void)app.Equals(other);
            (void)app.MatchesAny(other);
        }
        (void)map.Insert(app, i);
    }
    // Runs after the last insert, so an entry pushed out by a later one is noticed.
    for (const Lumira::AppID& app : apps) {
        if (!map.Contains(app)) {
            std::abort();
        }
    }
    const auto& items = map.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Starting past i checks each pair once: three items give 0-1, 0-2 and 1-2.
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            if (Lumira::SameApplication(items[i].first, items[j].first)) {
                std::abort();
            }
        }
    }
    return 0;
}
