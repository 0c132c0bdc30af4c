// Tabrix's SMBIOS reads, each given the service's reply text, through the
// component's activation factory as a host calls it.
#include "Platform/winrt/ErrorInfo.h"
#include "Platform/winrt/HResultError.h"
#include "Tabrix/ActivationEntry.h"
#include "Tabrix/SMBiosHelperNative.h"
#include "fuzz/support/FixedReplyServer.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <string>

namespace {

using namespace Tabrix;

// Gets the factory by class name and asks it for the statics interface. Attach takes over the
// reference already held by the raw pointer, so the factory is not counted twice.
ComPtr<ISMBiosHelperNativeStatics> Statics()
{
    const std::u16string name(SMBiosHelperNativeClassName);
    Platform::WinRT::IActivationFactory* raw = nullptr;
    if (GetActivationFactory(&name, &raw) < 0 || !raw)
        std::abort();
    return ComPtr<Platform::WinRT::IActivationFactory>::Attach(raw).As<ISMBiosHelperNativeStatics>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzStateRoot();
    // Fetched once per process, after the state root is set, and reused by later inputs.
    static const auto statics = Statics();
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t read = input.Byte();
    // Must precede the read, since the server answers with the reply last set.
    Fuzz::InstalledFixedReplyServer().SetReply(0, std::string(input.Rest()));
    // An exception of another type is not caught here and ends the run. The first byte picks the
    // read: 9 % 7 is 2, ReadString.
    try {
        switch (read % 7) {
        case 0: (void)statics->ReadRawData(); break;
        case 1: {
            // A null list is skipped; otherwise the bytes of each element are fetched as well.
            if (auto list = statics->ReadType(1)) {
                for (std::uint32_t i = 0; i < list->Size(); ++i)
                    (void)list->GetAt(i)->bytes();
            }
            break;
        }
        case 2: (void)statics->ReadString(1, 5); break;
        case 3: (void)statics->ReadByte(4, 6); break;
        case 4: (void)statics->ReadWord(4, 18); break;
        case 5: (void)statics->ReadDWord(1, 8); break;
        default: (void)statics->ReadQWord(4, 8); break;
        }
    } catch (const Platform::HResultError&) {
        // every failure the reads document
    }
    return 0;
}
