// The requests of the display service's generic pipe: 520-byte records that
// the display-service client and the application's own notices send, and
// that the service answers in the same record. Narrow texts are zero-
// terminated inside their fields.
#pragma once

#include "Vistrel/plugins/service/PipeRecord.h"

#include <cstddef>
#include <cstdint>

namespace Lumira::GenericPipe {

inline constexpr std::size_t RecordSize = 520;

enum Request : std::uint32_t {
    Texts = 3,
    WmiSupported = 6,
    WmiBrightness = 7,
    WmiLevels = 8,
    WmiSetBrightness = 9,
    RunProgram = 10,
    MachineText = 12,
    MachineData = 13,
    AppState = 14,
    CommandText = 15,
    WideGamutSwitch = 16,
    TextQuery = 17,
    WideGamutQuery = 18,
};

// The one value of a request or its answer (6, 7, 9, 14, 16, 18).
inline constexpr U32Field Value{16};

// The three texts of 3, 10, 12 and 13.
inline constexpr TextField FirstText{16, 300};
inline constexpr TextField SecondText{316, 100};
inline constexpr TextField ThirdText{416, 100};
// The machine registry writes (12, 13): key, value name, and the value as
// text (12) or as bytes (13).
inline constexpr TextField Key = FirstText;
inline constexpr TextField ValueName = SecondText;
inline constexpr TextField ValueText = ThirdText;
inline constexpr BytesField ValueData{416, 100};
// A program run (10): the first text stays empty.
inline constexpr TextField Program = SecondText;
inline constexpr TextField Switches = ThirdText;

// The command text of 15.
inline constexpr TextField Command{16, 200};

// The answer of 17: a narrow text; its result is any status but 0.
inline constexpr TextField AnswerText{16, 504};

// The brightness levels that 8 answers: their number, then the levels.
inline constexpr U32Field LevelCount{16};
inline constexpr U32Array Levels{20, 125};

} // namespace Lumira::GenericPipe
