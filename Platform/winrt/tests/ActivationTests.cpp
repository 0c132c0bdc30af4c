/*
 * Drives class activation from a class name to a factory, an instance and an error code.
 * RoGetActivationFactory is asked for names that come from two sources: classes registered inside
 * the process, and a JSON manifest that maps a class name to the path of a library. The fixture
 * writes that manifest and wraps the raw call, and its refusal check looks at the code, the empty
 * factory and the recorded error information together. The later tests go one layer down to
 * LoadActivationLibrary, to pin which paths may be loaded and how a loaded library counts its live
 * objects.
 */
#include "Platform/core/Text.h"
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Activation.h"
#include "Platform/winrt/ActivationLibrary.h"
#include "Platform/winrt/RuntimeClass.h"
#include "Platform/winrt/tests/TestComponent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace Platform::WinRT {
namespace {

namespace fs = std::filesystem;
using Testing::ITestWidget;

// Has to be an absolute path to a real library inside the build folder: the path test expects it
// to load as it stands, while its bare file name is refused.
const fs::path kComponent = WINRT_TEST_COMPONENT_PATH;

// A factory that can be obtained but makes no instances, enough for tests that look at the
// factory's own identity.
class PlainFactory final : public RuntimeClass<PlainFactory, IActivationFactory> {
public:
    std::u16string GetRuntimeClassName() override { return u"Test.Platform"; }
    ComPtr<IInspectable> ActivateInstance() override { ThrowHResult(E_NOTIMPL, "no instances"); }
};

class ActivationTests : public Platform::Testing::PlatformTest {
protected:
    // Replaces the whole manifest, since opening the stream truncates the old file. The stream is
    // a temporary that closes at the end of its statement, so the text is on disk before the next
    // activation reads it.
    void WriteManifest(const nlohmann::json& manifest)
    {
        fs::create_directories(ActivationManifestPath().parent_path());
        std::ofstream(ActivationManifestPath()) << manifest.dump();
    }

    // Turns the raw call into an owning pointer. Attach takes over the reference the call handed
    // out without adding another, so the factory is released once, by the caller's ComPtr. The
    // cast from void* is right because the interface asked for is IActivationFactory itself.
    HRESULT Activate(std::u16string_view name, ComPtr<IActivationFactory>& out)
    {
        // Starts null so that a refused call, which leaves the slot empty, gives an empty ComPtr
        // instead of a stray pointer.
        void* raw = nullptr;
        HRESULT hr = RoGetActivationFactory(name, IActivationFactory::IID, &raw);
        out = ComPtr<IActivationFactory>::Attach(static_cast<IActivationFactory*>(raw));
        return hr;
    }

