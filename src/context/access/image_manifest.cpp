/*
 * Describes the five image commands as a permission manifest with allow and deny entries for each,
 * whose default group allows all five.
 */
#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

#include <string_view>

namespace quorvanell {
namespace {

constexpr std::string_view commands[] = {
    "from_bytes", "from_path", "new", "rgba", "size",
};

constexpr std::string_view default_commands[] = {
    "new", "from_bytes", "from_path", "rgba", "size",
};

}  // namespace

tenon::PluginPermissionList image_manifest() { return manifest_from(commands, default_commands); }

}  // namespace quorvanell
