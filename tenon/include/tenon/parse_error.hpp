#pragma once

#include <string>

namespace tenon {

// Why a built-in literal (URL, version, glob pattern) did not parse. `describe` gives the
// diagnostic form that a fatal stop prints.
struct ParseError {
    std::string kind;     // "url", "semantic version", "glob pattern"
    std::string input;
    std::string message;

    std::string describe() const { return kind + " \"" + input + "\": " + message; }
};

}  // namespace tenon
