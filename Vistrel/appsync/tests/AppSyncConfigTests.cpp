/*
 * Drives AppSyncConfig against real files in a mapped Windows folder and checks what it loads,
 * keeps and saves. The fixture makes the folder and points the config's data folder and action
 * folder at it, so a tuning file, a saved XML or an action file written there is what the next
 * Load finds. Tests that need a second reader build another config and run it through the same
 * Configure, which must come before Load. Settings are compared through copies taken out of the
 * config, and action records through copies taken inside WithActionStore.
 */
#include "Vistrel/appsync/AppSyncConfig.h"

#include "Vistrel/appsync/RecordBytes.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace Lumira {
namespace {

using AppSync::_SETTING;

// Ends with a backslash because InFolder appends the bare file name directly to it.
const std::u16string Folder = u"C:\\Users\\u\\AppData\\Local\\Lumira\\Tintara\\NKVL1.0.0.1\\";
const std::u16string Profile = u"AppSync All Display";

// Leaves id and noPoll at the defaults of _SETTING. Tests that need an id read it from the record
// after AddSetting, which takes the record by reference and fills it in.
_SETTING Record(std::u16string_view path, std::u16string_view name, std::u16string_view preset)
{
    _SETTING s;
    AppSync::SetFieldText(s.path, path);
    AppSync::SetFieldText(s.displayName, name);
    AppSync::SetFieldText(s.preset, preset);
    return s;
}

// Builds a tuning file as three 32-bit numbers (header size, record size, record count) followed
// by the records. The defaults describe a valid file; passing other numbers makes a header that
// disagrees with the bytes behind it. A count of -2 stands for the real number of records, so -1
// stays free to be written as a bad count.
std::string TuningFile(const std::vector<_SETTING>& records, std::uint32_t header = 12, std::uint32_t size = 1812,
                       std::int32_t count = -2)
{
    std::string out;
    RecordBytes::AppendU32(out, header);
    RecordBytes::AppendU32(out, size);
    // A count of -1 goes through the unsigned cast and lands in the file as 0xFFFFFFFF.
    RecordBytes::AppendU32(out, static_cast<std::uint32_t>(count == -2 ? static_cast<std::int32_t>(records.size()) : count));
    for (const auto& r : records) {
        RecordBytes::AppendSetting(out, r);
    }
    return out;
}

class AppSyncConfigTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // Write makes no folders itself, so this one has to exist before a test puts a file into
        // it.
        ASSERT_TRUE(Platform::CreateDirectoryChain(*Platform::MapWindowsPath(Platform::Utf16ToUtf8(Folder))));
        Configure(config);
    }
    // Static and taking the config as an argument, so that a second config in a test gets the same
    // folders and profile and reads what the first one left behind.
    static void Configure(AppSyncConfig& c)
    {
        c.SetDataFolder(Folder);
        c.SetActionFolder(Folder);
        c.SetProfileName(Profile);
    }
    static std::filesystem::path InFolder(std::string_view name)
    {
        return *Platform::MapWindowsPath(Platform::Utf16ToUtf8(Folder) + std::string(name));
    }
    static void Write(std::string_view name, std::string_view bytes)
    {
        ASSERT_TRUE(Platform::WriteFileAtomic(InFolder(name), bytes));
    }
    // The older presets sit under the common application data folder, apart from Folder, so their
    // own directory chain is made here.
    static void WriteOldPresets(std::string_view xml)
    {
        const auto path = *Platform::MapWindowsPath(Platform::KnownFolderPath(Platform::KnownFolder::CommonAppData) +
                                                    "\\Lumira\\Colvane\\Appsync\\AppSync.xml");
        ASSERT_TRUE(Platform::CreateDirectoryChain(path.parent_path()));
        ASSERT_TRUE(Platform::WriteFileAtomic(path, xml));
    }
    // SettingCount sizes the buffer, then GetSettings reports through count how many records it
    // filled, and the vector is cut to that number.
    std::vector<_SETTING> Settings(AppSyncConfig& c)
    {
        std::vector<_SETTING> out(c.SettingCount());
        std::int32_t count = static_cast<std::int32_t>(out.size());
        c.GetSettings(out.data(), count);
        out.resize(static_cast<std::size_t>(count));
        return out;
    }
    std::vector<std::u16string> Paths(AppSyncConfig& c)
    {
        std::vector<std::u16string> out;
        for (const auto& s : Settings(c)) {
            out.emplace_back(AppSync::FieldText(s.path));
        }
        return out;
    }
    // The lambda returns by value, so the list is copied while the callback runs and the caller
    // holds no reference into the store. The result of List is dereferenced without a check, so
    // Profile must already have a list.
    std::vector<AppActionRecord> Actions(AppSyncConfig& c)
    {
        return c.WithActionStore([](const AppActionStore& store) { return *store.List(Profile); });
    }

    // Made with a null product, so nothing here can turn a preset number into a name or read a
    // stored on/off value.
    AppSyncConfig config{nullptr};
};

