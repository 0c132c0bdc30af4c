/*
 * Follows an interface pointer through the global interface table: registered on one thread,
 * fetched on another, then revoked or dropped by a reset. The test object exposes its reference
 * count, so each step can be checked by the references the table takes and gives back. The fixture
 * initialises COM for the test thread and creates the table object on first use.
 */
#include "Platform/com/ComClasses.h"
#include "Platform/com/ComRuntime.h"
#include "Platform/com/GlobalInterfaceTable.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Platform {
namespace {

// An object that counts its references and is never freed by them.
class Counted final : public WinRT::IUnknown {
public:
    // Offers IUnknown alone, which lets the tests ask for another interface and expect a refusal.
    HRESULT QueryInterface(const GUID& iid, void** object) noexcept override
    {
        if (iid != WinRT::IUnknown::IID) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() noexcept override { return ++references; }
    // Does not delete at zero, so the object can live on the stack and its count can be read after
    // the table has let go.
    ULONG Release() noexcept override { return --references; }
    std::atomic<ULONG> references{1};
};

class GlobalInterfaceTableTest : public Testing::PlatformTest {
protected:
    GlobalInterfaceTableTest() { EXPECT_TRUE(SUCCEEDED(CoInitialize())); }
    ~GlobalInterfaceTableTest() override
    {
        // The table pointer is released while COM is still initialised on this thread.
        if (table_) {
            table_->Release();
        }
        CoUninitialize();
    }
    IGlobalInterfaceTable* Table()
    {
        // Created lazily, so a test can change the class registry before the table is first
        // requested.
        if (!table_) {
            EXPECT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                       IGlobalInterfaceTable::IID, reinterpret_cast<void**>(&table_)),
                      S_OK);
        }
        return table_;
    }

    IGlobalInterfaceTable* table_ = nullptr;
};

TEST_F(GlobalInterfaceTableTest, AnotherThreadFetchesTheRegisteredPointerAndRevokingReleasesIt)
{
    Counted object;
    DWORD cookie = 0;
    ASSERT_EQ(Table()->RegisterInterfaceInGlobal(&object, WinRT::IUnknown::IID, &cookie), S_OK);
    // One reference from construction and one held by the table.
    EXPECT_EQ(object.references, 2u);

    void* fetched = nullptr;
    HRESULT result = E_FAIL;
    std::thread other([&] {
        // A failed assertion in here leaves only the lambda; the result then stays E_FAIL and the
        // check after the join fails too.
        ASSERT_TRUE(SUCCEEDED(CoInitialize()));
        IGlobalInterfaceTable* table = nullptr;
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                               IGlobalInterfaceTable::IID, reinterpret_cast<void**>(&table))));
        result = table->GetInterfaceFromGlobal(cookie, WinRT::IUnknown::IID, &fetched);
        table->Release();
        CoUninitialize();
    });
    other.join();
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(fetched, &object);
    // The fetch added a third reference, which belongs to the caller. The Release below brings the
    // count to 2, and revoking brings it to 1.
    EXPECT_EQ(object.references, 3u);
    object.Release();

    EXPECT_EQ(Table()->RevokeInterfaceFromGlobal(cookie), S_OK);
    EXPECT_EQ(object.references, 1u);
    // A cookie is good for one revocation; afterwards both revoking and fetching refuse it.
    EXPECT_EQ(Table()->RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
    EXPECT_EQ(Table()->GetInterfaceFromGlobal(cookie, WinRT::IUnknown::IID, &fetched), E_INVALIDARG);
    // The variable still held the object's address from the earlier fetch, so null shows that the
    // failed call cleared it.
    EXPECT_EQ(fetched, nullptr);
}

TEST_F(GlobalInterfaceTableTest, RefusesWhatTheObjectDoesNotOfferAndSurvivesTheClassRegistryReset)
{
    // Runs before the first Table() call, so creating the table has to work after the registry was
    // emptied.
    ResetComClassesForTest();
    Counted object;
    DWORD cookie = 0;
    EXPECT_EQ(Table()->RegisterInterfaceInGlobal(&object, IGlobalInterfaceTable::IID, &cookie), E_NOINTERFACE);
    EXPECT_EQ(Table()->RegisterInterfaceInGlobal(nullptr, WinRT::IUnknown::IID, &cookie), E_INVALIDARG);
    ASSERT_EQ(Table()->RegisterInterfaceInGlobal(&object, WinRT::IUnknown::IID, &cookie), S_OK);
    void* fetched = nullptr;
    // The cookie is valid here; it is the requested interface that the object refuses.
    EXPECT_EQ(Table()->GetInterfaceFromGlobal(cookie, IGlobalInterfaceTable::IID, &fetched), E_NOINTERFACE);
    // One registration is still live, so the reset itself must return the table's reference: the
    // count drops from 2 to 1.
    ResetGlobalInterfaceTableForTest();
    EXPECT_EQ(object.references, 1u);
    EXPECT_EQ(GlobalInterfaceCountForTest(), 0u);
}

} // namespace
} // namespace Platform
