#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tenon/access_check.hpp"

namespace tenon {

// A secret that page calls carry: 128 bits from the operating system's random source, new for
// every run. Never log or print it.
class InvokeKey {
public:
    explicit InvokeKey(std::string text) : text_(std::move(text)) {}

    // 32 lower-case hex digits.
    const std::string& text() const { return text_; }
    // Compares in time independent of where the texts differ.
    bool matches(std::string_view presented) const;

private:
    std::string text_;
};

InvokeKey new_invoke_key();

// Compares in time independent of where the texts differ.
bool same_secret(std::string_view secret, std::string_view presented);

// What names one document of a web view: 128 random bits as hex, drawn when the document's
// bridge asks for its key. Only the shell and that document's bridge world know it.
std::string new_document_token();

// What a document's calls present: the run's key of its kind, then its document token.
inline constexpr char document_token_separator = '.';
std::string presented_key(std::string_view key, std::string_view document);
struct PresentedKey {
    std::string_view key;
    std::string_view document;  // empty when the text holds none
};
PresentedKey split_presented_key(std::string_view presented);

// Which of this run's two keys a call presents. The local key is handed only to documents of
// the frontend location's origin; every other document gets the remote one.
enum class KeyKind { local, remote };

struct BridgeKeys {
    InvokeKey local = new_invoke_key();
    InvokeKey remote = new_invoke_key();

    std::optional<KeyKind> kind_of(std::string_view presented) const;
    const InvokeKey& of_kind(KeyKind kind) const { return kind == KeyKind::local ? local : remote; }
};

// Whether a call with a key of `kind` is heard from a page whose committed origin is `origin`.
// A mismatch means the document that got the key is not the one the web view shows now (or
// never was the local one), so the call is dropped.
bool key_fits_origin(KeyKind kind, const CallerOrigin& origin);

}  // namespace tenon
