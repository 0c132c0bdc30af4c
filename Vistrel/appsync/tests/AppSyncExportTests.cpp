/*
 * Checks the JSON fragments that the export builds from settings and preset names. ExportConfigs
 * and ExportPresets each fill their own text in an AppSyncExport, and the fragments are members
 * without the outer braces, so tests add these before parsing. Layout is compared as exact text,
 * escaping through a real JSON parser.
 */
#include "Vistrel/appsync/AppSyncExport.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace Lumira {
namespace {

class AppSyncExportTest : public Platform::Testing::PlatformTest {};

AppSync::_SETTING Setting(std::int32_t id, std::int32_t noPoll, std::u16string_view name, std::u16string_view preset)
{
    AppSync::_SETTING s;
    s.id = id;
    s.noPoll = noPoll;
    AppSync::SetFieldText(s.displayName, name);
    AppSync::SetFieldText(s.preset, preset);
    return s;
}

TEST_F(AppSyncExportTest, ConfigsListEachRecordInItsPieces)
{
    const std::vector<AppSync::_SETTING> settings{Setting(1, 0, u"Chrome", u"Photo"), Setting(-2, 5, u"Tool", u"")};
    AppSyncExport out;
    // The old text must be replaced, not appended to. In the second record noPoll is 5 and comes
    // out as 1, since any value other than 0 is written as 1.
    out.configs = "old";
    ExportConfigs(out, settings.data(), 2);
    EXPECT_EQ(out.configs, "\t\"configs\": [\n"
                           "\t\t{\"id\":1, \"nopoll\":0, \"appname\":\"Chrome\", \"preset\":\"Photo\" },\n"
                           "\t\t{\"id\":-2, \"nopoll\":1, \"appname\":\"Tool\", \"preset\":\"\" }\n"
                           "\t]\n");

    // A negative count is treated like 0: the list is empty but the member is still written.
    for (std::int32_t none : {0, -1}) {
        ExportConfigs(out, settings.data(), none);
        EXPECT_EQ(out.configs, "\t\"configs\": [\n\t]\n");
    }
}

TEST_F(AppSyncExportTest, NamesAreEscapedAndNeverCut)
{
    const std::u16string awkward = u"say \"hi\" \\ tab\t line\n \u0001 \u00e9" + std::u16string(200, u'x');
    // Half of a surrogate pair has no UTF-8 form and must come out as U+FFFD, the three bytes EF
    // BF BD.
    const std::u16string lone(1, static_cast<char16_t>(0xD800));
    const std::vector<AppSync::_SETTING> settings{Setting(3, 0, awkward, awkward), Setting(4, 0, lone, u"Movie")};
    AppSyncExport out;
    ExportConfigs(out, settings.data(), 2);
    const auto parsed = nlohmann::json::parse("{" + out.configs + "}");
    EXPECT_EQ(parsed["configs"][0]["appname"], Platform::Utf16ToUtf8(awkward));
    EXPECT_EQ(parsed["configs"][0]["preset"], Platform::Utf16ToUtf8(awkward));
    EXPECT_EQ(parsed["configs"][1]["appname"], "\xEF\xBF\xBD");

    ExportPresets(out, {u"Photo", awkward});
    // The presets text ends with a comma and a line break for the member that follows, and those
    // two characters must go before it parses. Index 0 is the no-change entry, so the given names
    // start at 1.
    const auto presets = nlohmann::json::parse("{" + out.presets.substr(0, out.presets.size() - 2) + "}");
    ASSERT_EQ(presets["presets"].size(), 3u);
    EXPECT_EQ(presets["presets"][1], "Photo");
    EXPECT_EQ(presets["presets"][2], Platform::Utf16ToUtf8(awkward));
}

TEST_F(AppSyncExportTest, PresetsBeginWithTheNoChangeEntry)
{
    AppSyncExport out;
    ExportPresets(out, {u"Photo", u"Movie"});
    // The first entry is the "No change" resource (empty where the table lacks it).
    const auto first = out.presets.find("\t\t\"");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(out.presets.substr(0, first), "\t\"presets\": [\n");
    EXPECT_NE(out.presets.find("\",\n\t\t\"Photo\",\n\t\t\"Movie\"\n\t],\n"), std::string::npos);
}

} // namespace
} // namespace Lumira
