/*
 * Tests what a host gets from the library's two entry points, GetActivationFactory and
 * CanUnloadNow, and from the objects behind them. The first tests cover which names give a factory
 * and what factories and instances answer to. The later ones follow ownership, with the live
 * object count showing when a list, instance or operation is really gone. The last test depends on
 * releasing references in a set order, since one forgotten pointer keeps the count above zero.
 */
#include "Platform/rpc/ScriptedRpcServer.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Tabrix/TabrixObjects.h"
#include "TabrixTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace Tabrix {
namespace {

using namespace Tabrix::Testing;
using Platform::WinRT::GetRestrictedErrorInfo;
using Platform::WinRT::IInspectable;
using Platform::WinRT::MakeVectorView;
using Platform::WinRT::TrustLevel;

class ActivationEntryTest : public Platform::Testing::PlatformTest {};

TEST_F(ActivationEntryTest, OnlyTheExactClassNamesAreActivatable)
{
    // Among the refused names are near misses in case, length and leading space, which would
    // expose a loose comparison.
    const struct {
        std::optional<std::u16string> name; // nullopt: a null name
        bool available;
    } cases[] = {
        {u"Tabrix.SMBiosHelperNative", true},  {u"Tabrix.SMBiosBytes", true},
        {u"tabrix.SMBiosBytes", false},        {u"Tabrix.SMBiosbytes", false},
        {u"TABRIX.SMBIOSHELPERNATIVE", false}, {u"Tabrix.SMBiosByte", false},
        {u"Tabrix.SMBiosBytess", false},       {u"Tabrix.SMBiosHelperNativ", false},
        {u"Tabrix.SMBiosHelperNative2", false}, {u" Tabrix.SMBiosBytes", false},
        {u"Tabrix", false},                    {u"", false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        const std::string shown = c.name ? Platform::Utf16ToUtf8(*c.name) : "(null)";
        SCOPED_TRACE(shown);
        IActivationFactory* factory = reinterpret_cast<IActivationFactory*>(0x1); // must be overwritten
        const HRESULT hr = GetActivationFactory(c.name ? &*c.name : nullptr, &factory);
        // Takes over the reference the call returned without adding one, so each factory is
        // released at the end of its pass.
        auto owned = ComPtr<IActivationFactory>::Attach(factory);
        auto info = GetRestrictedErrorInfo();
        if (c.available) {
            EXPECT_EQ(hr, S_OK);
            ASSERT_TRUE(owned);
            EXPECT_EQ(owned->GetRuntimeClassName(), *c.name);
            EXPECT_FALSE(info);
        } else {
            EXPECT_EQ(hr, CLASS_E_CLASSNOTAVAILABLE);
            EXPECT_FALSE(owned);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->code, CLASS_E_CLASSNOTAVAILABLE);
            // A null name still leaves an error record, with an empty message.
            EXPECT_EQ(info->message, c.name ? Platform::Utf16ToUtf8(*c.name) : "");
        }
    }
    // Both arguments are null and the answer is E_POINTER, so the missing output is reported ahead
    // of the missing name.
    EXPECT_EQ(GetActivationFactory(nullptr, nullptr), E_POINTER);
}

TEST_F(ActivationEntryTest, EveryRequestMakesANewFactory)
{
    auto first = Factory(SMBiosHelperNativeClassName);
    auto second = Factory(SMBiosHelperNativeClassName);
    // Both factories are still held here, so different addresses mean different objects and not a
    // reused block of memory.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_NE(Factory(SMBiosBytesClassName).Get(), Factory(SMBiosBytesClassName).Get());
}

TEST_F(ActivationEntryTest, FactoriesAndInstancesNameTheirClass)
{
    auto helperFactory = Factory(SMBiosHelperNativeClassName);
    ComPtr<ISMBiosHelperNativeStatics> statics;
    EXPECT_EQ(helperFactory.As(statics), S_OK);
    EXPECT_EQ(statics->GetRuntimeClassName(), u"Tabrix.SMBiosHelperNative");
    EXPECT_EQ(statics->GetTrustLevel(), TrustLevel::BaseTrust);
    auto helper = helperFactory->ActivateInstance();
    EXPECT_EQ(helper->GetRuntimeClassName(), u"Tabrix.SMBiosHelperNative");
    ComPtr<ISMBiosHelperNative> helperInstance;
    EXPECT_EQ(helper.As(helperInstance), S_OK);
    EXPECT_EQ(helper.As(statics), E_NOINTERFACE) << "the statics belong to the factory only";

    auto bytesFactory = Factory(SMBiosBytesClassName);
    EXPECT_EQ(bytesFactory.As(statics), E_NOINTERFACE) << "SMBiosBytes has no statics";
    auto bytes = bytesFactory->ActivateInstance();
    EXPECT_EQ(bytes->GetRuntimeClassName(), u"Tabrix.SMBiosBytes");
    EXPECT_EQ(bytes->GetTrustLevel(), TrustLevel::BaseTrust);
    ComPtr<Platform::WinRT::IAgileObject> agile;
    EXPECT_EQ(bytes.As(agile), S_OK);
    EXPECT_EQ(helperFactory.As(agile), S_OK);
}

TEST_F(ActivationEntryTest, NewSMBiosBytesHoldsNoListAndThenTheSameListObject)
{
    auto bytes = Factory(SMBiosBytesClassName)->ActivateInstance().As<ISMBiosBytes>();
    EXPECT_FALSE(bytes->bytes());

    ComPtr<ByteList> list = MakeVectorView<std::uint8_t>({1, 2, 3}, &LiveObjects());
    bytes->bytes(list);
    EXPECT_EQ(bytes->bytes().Get(), list.Get()) << "the stored list itself, not a copy";

    ByteList* stored = list.Get();
    // Drops the test's own reference, leaving the holder as the only owner. `stored` is compared
    // and never dereferenced.
    list = nullptr;
    EXPECT_EQ(bytes->bytes().Get(), stored);
    // The count is compared as a difference because the holder itself is counted as well.
    const auto before = LiveObjects().Count();
    bytes->bytes(nullptr);
    EXPECT_FALSE(bytes->bytes());
    EXPECT_EQ(LiveObjects().Count(), before - 1) << "the previous list is released";
}

TEST_F(ActivationEntryTest, CanUnloadNowOnlyWhenNoObjectLives)
{
    auto scripted = std::make_shared<Platform::Rpc::ScriptedRpcServer>();
    // Lets the raw data read succeed with the two bytes 1 and 2, so the cases below have real
    // lists to hold.
    scripted->ScriptCommand("NorvikSysInfoRpcEndpoint", "SMBiosService", 1, std::nullopt,
                            Platform::Rpc::CommandScript::Reply(R"({"result":"AQI="})"));
    Platform::Rpc::InstallInProcessServer(scripted);
    // The count has to start at zero, or the S_FALSE results below would prove nothing about the
    // object under test.
    EXPECT_EQ(CanUnloadNow(), S_OK);

    // Each case is a function, so its object is made inside the loop; objects built in the table
    // would all live at once. The factories used on the way are temporaries and are gone when the
    // function returns.
    const struct {
        const char* what;
        std::function<ComPtr<IInspectable>()> make;
    } cases[] = {
        {"factory", [] { return ComPtr<IInspectable>(Factory(SMBiosBytesClassName)); }},
        {"helper instance", [] { return Factory(SMBiosHelperNativeClassName)->ActivateInstance(); }},
        {"bytes instance", [] { return Factory(SMBiosBytesClassName)->ActivateInstance(); }},
        {"list", [] { return ComPtr<IInspectable>(Statics()->ReadRawData()); }},
        {"operation", [] { return ComPtr<IInspectable>(Statics()->ReadRawData_Async()); }},
        {"bytes holding a list", [] {
             auto bytes = Factory(SMBiosBytesClassName)->ActivateInstance().As<ISMBiosBytes>();
             // The list's only reference passes to the holder, so releasing the holder must free
             // both.
             bytes->bytes(Statics()->ReadRawData());
             return ComPtr<IInspectable>(bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto object = c.make();
        EXPECT_EQ(CanUnloadNow(), S_FALSE);
        object = nullptr;
        EXPECT_EQ(CanUnloadNow(), S_OK);
    }

    // Two separate reads, so the operation owns a list of its own and releasing the other one
    // cannot end it.
    auto list = Statics()->ReadRawData();
    auto operation = Statics()->ReadRawData_Async();
    list = nullptr;
    EXPECT_EQ(CanUnloadNow(), S_FALSE) << "the operation still lives";
    operation = nullptr;
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

} // namespace
} // namespace Tabrix
