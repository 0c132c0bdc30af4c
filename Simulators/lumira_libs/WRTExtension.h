// The exports of the simulated "WRTExtension.dll", Lumira's extension library:
// voice commands and the packaged start-up task. It records each call and
// hands the record out through a third export, for tests and `make run`.
#pragma once

extern "C" {

// The voice-command file, a zero-terminated UTF-16 text.
void InitVoiceCommand(const char16_t* file);
// Switches the start-up task of that name on or off.
void EnableStartupTask(bool enable, const char16_t* taskName);
// One line per call: "InitVoiceCommand <file>" or "EnableStartupTask <0|1> <name>".
const char* WRTExtensionRecord();

}
