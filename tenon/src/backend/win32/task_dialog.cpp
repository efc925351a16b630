/*
 * Shows an error message in a Windows task dialog after converting the UTF-8 title and text to
 * wide strings, and writes the same message to standard error when the dialog cannot be shown.
 */
#include "backend/win32/task_dialog.hpp"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "platform/win32/wide_text.hpp"

namespace tenon::win32 {

void show_error_dialog(std::string_view title, std::string_view text) {
    const std::wstring wide_title = platform::wide_from_utf8(title);
    const std::wstring wide_text = platform::wide_from_utf8(text);
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    // Escape and the close button dismiss the dialog just as OK does, and the dialog grows to fit
    // long text.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = wide_title.c_str();
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = wide_text.c_str();
    if (const HRESULT shown = TaskDialogIndirect(&config, nullptr, nullptr, nullptr); FAILED(shown)) {
        // Without the common controls' version 6 there is no dialog; the report still goes out.
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                     static_cast<int>(text.size()), text.data());
    }
}

}  // namespace tenon::win32
