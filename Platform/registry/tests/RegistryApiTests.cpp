/*
 * Exercises the handle-based registry calls: buffer sizes, text conversion, key creation,
 * enumeration and deletion. Before each test the fixture creates one key and keeps its handle in
 * key_, which is closed afterwards. The tests mostly write and read through that handle, so a
 * value makes the full trip through the hive file. The last test writes through a separate
 * RegistryStore instead, to show that an open handle follows changes made elsewhere.
 */
#include "Platform/registry/Registry.h"

#include "Platform/registry/RegistryStore.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Platform;

constexpr LSTATUS S(DWORD error) { return static_cast<LSTATUS>(error); }

class RegistryApiTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        // The parent levels are made on the way. The enumeration test counts exactly its own
        // sub-keys and values, so this key has to start out empty.
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Lumira\\Norvik Vistrel", &key_), ERROR_SUCCESS);
    }
    void TearDown() override { RegCloseKey(key_); }

    // Stores text as UTF-16 with the low byte first and adds the NUL, which counts towards the
    // size: "22" becomes 6 bytes. A failed ASSERT ends this helper but not the test that called
    // it.
    void SetString(std::string_view name, std::u16string_view text)
    {
        std::vector<BYTE> bytes;
        for (char16_t c : text) {
            bytes.push_back(static_cast<BYTE>(c & 0xFF));
            bytes.push_back(static_cast<BYTE>(c >> 8));
        }
        bytes.push_back(0);
        bytes.push_back(0);
        ASSERT_EQ(RegSetValueEx(key_, name, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
    }

    HKEY key_ = nullptr;
};

TEST_F(RegistryApiTest, AValueLargerThanTheBufferFailsWithTheSizeNeeded)
{
    SetString("LangIdOverride", u"zh_TW");
    DWORD type = 0;
    DWORD size = 0;
    // A null buffer asks for the size, so a size of 0 on entry is no error here.
    ASSERT_EQ(RegQueryValueEx(key_, "LangIdOverride", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 12u); // five units and the NUL

    std::array<BYTE, 16> buffer{};
    // The filler shows which bytes a call has written.
    buffer.fill(0xAA);
    // One byte short of the 12 needed. The call must report the full size through the same
    // variable and leave the buffer alone, not hand back a cut string.
    size = 11;
    EXPECT_EQ(RegQueryValueEx(key_, "LangIdOverride", &type, buffer.data(), &size), S(ERROR_MORE_DATA));
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(buffer[0], 0xAA);

    // Size is both input and output, so it is set again before the call: 16 goes in as capacity
    // and 12 comes out as length. Byte 12 must keep its filler.
    size = static_cast<DWORD>(buffer.size());
    ASSERT_EQ(RegQueryValueEx(key_, "LangIdOverride", &type, buffer.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 12u);
    const BYTE expected[] = {'z', 0, 'h', 0, '_', 0, 'T', 0, 'W', 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer.data(), expected, sizeof(expected)), 0);
    EXPECT_EQ(buffer[12], 0xAA);

    // Numbers behave the same.
    const BYTE dword[] = {1, 0, 0, 0};
    ASSERT_EQ(RegSetValueEx(key_, "Messaging", REG_DWORD, dword, 4), ERROR_SUCCESS);
    DWORD value = 0;
    size = 2;
    EXPECT_EQ(RegQueryValueEx(key_, "Messaging", nullptr, reinterpret_cast<BYTE*>(&value), &size), S(ERROR_MORE_DATA));
    EXPECT_EQ(size, 4u);
    // A buffer whose capacity is not given is refused.
    EXPECT_EQ(RegQueryValueEx(key_, "Messaging", nullptr, buffer.data(), nullptr), S(ERROR_INVALID_PARAMETER));
}

TEST_F(RegistryApiTest, TheEightBitFormGivesUtf8TextWithItsNul)
{
    // Five UTF-16 units, but seven bytes in UTF-8, because the two letters outside ASCII take two
    // bytes each; the NUL makes eight.
    SetString("ProductLanguageID", u"Gr\u00fc\u00dfe");
    const BYTE dword[] = {7, 0, 0, 0};
    ASSERT_EQ(RegSetValueEx(key_, "Number", REG_DWORD, dword, 4), ERROR_SUCCESS);

    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExA(key_, "ProductLanguageID", nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    char text[8] = {};
    // Seven bytes would hold the text without its NUL, and that must still count as too small.
    size = 7;
    EXPECT_EQ(RegQueryValueExA(key_, "ProductLanguageID", nullptr, reinterpret_cast<BYTE*>(text), &size),
              S(ERROR_MORE_DATA));
    size = sizeof(text);
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExA(key_, "ProductLanguageID", &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // The literal is split before the last letter because "e" is a hex digit and would join the
    // escape \x9F. The length of 8 takes in the closing NUL.
    EXPECT_EQ(std::string(text, size), std::string("Gr\xC3\xBC\xC3\x9F" "e", 8));

    DWORD number = 0;
    size = 4;
    // Only text is converted; a REG_DWORD comes back as its own four bytes.
    ASSERT_EQ(RegQueryValueExA(key_, "Number", nullptr, reinterpret_cast<BYTE*>(&number), &size), ERROR_SUCCESS);
    EXPECT_EQ(number, 7u);
}

TEST_F(RegistryApiTest, OpeningAMissingKeyFailsAndCreateMakesEveryLevel)
{
    // Starts as a non-null value so that the null checked below must have been written by the
    // failed open.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\BIOS", &key), S(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(key, nullptr);

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\BIOS", &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    // This level was never named as a target, only passed through while BIOS was created. Finding
    // it in lower case shows both that it exists and that case is ignored.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "hardware\\description", &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    HKEY bios = nullptr;
    // The path is taken relative to the open handle, not to the hive's root.
    ASSERT_EQ(RegOpenKeyEx(key, "SYSTEM\\bios", &bios), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(bios), ERROR_SUCCESS);
    // A handle is forgotten once closed, so a second close is reported, while closing a predefined
    // root, as below, succeeds.
    EXPECT_EQ(RegCloseKey(bios), S(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);

    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(bios, "BaseBoardProduct", nullptr, nullptr, &size), S(ERROR_INVALID_HANDLE));
    // 300 characters exceed the 255 that Windows allows in one key name.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, std::string(300, 'k'), &key), S(ERROR_INVALID_PARAMETER));
}

TEST_F(RegistryApiTest, EnumerationFollowsCreationOrderAndInfoCountsIt)
{
    // Neither in alphabetical order nor in order of length, so a listing that sorted the names
    // would fail.
    for (const char* name : {"Zeta", "alpha", "Display-Monitor-Number-1"}) {
        HKEY sub = nullptr;
        ASSERT_EQ(RegCreateKeyEx(key_, name, &sub), ERROR_SUCCESS);
        RegCloseKey(sub);
    }
    SetString("b", u"1");
    SetString("A", u"22");

    std::vector<std::string> keys;
    std::string name;
    for (DWORD i = 0; RegEnumKeyEx(key_, i, &name) == ERROR_SUCCESS; ++i) {
        keys.push_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Zeta", "alpha", "Display-Monitor-Number-1"}));
    EXPECT_EQ(RegEnumKeyEx(key_, 3, &name), S(ERROR_NO_MORE_ITEMS));
    // The last argument is the room for the name including its NUL: the name has 24 characters, so
    // 24 is too little and 25 fits.
    EXPECT_EQ(RegEnumKeyEx(key_, 2, &name, 24), S(ERROR_MORE_DATA));
    EXPECT_EQ(RegEnumKeyEx(key_, 2, &name, 25), ERROR_SUCCESS);

    DWORD type = 0;
    DWORD size = 0;
    // Index 1 is the second value written, "A"; its text "22" takes two units and the NUL, 6
    // bytes.
    ASSERT_EQ(RegEnumValue(key_, 1, &name, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(name, "A");
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(RegEnumValue(key_, 2, &name, &type, nullptr, &size), S(ERROR_NO_MORE_ITEMS));

    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
    // The longest name is counted without a NUL, giving 24, but the longest data includes it,
    // giving 6.
    ASSERT_EQ(RegQueryInfoKey(key_, &subKeys, &maxSubKey, &values, &maxName, &maxData), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxSubKey, 24u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxName, 1u);
    EXPECT_EQ(maxData, 6u);
    // Out parameters the caller does not want may be null. Nothing was created in this hive, so
    // its root counts no sub-keys.
    ASSERT_EQ(RegQueryInfoKey(HKEY_CLASSES_ROOT, &subKeys, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
}

TEST_F(RegistryApiTest, DeletionsAndHandlesToDeletedKeys)
{
    HKEY display = nullptr;
    // Creating the deeper key also makes Display1, which is then opened through the reused handle
    // variable.
    ASSERT_EQ(RegCreateKeyEx(key_, "Display1\\Capabilities", &display), ERROR_SUCCESS);
    RegCloseKey(display);
    ASSERT_EQ(RegOpenKeyEx(key_, "Display1", &display), ERROR_SUCCESS);
    const BYTE one[] = {1, 0, 0, 0};
    ASSERT_EQ(RegSetValueEx(display, "ddc_support", REG_DWORD, one, 4), ERROR_SUCCESS);

    // A key with sub-keys is refused, so deletion has to work upwards from the deepest key.
    EXPECT_EQ(RegDeleteKey(key_, "Display1"), S(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegDeleteKey(key_, "Display1\\Capabilities"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(key_, "Display1\\Capabilities"), S(ERROR_FILE_NOT_FOUND));

    EXPECT_EQ(RegDeleteKeyValue(key_, "Display1", "missing"), S(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteKeyValue(key_, "Absent", "ddc_support"), S(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteKeyValue(key_, "Display1", "DDC_SUPPORT"), ERROR_SUCCESS);
    DWORD size = 0;
    // The key still exists here, so a missing value gives not found; after the key itself is
    // deleted, the same query gives ERROR_KEY_DELETED.
    EXPECT_EQ(RegQueryValueEx(display, "ddc_support", nullptr, nullptr, &size), S(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteValue(display, "ddc_support"), S(ERROR_FILE_NOT_FOUND));

    EXPECT_EQ(RegDeleteKey(key_, "Display1"), ERROR_SUCCESS);
    // The handle outlives its key. A write through it must fail and not bring the key back.
    EXPECT_EQ(RegSetValueEx(display, "ddc_support", REG_DWORD, one, 4), S(ERROR_KEY_DELETED));
    EXPECT_EQ(RegQueryValueEx(display, "ddc_support", nullptr, nullptr, &size), S(ERROR_KEY_DELETED));
    RegCloseKey(display);

    // An empty path names the key of the handle itself, here the hive's root, which cannot be
    // deleted.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), S(ERROR_ACCESS_DENIED));
}

TEST_F(RegistryApiTest, AHandleSeesWhatAnotherStoreWrote)
{
    // The same key that SetUp opened, spelled as a list of levels because the store takes no
    // backslash paths.
    const std::vector<std::string> path{"Software", "Lumira", "Norvik Vistrel"};
    const BYTE two[] = {2, 0, 0, 0};
    ASSERT_EQ(RegistryStore(Root()).SetValue(RegistryHive::CurrentUser, path, "Pelto_Contrast", REG_DWORD, two),
              ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = 4;
    // The handle was open before the write, so a value remembered at opening time would be missed
    // here.
    ASSERT_EQ(RegQueryValueEx(key_, "Pelto_Contrast", nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
}

} // namespace
