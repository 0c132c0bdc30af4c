// MessageBoxW, scripted: nobody is there to press a button, so each box is
// recorded (owner, text, caption, type) and answered at once with the next
// answer a test scripted, or, with none left, the box's default button (what
// Enter would press). A process started by a test takes its first answers
// from NORVIK_MESSAGE_BOX_ANSWERS ("2,1": Cancel, then OK).
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>
#include <vector>

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_TOPMOST = 0x00040000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace Platform {

// A null caption is "Error", as the system gives it. 0 with
// ERROR_INVALID_WINDOW_HANDLE for an owner that is gone, and with
// ERROR_INVALID_PARAMETER for a button set that does not exist.
int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type);

inline constexpr const char* MessageBoxAnswersVariable = "NORVIK_MESSAGE_BOX_ANSWERS";

// Answers for the next boxes, in order (in place of any left). One that is not a button of its box
// is passed over for the default button.
void ScriptMessageBoxAnswers(std::vector<int> answers);

struct ShownMessageBox {
    HWND owner = nullptr;
    std::string text;    // UTF-8
    std::string caption; // UTF-8
    UINT type = 0;
    int answer = 0;
};
std::vector<ShownMessageBox> ShownMessageBoxes();

} // namespace Platform
