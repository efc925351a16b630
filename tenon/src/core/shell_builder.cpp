/*
 * Returns a ShellBuilder whose start-up step does nothing and succeeds.
 */
#include "tenon/shell.hpp"

namespace tenon {

ShellBuilder new_shell_builder() {
    return ShellBuilder{[](App&) -> std::expected<void, StartUpError> { return {}; }};
}

}  // namespace tenon
