#pragma once

#include <array>
#include <vector>

#include "byte_order.hpp"

namespace quorvanell::icons {

struct IcnsMember {
    std::array<char, 4> type;  // an icns type that holds PNG data, e.g. "ic07" for 128 px
    Bytes png;
};

// An icns file holding the members in the order given.
Bytes icns_file(const std::vector<IcnsMember>& members);

}  // namespace quorvanell::icons
