// DDC/CI replies, which the monitor itself sends: the display object's Get VCP
// reader (into a reply buffer of the size the input names), its packed read
// and the capability reader's segments all read the replies the input lists.
#include "Platform/core/Clock.h"
#include "Vistrel/display/Capstring.h"
#include "Vistrel/display/DisplayCacheLayout.h"
#include "Vistrel/display/Driver.h"
#include "fuzz/support/FuzzClock.h"
#include "fuzz/support/FuzzDisplayCache.h"
#include "fuzz/support/FuzzInput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers the display's reads with the input's replies, one after another.
class ReplyDriver final : public CDriver {
public:
    BOOL LoadLib() override { return TRUE; }
    BOOL UnloadLib() override { return TRUE; }
    BOOL GetCardInfo(DWORD, CardInfo*) override { return FALSE; }
    BOOL GetEdidData(CDisplay*, BYTE*, DWORD*) override { return FALSE; }
    BOOL GetDriverInfo(DriverInfoRecord*) override { return FALSE; }
    BOOL SetDisplayString(CDisplay*, const std::string&) override { return FALSE; }
    DWORD GetDriverKind() override { return 0; }
    BOOL SendCommand(CDisplay*, const BYTE* bytes, DWORD length) override { return bytes && length > 0; }
    BOOL GetData(CDisplay*, BYTE* buffer, DWORD length) override
    {
        if (next >= replies.size()) {
            return FALSE;
        }
        const std::string& reply = replies[next++];
        std::memset(buffer, 0, length);
        std::memcpy(buffer, reply.data(), std::min<std::size_t>(reply.size(), length));
        return TRUE;
    }
    std::vector<std::string> replies;
    std::size_t next = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::shared_ptr<CCaching> cache = Fuzz::MakeFuzzDisplayCache("FuzzDdcReplies");
    Fuzz::UseAutoAdvancingClock();
    Fuzz::FuzzInput input(data, size);
    const DWORD replyRoom = input.Byte();
    const BYTE code = input.Byte();
    ReplyDriver driver;
    // Each reply: a length byte, then that many bytes.
    while (!input.Empty() && driver.replies.size() < 64) {
        const std::uint8_t length = input.Byte();
        std::string reply;
        for (std::uint8_t i = 0; i < length && !input.Empty(); ++i) {
            reply.push_back(static_cast<char>(input.Byte()));
        }
        driver.replies.push_back(reply);
    }

    std::uint8_t* record = cache->Record(0);
    std::memset(record, 0, DisplayCache::kRecordSize);
    record[DisplayCache::kEnumerated] = 1;
    record[DisplayCache::kDdcFlag] = 1;
    DisplayCache::WriteU32(record, DisplayCache::kPort, 0x10001);
    Fuzz::FuzzDisplay display;
    display.SetDriver(&driver);
    display.SetDisplayIndex(0);
    display.SetDdcSupported(TRUE);

    // Exactly the room named, so a read or write past it is seen.
    std::vector<BYTE> request(4);
    std::vector<BYTE> reply(replyRoom);
    DWORD requestLength = 4;
    DWORD replyLength = replyRoom;
    DWORD type = 0, maximum = 0, current = 0;
    if (display.getRange(code, &type, &maximum, &current, request.data(), &requestLength, reply.data(), &replyLength) &&
        (type > 0xFF || maximum > 0xFFFF || current > 0xFFFF))
        std::abort();

    driver.next = 0;
    (void)display.GetVCPPacked(code);

    driver.next = 0;
    CCapstring reader;
    std::vector<char> text(1024);
    DWORD length = static_cast<DWORD>(text.size());
    if (reader.getCaps(&display, text.data(), &length) && length > text.size())
        std::abort();
    display.SetDriver(nullptr);
    return 0;
}
