/*
 * Resolves the optional "label" argument to a window or web view that exists now, defaulting to
 * the caller's own, and checks both kinds of label against the runtime's window labels.
 */
#include "commands/labels.hpp"

#include <algorithm>

#include "core/runtime.hpp"

namespace tenon {
namespace {

// On an earlier argument failure this answers empty; an unknown label fails args but is still
// returned, so callers must check args.failed().
std::string existing_label(Arguments& args, std::string_view name, const std::string& caller,
                           const std::vector<std::string>& labels, std::string_view what) {
    std::string label = args.optional_text(name).value_or(caller);
    if (args.failed()) return {};
    if (std::ranges::find(labels, label) == labels.end()) {
        args.fail(name, "names no " + std::string(what) + ": \"" + label + "\"");
    }
    return label;
}

}  // namespace

std::string window_label(Arguments& args, const Invocation& invocation, const Runtime& runtime) {
    return existing_label(args, "label", invocation.window, runtime.window_labels(), "open window");
}

// A window's one web view carries the window's label.
std::string webview_label(Arguments& args, const Invocation& invocation, const Runtime& runtime) {
    return existing_label(args, "label", invocation.webview, runtime.window_labels(), "web view");
}

}  // namespace tenon
