/*
 * Runs the shell on Windows only as far as reporting why it cannot start. After checking that it
 * is on the main thread, it looks for an installed WebView2 runtime. It then shows an error dialog
 * that says either that none was found, or which version was found and which profile folder the
 * web view would use. The same text is returned as the ShellError.
 */
#include <string>

#include "backend/win32/task_dialog.hpp"
#include "backend/win32/webview2_runtime.hpp"
#include "backend/win32/webview_profile.hpp"
#include "commands/path_operations.hpp"
#include "platform/process.hpp"
#include "tenon/fatal.hpp"
#include "tenon/shell.hpp"

namespace tenon {
namespace {

constexpr std::string_view missing_runtime_text =
    "Could not find the WebView2 Runtime. Install Microsoft Edge WebView2 Runtime and start the "
    "application again.";

std::string cannot_host_text(const std::string& version, std::string_view identifier) {
    std::string text = "Found the WebView2 Runtime " + version +
                       ", but this build cannot host the WebView2 Runtime yet: it carries no WebView2 loader.";
    // The sentence about the profile folder is left out when the local data folder is unknown.
    if (auto profile = win32::webview_profile_folder(identifier)) {
        text += " The web view's profile would live in " + path_text(*profile) + ".";
    }
    return text;
}

}  // namespace

std::expected<void, ShellError> run_shell(ShellBuilder, ShellContext context) {
    if (!platform::on_process_main_thread()) fatal("the shell's event loop must be created on the main thread");

    const auto runtime = win32::installed_webview2_runtime();
    const std::string problem =
        runtime ? cannot_host_text(*runtime, context.config.identifier) : std::string(missing_runtime_text);
    win32::show_error_dialog("Error", problem);
    return std::unexpected(ShellError{problem});
}

}  // namespace tenon
