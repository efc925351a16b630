#include "core/invoke_key.hpp"

#include <array>
#include <cstddef>

#include "platform/random_source.hpp"

namespace tenon {

bool InvokeKey::matches(std::string_view presented) const {
    if (presented.size() != text_.size()) return false;
    unsigned char difference = 0;
    for (std::size_t at = 0; at < text_.size(); ++at) {
        difference |= static_cast<unsigned char>(text_[at] ^ presented[at]);
    }
    return difference == 0;
}

InvokeKey new_invoke_key() {
    std::array<std::byte, 16> bits;
    platform::fill_random(bits);
    constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bits.size());
    for (std::byte bit : bits) {
        text.push_back(digits[std::to_integer<unsigned>(bit) >> 4]);
        text.push_back(digits[std::to_integer<unsigned>(bit) & 0xF]);
    }
    return InvokeKey(std::move(text));
}

}  // namespace tenon

namespace tenon {

std::optional<KeyKind> BridgeKeys::kind_of(std::string_view presented) const {
    // Both comparisons always run, so timing tells nothing about which one matched.
    const bool is_local = local.matches(presented);
    const bool is_remote = remote.matches(presented);
    if (is_local) return KeyKind::local;
    if (is_remote) return KeyKind::remote;
    return std::nullopt;
}

bool key_fits_origin(KeyKind kind, const CallerOrigin& origin) {
    return (kind == KeyKind::local) == std::holds_alternative<LocalOrigin>(origin);
}

}  // namespace tenon
