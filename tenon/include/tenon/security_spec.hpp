#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tenon/ordered_map.hpp"

namespace tenon {

// A content-security policy: one policy text, or directive name -> its sources.
using ContentSecurityPolicy = std::variant<std::string, OrderedMap<std::vector<std::string>>>;

struct AssetScopeLists {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
    std::optional<bool> require_literal_leading_dot;
    bool operator==(const AssetScopeLists&) const = default;
};
// The paths the asset protocol may serve: a plain allow list, or allow and deny lists.
using AssetProtocolScope = std::variant<std::vector<std::string>, AssetScopeLists>;

struct AssetProtocol {
    bool enable = false;
    AssetProtocolScope scope = std::vector<std::string>{};
    bool operator==(const AssetProtocol&) const = default;
};

struct PlainPattern {
    bool operator==(const PlainPattern&) const = default;
};
struct IsolationPattern {
    std::filesystem::path dir;
    bool operator==(const IsolationPattern&) const = default;
};
// How the page bridge is wired into the page.
using BridgePattern = std::variant<PlainPattern, IsolationPattern>;

// A capability given inline in the configuration.
struct InlineCapability {
    std::string identifier;
    std::vector<std::string> windows;
    std::vector<std::string> permissions;
    bool operator==(const InlineCapability&) const = default;
};

struct SecuritySpec {
    std::optional<ContentSecurityPolicy> csp;
    std::optional<ContentSecurityPolicy> dev_csp;
    bool freeze_prototype = false;
    std::variant<bool, std::vector<std::string>> csp_modification_exemption = false;
    AssetProtocol asset_protocol;
    BridgePattern pattern = PlainPattern{};
    std::vector<InlineCapability> capabilities;
    std::optional<OrderedMap<std::string>> headers;

    bool operator==(const SecuritySpec&) const = default;
};

}  // namespace tenon