    // The failure's code, a null factory and error information that names the class.
    void ExpectRefused(std::u16string_view name, HRESULT expected)
    {
        SCOPED_TRACE(Utf16ToUtf8(name));
        ComPtr<IActivationFactory> factory;
        EXPECT_EQ(Activate(name, factory), expected);
        EXPECT_FALSE(factory);
        auto info = GetRestrictedErrorInfo();
        // Stops this helper before info is dereferenced, but returns from the helper alone: the
        // calling test carries on with its next line.
        ASSERT_TRUE(info);
        EXPECT_EQ(info->code, expected);
        EXPECT_NE(info->message.find(Utf16ToUtf8(name)), std::string::npos) << info->message;
    }
};

TEST_F(ActivationTests, PlatformClassesAnswerOnlyToTheirExactName)
{
    // Counts runs of the registered creator, to tell a new factory per activation from a cached
    // one.
    int made = 0;
    ReplacePlatformClassForTest(u"Test.Platform", [&made] {
        ++made;
        return ComPtr<IActivationFactory>(MakeObject<PlainFactory>());
    });

    ComPtr<IActivationFactory> first, second;
    ASSERT_EQ(Activate(u"Test.Platform", first), S_OK);
    ASSERT_EQ(Activate(u"Test.Platform", second), S_OK);
    EXPECT_EQ(first->GetRuntimeClassName(), u"Test.Platform");
    // Both pointers are still held, so equal addresses could not come from memory used again: two
    // activations must give two factories.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(made, 2);

    // Near misses on either side of the name: other case, one letter short, one letter more and a
    // trailing space. A prefix match or a trimmed comparison would let one of them through.
    for (std::u16string_view other : {u"test.platform", u"Test.Platfor", u"Test.PlatformX", u"Test.Platform "})
        ExpectRefused(other, REGDB_E_CLASSNOTREG);

    // Besides testing the revocation, this drops the creator before the test returns. It captured
    // made by reference and must not be run after that variable is gone.
    RevokePlatformClassForTest(u"Test.Platform");
    ExpectRefused(u"Test.Platform", REGDB_E_CLASSNOTREG);
}

TEST_F(ActivationTests, EmptyNameAndNullSlotAreRefused)
{
    ComPtr<IActivationFactory> factory;
    EXPECT_EQ(Activate(u"", factory), E_INVALIDARG);
    // No manifest is written here, so the class is unknown as well. E_POINTER shows that the null
    // slot decides the result, not the failed lookup.
    EXPECT_EQ(RoGetActivationFactory(u"Test.Widget", IActivationFactory::IID, nullptr), E_POINTER);
}

TEST_F(ActivationTests, ManifestClassComesFromItsLibrary)
{
    // Both names lead to the same library, which serves one of them. That separates a name absent
    // from the manifest (REGDB_E_CLASSNOTREG) from one its library turns down
    // (CLASS_E_CLASSNOTAVAILABLE).
    WriteManifest({{"Test.Widget", kComponent.string()}, {"Test.Other", kComponent.string()}});

    auto factory = GetActivationFactory<IActivationFactory>(u"Test.Widget");
    EXPECT_EQ(factory->GetRuntimeClassName(), u"Test.Widget");
    auto widget = factory->ActivateInstance().As<ITestWidget>();
    EXPECT_EQ(widget->Answer(), 42);

    // Registered, but the library itself refuses the name.
    ExpectRefused(u"Test.Other", CLASS_E_CLASSNOTAVAILABLE);
    // Names compare exactly.
    ExpectRefused(u"test.widget", REGDB_E_CLASSNOTREG);
    ExpectRefused(u"Test.Widget2", REGDB_E_CLASSNOTREG);
}

TEST_F(ActivationTests, FactoryWithoutTheInterfaceAskedFor)
{
    WriteManifest({{"Test.Widget", kComponent.string()}});
    void* raw = nullptr;
    // ITestWidget belongs to the instances, not to their factory. The class is found, yet the
    // query for the interface fails and the slot stays null.
    EXPECT_EQ(RoGetActivationFactory(u"Test.Widget", ITestWidget::IID, &raw), E_NOINTERFACE);
    EXPECT_EQ(raw, nullptr);
}

TEST_F(ActivationTests, DamagedManifestRegistersNothing)
{
    // In order: JSON cut off after the colon, an array in place of an object, a path that is a
    // number, and an empty file. Each has the same effect as an unknown class, so a parse error
    // must not come out of activation.
    for (const char* text : {"{\"Test.Widget\":", "[\"Test.Widget\"]", "{\"Test.Widget\":7}", ""}) {
        SCOPED_TRACE(text);
        fs::create_directories(ActivationManifestPath().parent_path());
        std::ofstream(ActivationManifestPath()) << text;
        ComPtr<IActivationFactory> factory;
        EXPECT_EQ(Activate(u"Test.Widget", factory), REGDB_E_CLASSNOTREG);
    }
}

TEST_F(ActivationTests, LibraryPathMustBeAbsoluteAndInsideTheProgramsOrBuildsFolder)
{
    // A true copy of the working library, so a refusal can come only from where it lies and not
    // from its contents.
    const fs::path outsideCopy = Root() / "copy" / kComponent.filename();
    fs::create_directories(outsideCopy.parent_path());
    fs::copy_file(kComponent, outsideCopy);
    // Starts like the component's folder, but ".." leads out of it.
    const fs::path escaping = kComponent.parent_path() / fs::relative(outsideCopy, kComponent.parent_path());
    // The opposite of the escaping path: the link lies outside the allowed folder but its target
    // lies inside. Accepting one and refusing the other requires judging the resolved path, not
    // its spelling.
    const fs::path linkToComponent = Root() / "link.so";
    fs::create_symlink(kComponent, linkToComponent);
    const fs::path notALibrary = Root() / "copy" / "text.so";
    std::ofstream(notALibrary) << "not a library";

    struct Case {
        fs::path path;
        HRESULT expected;
    };
    // The codes keep three reasons apart: E_INVALIDARG for a path that is not absolute,
    // E_ACCESSDENIED for a place that is not allowed, and the module error for an allowed place
    // with nothing to load.
    const Case cases[] = {
        {kComponent.filename(), E_INVALIDARG},                       // bare name: no search path
        {fs::path("lib") / kComponent.filename(), E_INVALIDARG},     // relative
        {outsideCopy, E_ACCESSDENIED},
        {escaping, E_ACCESSDENIED},
        {kComponent.parent_path() / "missing.so", HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        {linkToComponent, S_OK},                                     // resolves into the build folder
        {kComponent, S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        // Declared inside the loop so it starts empty for each case; a non-null value then comes
        // from this very call.
        std::shared_ptr<const ActivationLibrary> library;
        EXPECT_EQ(LoadActivationLibrary(c.path, library), c.expected);
        EXPECT_EQ(library != nullptr, SUCCEEDED(c.expected));
        if (FAILED(c.expected)) {
            auto info = GetRestrictedErrorInfo();
            ASSERT_TRUE(info);
            EXPECT_EQ(info->code, c.expected);
        }
    }

    // With the program's folder there, its files are allowed; a file that is no library still fails.
    SetProgramFolderForTest(outsideCopy.parent_path());
    std::shared_ptr<const ActivationLibrary> library;
    // The same copy was refused with E_ACCESSDENIED above, so the changed program folder is what
    // admits it.
    EXPECT_EQ(LoadActivationLibrary(outsideCopy, library), S_OK);
    EXPECT_EQ(LoadActivationLibrary(notALibrary, library), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
}

TEST_F(ActivationTests, RefusedPathIsNotActivatedThroughTheManifest)
{
    const fs::path outsideCopy = Root() / kComponent.filename();
    fs::copy_file(kComponent, outsideCopy);
    WriteManifest({{"Test.Widget", outsideCopy.string()}});
    // The loader's own code must come through activation unchanged. The second manifest then
    // changes the expected code within the same process, so activation has to notice the replaced
    // file.
    ExpectRefused(u"Test.Widget", E_ACCESSDENIED);
    WriteManifest({{"Test.Widget", kComponent.filename().string()}});
    ExpectRefused(u"Test.Widget", E_INVALIDARG);
}

TEST_F(ActivationTests, SameLibraryIsLoadedOnceAndCountsItsObjects)
{
    std::shared_ptr<const ActivationLibrary> first, second;
    ASSERT_EQ(LoadActivationLibrary(kComponent, first), S_OK);
    ASSERT_EQ(LoadActivationLibrary(kComponent, second), S_OK);
    // Compares the pointers held by the two shared_ptrs: the second load has to hand back the same
    // object.
    EXPECT_EQ(first, second);

    // Walks the library's object count: nothing alive, then the factory, then factory and widget,
    // then the widget alone, then nothing. S_FALSE is also a success code, so the exact values are
    // compared instead of using SUCCEEDED.
    EXPECT_EQ(first->CanUnloadNow(), S_OK);
    ComPtr<IActivationFactory> factory;
    ASSERT_EQ(first->GetActivationFactory(u"Test.Widget", factory), S_OK);
    EXPECT_EQ(first->CanUnloadNow(), S_FALSE);
    auto widget = factory->ActivateInstance();
    // With the factory released, the widget alone must keep the library in use; unloading it now
    // would take away the code behind a live object.
    factory = nullptr;
    EXPECT_EQ(first->CanUnloadNow(), S_FALSE);
    widget = nullptr;
    EXPECT_EQ(first->CanUnloadNow(), S_OK);
}

} // namespace
} // namespace Platform::WinRT
