// The requests of the display service's session pipes: 512-byte records
// that the display-service client sends, mostly window operations carried
// out by the service's helper, answered in the same record. The status word
// is the answer's only result unless a field below says otherwise.
#pragma once

#include "Vistrel/plugins/service/PipeRecord.h"

#include <cstddef>
#include <cstdint>

namespace Lumira::SessionPipe {

inline constexpr std::size_t RecordSize = 512;

enum Request : std::uint32_t {
    SetWindowPos = 1,
    SetWindowPlacement = 2,
    RestoreWindow = 3,
    PostWindowMessage = 4,
    HitTestPoint = 7,
    AsyncKeyState = 8,
    TopMost = 9,
    HitTestCursor = 10,
    ShowWindow = 11,
    Certificate = 12,
    Flag13 = 13,
    Flag14 = 14,
    Values15 = 15,
    Value16 = 16,
    Value17 = 17,
    Request18 = 18,
    Values19 = 19,
    Flag20 = 20,
    Flag21 = 21,
    Flag22 = 22,
    Flag23 = 23,
    Flag24 = 24,
    Pair25 = 25,
    Rect26 = 26,
    Rect27 = 27,
    Values28 = 28,
    Values29 = 29,
    Values30 = 30,
    Flag31 = 31,
    InputQuery = 40,
    AutoPivot = 1001,
    UacPromptNotify = 1002,
    PcMode = 1003,
    Panel = 1004,
    PanelPair = 1005,
    ProductPanel = 1006,
    FirstRun = 1007,
};

// The window every window operation names (1 to 4, 7, 9, 10, 11).
inline constexpr U64Field Window{12};

// SetWindowPos (1), as the Windows function takes it.
inline constexpr U64Field InsertAfter{20};
inline constexpr U32Field X{28};
inline constexpr U32Field Y{32};
inline constexpr U32Field Width{36};
inline constexpr U32Field Height{40};
inline constexpr U32Field PositionFlags{44};

// SetWindowPlacement (2), without the placement's own length.
inline constexpr U32Field PlacementFlags{20};
inline constexpr U32Field PlacementShow{24};
inline constexpr U32Field MinimizedX{28};
inline constexpr U32Field MinimizedY{32};
inline constexpr U32Field MaximizedX{36};
inline constexpr U32Field MaximizedY{40};
inline constexpr RectField NormalPosition{44};

// PostWindowMessage (4), and the point of HitTestPoint (7) in LParam: x in
// the low 16 bits, y in the next 16.
inline constexpr U32Field Message{20};
inline constexpr U64Field WParam{24};
inline constexpr U64Field LParam{32};

// AsyncKeyState (8): the virtual key, sign-extended; the key state comes back
// in the low 16 bits of the status. The hit tests (7, 10) answer there too.
inline constexpr U64Field VirtualKey{12};
// TopMost (9): 1 makes the window top-most, 0 not.
inline constexpr U64Field TopMostSwitch{24};
// ShowWindow (11): the show command, sign-extended.
inline constexpr U64Field ShowCommand{24};
// Certificate (12): at most 199 characters.
inline constexpr WideTextField CertificateText{12, 400};

// The flag of 13, 14 and 20 to 24 (0 or 1).
inline constexpr U32Field Flag{12};
// The values of 15 to 19 and 25 to 28, and the answer of 25 and 40, in order.
inline constexpr U32Field First{12};
inline constexpr U32Field Second{16};
inline constexpr U32Field Third{20};
// The four words from +28 that 26 to 31 carry: the rectangle of 26 and 27,
// the second to fifth values of 28, the values of 29 and 30, the flag of 31.
inline constexpr U32Array Words{28, 4};
inline constexpr RectField Rect{28};

// The all-in-one requests (1001 to 1007). 1001's sub-request at +12:
enum AutoPivotRequest : std::uint32_t {
    AutoPivotStartNotify = 1,
    AutoPivotStopNotify = 2,
    AutoPivotQuery = 3,
};
inline constexpr U32Field AutoPivotSub{12};
// 1001 sub 3's answer: orientation bits (bit n: n times 90 degrees) and a value.
inline constexpr U32Field AutoPivotBits{16};
inline constexpr U32Field AutoPivotValue{20};
// 1001 sub 1: the window the service posts to, and the message.
inline constexpr U64Field AutoPivotWindow{24};
inline constexpr U32Field AutoPivotMessage{32};
// 1002: the same, the window unaligned.
inline constexpr U64Field UacPromptWindow{12};
inline constexpr U32Field UacPromptMessage{20};
// 1003's flag and 1007's value.
inline constexpr U32Field ReportValue{12};
// 1004 to 1006: values at +12, +20 and +24, then the display identifier:
// 14 UTF-16 units and the zero.
inline constexpr U32Field PanelFirst{12};
inline constexpr U32Field PanelExtra{20};
inline constexpr U32Field PanelSecond{24};
inline constexpr WideTextField PanelIdentifier{28, 30};

} // namespace Lumira::SessionPipe
