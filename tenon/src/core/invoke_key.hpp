#pragma once

#include <string>
#include <string_view>

namespace tenon {

// The secret every page call carries: 128 bits from the operating system's random source, new
// for every run. It lives in the bridge script and nowhere else; never log or print it.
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

}  // namespace tenon
