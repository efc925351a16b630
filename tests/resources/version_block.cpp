/*
 * Walks a version resource block as a tree of nodes. Each node holds a length, a value length and
 * a value type, a zero-terminated UTF-16 key, a 4-byte aligned value, and then 4-byte aligned
 * children inside the node's length. read_node records a node before descending, so the output is
 * in document order with depths. It returns the node's end so the parent can go on from there.
 */
#include "version_block.hpp"

namespace quorvanell::testing {
namespace {

constexpr std::size_t align_4(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

std::uint16_t u16_at(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Returns the end of the node that starts at `at`.
std::expected<std::size_t, std::string> read_node(std::span<const std::uint8_t> block, std::size_t at,
                                                  std::size_t limit, int depth, std::vector<VersionNode>& nodes) {
    if (at % 4 != 0) return std::unexpected("a node is not on a 4-byte boundary");
    if (limit < at + 6) return std::unexpected("a node header runs past its parent");
    VersionNode node{depth, at, u16_at(block, at), u16_at(block, at + 2), u16_at(block, at + 4), {}, 0, {}};
    const std::size_t end = at + node.length;
    // A length under 6 could not hold the node's own header.
    if (node.length < 6 || end > limit) return std::unexpected("a node runs past its parent");
    if (node.value_type > 1) return std::unexpected("a node has an unknown value type");

    std::size_t cursor = at + 6;
    for (;; cursor += 2) {
        if (cursor + 2 > end) return std::unexpected("a key is not terminated inside its node");
        const char16_t unit = u16_at(block, cursor);
        if (unit == 0) break;
        node.key.push_back(unit);
    }
    node.value_offset = align_4(cursor + 2);
    // Text value lengths count UTF-16 units, so 6 units take 12 bytes.
    const std::size_t value_bytes = node.value_type == 1 ? node.value_length * std::size_t{2} : node.value_length;
    if (value_bytes != 0) {
        if (node.value_offset + value_bytes > end) return std::unexpected("a value runs past its node");
        node.value.assign(block.begin() + node.value_offset, block.begin() + node.value_offset + value_bytes);
    }

    // Later code reaches the node by index because the children's push_back can reallocate the
    // vector, and node itself has been moved from.
    const std::size_t index = nodes.size();
    nodes.push_back(std::move(node));
    for (std::size_t child = align_4(nodes[index].value_offset + value_bytes); child < end;) {
        auto child_end = read_node(block, child, end, depth + 1, nodes);
        if (!child_end) return child_end;
        child = align_4(*child_end);
    }
    return end;
}

}  // namespace

std::expected<std::vector<VersionNode>, std::string> read_version_block(std::span<const std::uint8_t> block) {
    std::vector<VersionNode> nodes;
    auto end = read_node(block, 0, block.size(), 0, nodes);
    if (!end) return std::unexpected(end.error());
    // Trailing bytes after the root node fail here, padding included.
    if (*end != block.size()) return std::unexpected("the root node does not cover the whole block");
    return nodes;
}

}  // namespace quorvanell::testing
