#pragma once

#include <vector>

#include "tenon/access_table.hpp"

namespace quorvanell {

// The grants that follow from the default groups named by the "core" manifest: every command
// their members allow, keyed "plugin:<group>|<command>", callable from the local origin in the
// window "main".
tenon::OrderedMap<std::vector<tenon::CommandGrant>> grant_table(
    const tenon::OrderedMap<tenon::PluginPermissionList>& manifests);

}  // namespace quorvanell
