#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "commands/builtin_groups.hpp"
#include "context/build_shell_context.hpp"
#include "core/runtime.hpp"
#include "fake_backend.hpp"

namespace tenon::testing {

// The application's real context and groups over the fake backend, with the window "main"
// open.
class CommandTest : public ::testing::Test {
protected:
    CommandTest() : runtime(quorvanell::build_shell_context({}), backend) {
        backend.attach(runtime);
        register_builtin_groups(runtime.commands());
        runtime.window_created("main");
        backend.windows["main"] = WindowState{};
    }

    CommandResult call(std::string_view group, std::string_view command, nlohmann::json args = nlohmann::json::object(),
                       std::string window = "main") {
        const CommandGroup* found = runtime.commands().find(group);
        EXPECT_NE(found, nullptr) << group;
        if (found == nullptr) return std::unexpected(std::string("no group"));
        auto entry = found->commands.find(std::string(command));
        EXPECT_NE(entry, found->commands.end()) << command;
        if (entry == found->commands.end()) return std::unexpected(std::string("no command"));
        Invocation invocation{std::string(command), std::move(args), window, window, {}, {}, calling_document};
        return entry->second.run(invocation, runtime);
    }

    // The answer of a call that must succeed.
    nlohmann::json answer(std::string_view group, std::string_view command,
                          nlohmann::json args = nlohmann::json::object()) {
        auto result = call(group, command, std::move(args));
        EXPECT_TRUE(result.has_value()) << group << "|" << command << ": " << result.error();
        return result.value_or(nlohmann::json("<failed>"));
    }

    // The error of a call that must fail.
    std::string error(std::string_view group, std::string_view command,
                      nlohmann::json args = nlohmann::json::object()) {
        auto result = call(group, command, std::move(args));
        EXPECT_FALSE(result.has_value()) << group << "|" << command << " answered " << result.value_or(nullptr);
        return result.has_value() ? std::string() : result.error();
    }

    // The token of the document that the fixture's calls come from.
    const std::string calling_document = "0123456789abcdef0123456789abcdef";
    FakeBackend backend;
    Runtime runtime;
};

}  // namespace tenon::testing
