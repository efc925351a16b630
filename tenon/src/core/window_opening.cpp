// A configured window: its first page, and the scripts every page of its web view starts with.

#include "core/bridge_script.hpp"
#include "core/page_scripts.hpp"
#include "core/page_url.hpp"
#include "core/runtime.hpp"

namespace tenon {

std::expected<void, std::string> Runtime::open_window(const WindowSpec& spec) {
    // A duplicate label or an unresolvable page URL fails before anything is built. The start
    // scripts are added in a fixed order: the bridge, the page API, the optional prototype freeze,
    // then any global API scripts.
    if (find(spec.label) != nullptr) return std::unexpected("a window labelled " + spec.label + " exists already");
    auto url = window_page_url(spec.url, context_.config.build.frontend_location);
    if (!url) return std::unexpected(url.error());

    WindowPage page{std::move(*url), {}};
    page.scripts.push_back({bridge_script(backend_.bridge_engine()), StartScript::World::bridge});
    page.scripts.push_back({page_api_script(), StartScript::World::page});
    if (context_.config.app.security.freeze_prototype) {
        page.scripts.push_back({std::string(freeze_prototype_source), StartScript::World::page});
    }
    if (context_.global_api_scripts) {
        // Global API scripts are pushed with only their source, so they take StartScript's default
        // world.
        for (std::string_view script : *context_.global_api_scripts) page.scripts.push_back({std::string(script)});
    }
    return backend_.create_window(spec, page);
}

}  // namespace tenon
