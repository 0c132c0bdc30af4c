// The exports of the simulated "ColorspaceData.dll", Lumira's colour-space
// data library: six entry points, of which the system calls two. Its native
// gamut is a fixed panel's; it records each call for tests and `make run`.
#pragma once

extern "C" {

int InitMultiDisplayMap(int displayCount);
// Writes the value of a "NativeGamut" key (at most valueSize - 1 characters
// and a NUL) over the default in `value`; other keys leave the default. 1 when
// it wrote a value.
int ReadDisplayString(const char* section, const char* key, char* value, int valueSize, int display);
int setupDisplayColorspaceTableNameIndex();
int getDisplayNativeGamutValue();
int ReadDisplayKeys();
int ReadDisplayGammaRampTable();
// One line per call: "InitMultiDisplayMap <n>" or "ReadDisplayString <section> <key> <display>".
const char* ColorspaceDataRecord();

}
