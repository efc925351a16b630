#include "context/access/manifest_builder.hpp"
#include "context/access/manifests.hpp"

#include <string_view>

namespace quorvanell {
namespace {

constexpr std::string_view commands[] = {
    "from_bytes", "from_path", "new", "rgba", "size",
};

constexpr std::string_view default_members[] = {
    "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size",
};

}  // namespace

tenon::PluginPermissionList image_manifest() { return manifest_from(commands, default_members); }

}  // namespace quorvanell
