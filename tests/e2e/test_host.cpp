// The real program with one change for the end-to-end tests: after the real
// build_shell_context, the frontend location becomes the URL in TENON_E2E_FRONTEND, a page
// the test serves on 127.0.0.1.

#include <cstdlib>
#include <utility>

#include "context/unwrap.hpp"
#include "start_up.hpp"
#include "tenon/fatal.hpp"
#include "tenon/thread.hpp"
#include "tenon/url.hpp"

namespace {

tenon::ShellContext build_test_context(tenon::AssetTable assets) {
    tenon::ShellContext context = quorvanell::build_shell_context(std::move(assets));
    const char* frontend = std::getenv("TENON_E2E_FRONTEND");
    if (frontend == nullptr) tenon::fatal("TENON_E2E_FRONTEND names no test page");
    context.config.build.frontend_location = quorvanell::unwrap(tenon::parse_url(frontend));
    return context;
}

}  // namespace

int main() {
    tenon::set_system_and_reported_thread_name("main");
    try {
        quorvanell::run_application({.build = build_test_context});
    } catch (const tenon::FatalStop&) {
        tenon::end_after_fatal_stop();
    }
    return 0;
}
