#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace quorvanell::testing {

// A resource type or name: a number, or a UTF-16 text.
using ResourceId = std::variant<std::uint16_t, std::u16string>;

struct Resource {
    ResourceId type;
    ResourceId name;
    std::uint16_t language = 0;
    std::vector<std::uint8_t> data;
};

// Reads a 32-bit .res file (what the resource compiler writes before it makes a COFF object):
// the leading empty entry that marks the format, then every resource in file order.
std::expected<std::vector<Resource>, std::string> read_res_file(std::span<const std::uint8_t> file);

}  // namespace quorvanell::testing
