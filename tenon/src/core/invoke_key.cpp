/*
 * Makes this run's two invoke keys and each document's token from 16 random bytes apiece, joins a
 * key and token into the text a call presents, splits that text back apart and checks it. kind_of
 * finds which run key a presented key is, and key_fits_origin checks that kind against the
 * caller's origin.
 */
#include "core/invoke_key.hpp"

#include <array>
#include <cstddef>

#include "platform/random_source.hpp"

namespace tenon {

bool InvokeKey::matches(std::string_view presented) const { return same_secret(text_, presented); }

bool same_secret(std::string_view secret, std::string_view presented) {
    // Texts of different lengths give false at once; for equal lengths every byte pair is XORed
    // and ORed into difference, so the loop runs the full length wherever a mismatch lies ("ab"
    // against "ac" leaves difference 1, false).
    if (presented.size() != secret.size()) return false;
    unsigned char difference = 0;
    for (std::size_t at = 0; at < secret.size(); ++at) {
        difference |= static_cast<unsigned char>(secret[at] ^ presented[at]);
    }
    return difference == 0;
}

namespace {

// 128 bits from the operating system's random source, as 32 lower-case hex digits.
std::string random_hex() {
    std::array<std::byte, 16> bits;
    platform::fill_random(bits);
    constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bits.size());
    // High nibble first, so the byte 0x3F becomes "3f".
    for (std::byte bit : bits) {
        text.push_back(digits[std::to_integer<unsigned>(bit) >> 4]);
        text.push_back(digits[std::to_integer<unsigned>(bit) & 0xF]);
    }
    return text;
}

}  // namespace

InvokeKey new_invoke_key() { return InvokeKey(random_hex()); }

std::string new_document_token() { return random_hex(); }

std::string presented_key(std::string_view key, std::string_view document) {
    std::string text;
    text.reserve(key.size() + 1 + document.size());
    text += key;
    text += document_token_separator;
    text += document;
    return text;
}

PresentedKey split_presented_key(std::string_view presented) {
    auto at = presented.find(document_token_separator);
    // Keys are hex only, so the first separator ends the key; text with no separator is all key
    // with an empty document.
    if (at == std::string_view::npos) return {presented, {}};
    return {presented.substr(0, at), presented.substr(at + 1)};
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
