#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace quorvanell::testing {

// One node of a version resource, as stored.
struct VersionNode {
    int depth = 0;                // 0 for the root
    std::size_t offset = 0;       // from the start of the block
    std::uint16_t length = 0;     // the node with its children
    std::uint16_t value_length = 0;  // bytes, or UTF-16 units with the terminating zero for text
    std::uint16_t value_type = 0;    // 0 bytes, 1 text
    std::u16string key;
    std::size_t value_offset = 0;
    std::vector<std::uint8_t> value;
};

// Every node of the block in document order. Fails when a node or its key, value or children
// break the format's rules: nodes and values on 4-byte boundaries, children inside their parent.
std::expected<std::vector<VersionNode>, std::string> read_version_block(std::span<const std::uint8_t> block);

}  // namespace quorvanell::testing