TEST_F(AppSyncConfigTest, WithoutAnyFileTheLoadAnswersTheErrorAndKeepsNoSettings)
{
    EXPECT_EQ(config.Load(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(config.SettingCount(), 0u);

    // With no folder set, Load answers 0 instead of the file error: having nowhere to look is not
    // reported as a failure.
    AppSyncConfig noFolder(nullptr);
    EXPECT_EQ(noFolder.Load(), 0u);
}

TEST_F(AppSyncConfigTest, TheDefaultsAddEachApplicationOnceWithLowerCasedPaths)
{
    // Two records share one path with different presets. The first one wins, so Chrome must come
    // out with Photo and not Movie, and three records give two settings.
    Write("apptuning.cfg", TuningFile({Record(u"C:\\Apps\\Chrome.exe", u"Chrome browser", u"Photo"),
                                       Record(u"C:\\Apps\\Chrome.exe", u"Chrome browser", u"Movie"),
                                       Record(u"c:\\games\\run.exe", u"Runner", u"Game")}));
    EXPECT_EQ(config.Load(), 0u);
    const auto settings = Settings(config);
    ASSERT_EQ(settings.size(), 2u);
    // Collected in a set because the order of the settings is not part of what is checked.
    std::set<std::u16string> paths;
    for (const auto& s : settings) {
        paths.emplace(AppSync::FieldText(s.path));
        if (AppSync::FieldText(s.path) == u"c:\\apps\\chrome.exe") {
            EXPECT_EQ(AppSync::FieldText(s.preset), u"Photo");
        }
    }
    EXPECT_EQ(paths, (std::set<std::u16string>{u"c:\\apps\\chrome.exe", u"c:\\games\\run.exe"}));
}

// Places the fields by hand instead of through AppendSetting, so a layout error made alike by
// writer and reader would still show. Within a record the id is at 4, noPoll at 8 and the texts at
// 12, 612 and 1212. Each text takes 600 bytes, or 300 UTF-16 units, and the last one ends at 1212
// + 600 = 1812, the record size.
TEST_F(AppSyncConfigTest, TuningRecordsAreReadFromTheirOffsets)
{
    std::string file(12 + 1812, '\0');
    // Writes the low byte first: 1812 is 0x714 and becomes 14 07 00 00.
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            file[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    // Fills every second byte and leaves the zero between, which makes UTF-16 little-endian out of
    // ASCII. The zero-filled rest of the field ends the text.
    const auto putText = [&](std::size_t at, std::string_view ascii) {
        for (std::size_t i = 0; i < ascii.size(); ++i) {
            file[at + 2 * i] = ascii[i];
        }
    };
    put32(0, 12);
    put32(4, 1812);
    put32(8, 1);
    put32(12 + 4, 9);
    put32(12 + 8, 1);
    putText(12 + 12, "Photo");
    putText(12 + 612, "c:\\a\\b.exe");
    putText(12 + 1212, "Bee");
    const auto records = AppSyncConfig::ParseTuningFile(file);
    ASSERT_TRUE(records && records->size() == 1);
    const _SETTING& r = records->front();
    EXPECT_EQ(r.id, 9);
    EXPECT_EQ(r.noPoll, 1);
    EXPECT_EQ(AppSync::FieldText(r.preset), u"Photo");
    EXPECT_EQ(AppSync::FieldText(r.path), u"c:\\a\\b.exe");
    EXPECT_EQ(AppSync::FieldText(r.displayName), u"Bee");
}

TEST_F(AppSyncConfigTest, TuningFilesThatDoNotAddUpGiveNoDefaults)
{
    const std::vector<_SETTING> one{Record(u"a.exe", u"A", u"Photo")};
    const std::string good = TuningFile(one);
    // Each case breaks one rule of the header. In the wrapping case 0x40000001 * 1812 is 1812 in
    // 32 bits, exactly the one record present, so the size check must be done in wider arithmetic.
    // In the last case two records need 12 + 3624 = 3636 bytes, but the file has 1824.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"five bytes", good.substr(0, 5)},
        {"record size 1000", TuningFile(one, 12, 1000)},
        {"header under 12", TuningFile(one, 8)},
        {"header past the end", TuningFile({}, 0xFFFFFFF0u)},
        {"negative count", TuningFile({}, 12, 1812, -1)},
        {"count wraps in 32 bits", TuningFile(one, 12, 1812, 0x40000001)},
        {"one record short", TuningFile(one, 12, 1812, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(AppSyncConfig::ParseTuningFile(c.bytes).has_value());
        Write("apptuning.cfg", c.bytes);
        // A tuning file that is there but damaged makes Load answer 0 with no settings, unlike an
        // absent one, which gives ERROR_FILE_NOT_FOUND.
        EXPECT_EQ(config.Load(), 0u);
        EXPECT_EQ(config.SettingCount(), 0u);
    }
    ASSERT_TRUE(AppSyncConfig::ParseTuningFile(good).has_value());
    // A header followed by no records is valid: the result holds an empty list, which callers must
    // tell apart from no result.
    EXPECT_EQ(AppSyncConfig::ParseTuningFile(TuningFile({}))->size(), 0u);
}

TEST_F(AppSyncConfigTest, TheXmlRoundTripsPlainAndListedIdentities)
{
    // One application known by three identities of kinds 1, 0 and 3. Their order and kinds must
    // survive the file, as the end of the test checks.
    std::vector<AppInfo> infos{AppInfo(u"c:\\tools\\calc.exe", u"Calc", 1, u""),
                               AppInfo(u"c:\\tools\\calchelper.exe", u"Calc", 0, u""),
                               AppInfo(u"Vendor.Calc_pub1!App", u"Calc", 3, u"")};
    AppID listed(std::move(infos));
    _SETTING first = Record(listed.GetKey(), u"Calc", u"Photo");
    ASSERT_TRUE(config.AddSetting(listed, first));
    // The quotes, ampersand and angle brackets would break the XML if they were written unescaped.
    AppID plain(u"c:\\apps\\say \"hi\" & <go>.exe", u"Say <hi>", u"", nullptr, 0);
    _SETTING second = Record(plain.GetKey(), u"Say <hi>", u"Movie");
    ASSERT_TRUE(config.AddSetting(plain, second));
    ASSERT_TRUE(config.Save());

    const std::string xml = Platform::ReadWholeFile(InFolder("AppsyncConfig.xml")).value();
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the file without scanning the rest.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>\n<AppSync>\n\t<App>\n\t\t<AppID>\n", 0), 0u) << xml;
    EXPECT_NE(xml.find("<is_uwp value=\"1\" />"), std::string::npos);

    AppSyncConfig again(nullptr);
    Configure(again);
    EXPECT_EQ(again.Load(), 0u);
    EXPECT_EQ(Settings(again).size(), 2u);
    // Formatting the reloaded config must give the saved text byte for byte, which also covers the
    // order of the entries and the escaping.
    EXPECT_EQ(again.FormatXml(), xml);
    // Asks by the second identity alone, with no display name, and must get the whole stored AppID
    // back with its three alternatives.
    const AppID resolved = again.ResolveAppId(AppID(u"c:\\tools\\calchelper.exe", u"", u"", nullptr, 0));
    ASSERT_EQ(resolved.alternatives.size(), 3u);
    EXPECT_EQ(resolved.alternatives[0].kind, 1);
    EXPECT_EQ(resolved.alternatives[1].kind, 0);
    EXPECT_EQ(resolved.alternatives[2].kind, 3);
}

// The is_uwp value decides between kinds 1 and 0 for the lower-case .exe path, where an absent or
// unreadable value counts as 0. The upper-case CALC.EXE and the packaged id get kind 3 even though
// is_uwp says 1, so the spelling of the extension matters.
TEST_F(AppSyncConfigTest, ListedProgramsTakeTheirKindFromTheirName)
{
    const struct {
        const char* name;
        const char* isUwp; // null: no element
        std::int32_t kind;
    } cases[] = {
        {"c:\\tools\\calc.exe", "1", 1},
        {"c:\\tools\\calc.exe", "0", 0},
        {"c:\\tools\\calc.exe", nullptr, 0},
        {"c:\\tools\\calc.exe", "junk", 0},
        {"c:\\tools\\CALC.EXE", "1", 3},
        {"Vendor.Calc_pub1!App", "1", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.isUwp ? c.isUwp : "-"));
        // A new config for each case, since four of the names are the same and an earlier entry
        // could otherwise answer the lookup.
        AppSyncConfig fresh(nullptr);
        std::string id = std::string("<ID><name value=\"") + c.name + "\"/><description value=\"Calc\"/>";
        if (c.isUwp != nullptr) {
            id += std::string("<is_uwp value=\"") + c.isUwp + "\"/>";
        }
        ASSERT_EQ(fresh.ReadXmlText("<AppSync><App><AppID><List>" + id +
                                    "</ID></List></AppID><preset value=\"Photo\"/></App></AppSync>"),
                  0);
        const AppID stored = fresh.ResolveAppId(AppID(Platform::Utf8ToUtf16(c.name), u"Calc", u"", nullptr, 0));
        ASSERT_EQ(stored.alternatives.size(), 1u);
        EXPECT_EQ(stored.alternatives[0].kind, c.kind);
    }
}

TEST_F(AppSyncConfigTest, AnAppWithoutAppIdAndAFileWithoutAppSync)
{
    // Without an AppID element the name is read from the App element itself, and displayname goes
    // before description: the setting shows Bee, not B. The unrelated element in front is passed
    // over.
    EXPECT_EQ(config.ReadXmlText("<AppSync><Other/><App><name value=\"c:\\a\\b.exe\"/><description value=\"B\"/>"
                                 "<displayname value=\"Bee\"/><preset value=\"Game\"/></App></AppSync>"),
              0);
    const auto settings = Settings(config);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(AppSync::FieldText(settings[0].path), u"c:\\a\\b.exe");
    EXPECT_EQ(AppSync::FieldText(settings[0].displayName), u"Bee");
    EXPECT_EQ(AppSync::FieldText(settings[0].preset), u"Game");
    EXPECT_EQ(config.ReadXmlText("<not xml"), -1);

    // Parses, but holds no "AppSync": nothing loaded, the defaults not read.
    Write("AppsyncConfig.xml", "<Other/>");
    Write("apptuning.cfg", TuningFile({Record(u"a.exe", u"A", u"Photo")}));
    EXPECT_EQ(config.Load(), 0u);
    // The config still held the setting read from the text above, so a count of 0 also shows that
    // Load discards earlier settings.
    EXPECT_EQ(config.SettingCount(), 0u);
}

// AddSetting writes the chosen id back into the caller's record. Freed ids are used again: after 3
// is removed the next setting gets 3, and after 2 is removed the one after that gets 2, although 3
// is in use.
TEST_F(AppSyncConfigTest, NewSettingsTakeTheSmallestFreeId)
{
    for (const char16_t* path : {u"c:\\a\\one.exe", u"c:\\a\\two.exe", u"c:\\a\\three.exe", u"c:\\a\\four.exe"}) {
        _SETTING r = Record(path, path, u"Photo");
        ASSERT_TRUE(config.AddSetting(AppID(path, path, u"", nullptr, 0), r));
    }
    ASSERT_TRUE(config.RemoveSetting(3));
    _SETTING next = Record(u"c:\\a\\five.exe", u"c:\\a\\five.exe", u"Photo");
    ASSERT_TRUE(config.AddSetting(AppID(u"c:\\a\\five.exe", u"c:\\a\\five.exe", u"", nullptr, 0), next));
    EXPECT_EQ(next.id, 3);
    ASSERT_TRUE(config.RemoveSetting(2));
    // Removing an id that is already gone answers false.
    EXPECT_FALSE(config.RemoveSetting(2));
    _SETTING six = Record(u"c:\\a\\six.exe", u"c:\\a\\six.exe", u"Photo");
    ASSERT_TRUE(config.AddSetting(AppID(u"c:\\a\\six.exe", u"c:\\a\\six.exe", u"", nullptr, 0), six));
    EXPECT_EQ(six.id, 2);
}

TEST_F(AppSyncConfigTest, UpdatesChangeOnlyWhatDiffersAndKeepTheActionRecordsInStep)
{
    // Profile gets its key in the action store first, since the lookups below go through that
    // profile.
    config.WithActionStore([](AppActionStore& store) { store.AddKey(Profile); });
    _SETTING r = Record(u"C:\\Apps\\Tool.exe", u"Tool", u"Photo");
    ASSERT_TRUE(config.AddSetting(AppID(u"c:\\apps\\tool.exe", u"Tool", u"", nullptr, 0), r));
    // AddSetting also lower-cases the path in the caller's record, so r can be compared with what
    // the config keeps.
    EXPECT_EQ(AppSync::FieldText(r.path), u"c:\\apps\\tool.exe");

    _SETTING same = r;
    // False means that nothing was changed. It is the answer both for an identical record and,
    // further down, for a path the config does not know, so the result alone does not tell the two
    // apart.
    EXPECT_FALSE(config.UpdateSetting(same));
    _SETTING changed = r;
    AppSync::SetFieldText(changed.preset, u"Movie");
    EXPECT_TRUE(config.UpdateSetting(changed));
    EXPECT_EQ(changed.id, r.id);
    std::u16string preset;
    // The action record is found by the bare file name, though the setting was added with its full
    // path. Find hands the preset out through its last argument.
    EXPECT_TRUE(
        config.WithActionStore([&](const AppActionStore& store) { return store.Find(Profile, u"tool.exe", preset); }));
    EXPECT_EQ(preset, u"Movie");
    _SETTING unknown = Record(u"c:\\x\\none.exe", u"None", u"Movie");
    EXPECT_FALSE(config.UpdateSetting(unknown));

    // Removing the setting has to take its action record along, or the store would keep an entry
    // for an application without a setting.
    ASSERT_TRUE(config.RemoveSetting(r.id));
    EXPECT_TRUE(Actions(config).empty());
}

TEST_F(AppSyncConfigTest, AFailingSaveKeepsTheOldFilesAndSaysSo)
{
    _SETTING r = Record(u"c:\\a\\one.exe", u"One", u"Photo");
    ASSERT_TRUE(config.AddSetting(AppID(u"c:\\a\\one.exe", u"One", u"", nullptr, 0), r));
    ASSERT_TRUE(config.Save());
    // Holds the file with the first setting only. The second is added in memory afterwards, so a
    // save that got through would change the text.
    const auto before = Platform::ReadWholeFile(InFolder("AppsyncConfig.xml"));

    _SETTING more = Record(u"c:\\a\\two.exe", u"Two", u"Movie");
    ASSERT_TRUE(config.AddSetting(AppID(u"c:\\a\\two.exe", u"Two", u"", nullptr, 0), more));
    Platform::SetAtomicWriteFaultForTest(true);
    // EXPECT rather than ASSERT, so that the next line still turns the fault off when this check
    // fails.
    EXPECT_FALSE(config.Save());
    Platform::SetAtomicWriteFaultForTest(false);
    EXPECT_EQ(Platform::ReadWholeFile(InFolder("AppsyncConfig.xml")), before);
}

TEST_F(AppSyncConfigTest, TheDefaultsRoadTakesTheProfilesActionsAndDropsTheUnknown)
{
    // The tuning file says Standard and the action file says Photo for the same application; the
    // action file wins. The entry for gone.exe has no matching default and is dropped from the
    // store as well as from the settings.
    Write("apptuning.cfg", TuningFile({Record(u"c:\\apps\\chrome.exe", u"Chrome", u"Standard")}));
    AppActionStore actions;
    actions.SetFolder(Folder);
    actions.AddAndSet(Profile, u"c:\\apps\\chrome.exe", u"Photo");
    actions.AddAndSet(Profile, u"c:\\apps\\gone.exe", u"Movie");
    // Must reach the disk before Load, because config has an action store of its own and shares
    // nothing with this one but the folder.
    ASSERT_EQ(actions.Save(Profile), 0u);

    EXPECT_EQ(config.Load(), 0u);
    const auto settings = Settings(config);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(AppSync::FieldText(settings[0].preset), u"Photo");
    ASSERT_EQ(Actions(config).size(), 1u);
    EXPECT_EQ(AppSync::FieldText(Actions(config)[0].app), u"c:\\apps\\chrome.exe");
}

TEST_F(AppSyncConfigTest, TheOlderFileIsImportedOnceIntoTheActionFile)
{
    Write("apptuning.cfg", TuningFile({Record(u"c:\\apps\\chrome.exe", u"Chrome", u"Standard")}));
    // Entries count whatever their element is called, and CDATA is read like plain text. Chrome
    // comes twice in different case and t.exe twice in the same case, so four entries leave two
    // applications.
    WriteOldPresets("<AppSync>"
                    "<app><name>c:\\apps\\chrome.exe</name><description>Chrome</description><profile>2</profile></app>"
                    "<other><name>C:\\Apps\\Chrome.exe</name><description>Chrome too</description></other>"
                    "<x><name><![CDATA[c:\\tools\\t.exe]]></name><description>T</description></x>"
                    "<x><name>c:\\tools\\t.exe</name><description>T again</description></x>"
                    "</AppSync>");
    EXPECT_EQ(config.Load(), 0u);
    // Without the plug-in no number names a preset.
    std::set<std::u16string> paths;
    for (const auto& s : Settings(config)) {
        paths.emplace(AppSync::FieldText(s.path));
        // Chrome had Standard in the tuning file; the imported entry replaces it even though its
        // preset comes out empty.
        EXPECT_EQ(AppSync::FieldText(s.preset), u"");
    }
    EXPECT_EQ(paths, (std::set<std::u16string>{u"c:\\apps\\chrome.exe", u"c:\\tools\\t.exe"}));

    AppActionStore written;
    written.SetFolder(Folder);
    // Load answers 1 here although two records are listed, so the value is not a record count, and
    // it differs from the 0 that Save gives on success.
    ASSERT_EQ(written.Load(Profile), 1u);
    EXPECT_EQ(written.List(Profile)->size(), 2u);

    // The action file now exists: a changed older file is not read again.
    WriteOldPresets("<AppSync><a><name>c:\\new\\n.exe</name></a></AppSync>");
    AppSyncConfig again(nullptr);
    Configure(again);
    EXPECT_EQ(again.Load(), 0u);
    // One setting, not two: no AppsyncConfig.xml was saved, so this load starts from the tuning
    // file again. The application t.exe is now known only to the action file and is dropped, and
    // n.exe from the changed older file does not appear.
    EXPECT_EQ(again.SettingCount(), 1u);
}

TEST_F(AppSyncConfigTest, NoOlderFileWritesNoActionFile)
{
    Write("apptuning.cfg", TuningFile({Record(u"c:\\apps\\chrome.exe", u"Chrome", u"Standard")}));
    EXPECT_EQ(config.Load(), 0u);
    EXPECT_EQ(config.SettingCount(), 1u);
    EXPECT_FALSE(std::filesystem::exists(
        *config.WithActionStore([](const AppActionStore& store) { return store.FilePath(Profile); })));
    // Text that cannot be parsed gives no result, while well-formed XML without an AppSync element
    // gives an empty list.
    EXPECT_FALSE(config.ReadOldPresetsText("<AppSync>").has_value());
    EXPECT_EQ(config.ReadOldPresetsText("<Other/>")->size(), 0u);
}

TEST_F(AppSyncConfigTest, TheOnOffValueIsReadOnceAndWrittenOnlyWhenItChanges)
{
    Testing::PluginTestProduct product;
    // Read as 1: the text after the leading digits is ignored.
    product.strings[{"", "ApplicationSync"}] = "1x";
    AppSyncConfig withStorage(&product);
    EXPECT_EQ(withStorage.IsEnabled(), 1);
    // With the stored value gone, any write would show. SetEnabled(1) must compare with the value
    // already read and leave the storage empty; only the change to 0 is written.
    product.strings.clear();
    withStorage.SetEnabled(1);
    EXPECT_TRUE(product.strings.empty());
    withStorage.SetEnabled(0);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((product.strings[{"", "ApplicationSync"}]), "0");
}

TEST_F(AppSyncConfigTest, InstanceIsMadeOnceAndOutlivesItsRelease)
{
    // Each thread writes its own slot and is joined before the slots are read, so the test itself
    // needs no lock.
    std::vector<std::shared_ptr<AppSyncConfig>> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen) {
        threads.emplace_back([&slot] { slot = AppSyncConfig::Instance(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (const auto& s : seen) {
        EXPECT_EQ(s, seen[0]);
    }
    // Released on another thread while this one goes on using the object. The shared pointers in
    // seen keep it alive, so the name set here must still be there after the join.
    std::thread stopper([] { AppSyncConfig::Release(); });
    seen[0]->SetProfileName(u"still here");
    stopper.join();
    EXPECT_EQ(seen[0]->ProfileName(), u"still here");
    // The old object is still held by seen, so its address cannot be reused and a different
    // pointer really means a new instance.
    EXPECT_NE(AppSyncConfig::Instance(), seen[0]);
}

} // namespace
} // namespace Lumira
