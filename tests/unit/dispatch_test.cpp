/*
 * Checks how the runtime routes and dispatches page calls, using a backend whose main thread is
 * the test thread and whose posted work runs only when a test drains it. route_call is first
 * tested alone against access grants and a registry holding one "window" group of test commands.
 * dispatch_call is then driven through a Runtime: main-thread commands, and every answer, come
 * back as posted work that the fixture drains, while worker commands run on the pool. The tests
 * also cover cancellation when a page goes or the shell ends, escaped error texts,
 * Runtime::on_main called from worker threads, and the worker-count setting. Several test commands
 * signal the test through namespace-scope atomics, which the tests that wait on them reset first.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "environment.hpp"
#include "core/dispatch.hpp"
#include "core/printable_text.hpp"
#include "core/runtime.hpp"
#include "core/worker_pool.hpp"
#include "tenon/fatal.hpp"

namespace {

using nlohmann::json;
using tenon::CallSite;
using tenon::Command;
using tenon::CommandResult;
using tenon::Invocation;
using tenon::Runtime;

// The main thread is the test's; work posted to it waits until the test drains it.
class FakeBackend final : public tenon::Backend {
public:
    // Compares with the id captured when this backend was constructed, so the "main thread" is
    // whichever thread built the FakeBackend: the test thread in every test here.
    bool on_main_thread() const override { return std::this_thread::get_id() == main_; }
    // Only queues the work under the lock. Nothing runs until drain, which lets each test decide
    // when main-thread work and answers happen.
    void post_to_main(std::move_only_function<void()> work) override {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }
    void attach(tenon::BackendHost&) override {}
    tenon::BridgeEngine bridge_engine() const override { return {}; }
    void run_loop() override {}
    void quit_loop() override {}
    // Runtime code that asks the backend to run its queue gets the same effect as the test calling
    // drain.
    void run_posted_work() override { drain(); }
    std::expected<void, std::string> create_window(const tenon::WindowSpec&, const tenon::WindowPage&) override {
        return {};
    }
    void close_window(std::string_view) override {}
    void evaluate_script(std::string_view, std::string) override {}
    void show_error_dialog(std::string_view, std::string_view) override {}

    bool has_posted() {
        std::lock_guard lock(mutex_);
        return !posted_.empty();
    }

    // Runs what has been posted so far; true if there was anything.
    bool drain() {
        // The queue is swapped out under the lock and run outside it, so a posted item can post
        // more work without deadlocking on mutex_. Such new items wait for the next drain.
        std::vector<std::move_only_function<void()>> work;
        {
            std::lock_guard lock(mutex_);
            work.swap(posted_);
        }
        for (auto& item : work) item();
        // True when this batch held anything, so loops can tell a drain that made progress from an
        // idle one.
        return !work.empty();
    }

private:
    std::thread::id main_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::vector<std::move_only_function<void()>> posted_;
};

// A grant from the local origin for windows whose label matches the glob "main", carrying the
// given scope id. value() throws if the pattern fails to compile.
tenon::CommandGrant grant_for_main(std::optional<std::uint64_t> scope = std::nullopt) {
    return {tenon::LocalOrigin{}, {tenon::compile_glob_pattern("main").value()}, {}, scope};
}

tenon::ShellContext context_granting(std::initializer_list<std::string_view> commands, bool check_app_commands = false) {
    tenon::AccessRules rules;
    // Every listed command gets the same single grant with scope 4, which is why routed
    // invocations carry scope_ids {4}.
    for (std::string_view command : commands) rules.grants.emplace(std::string(command), std::vector{grant_for_main(4)});
    rules.check_app_commands = check_app_commands;
    return tenon::ShellContext{tenon::ShellConfig{}, nullptr, std::nullopt, std::nullopt, tenon::PackageIdentity{},
                               tenon::new_access_check({}, std::move(rules)), std::nullopt};
}

// Reflects what routing handed the command so tests can inspect it. Only the number of scopes is
// reported, not their ids.
CommandResult echo(const Invocation& call, Runtime&) {
    return json{{"command", call.command}, {"args", call.args}, {"window", call.window},
                {"scopes", call.scope_ids.size()}};
}

// Holds the thread of the last where_am_i run. A default id means it has not run since it was
// reset, which the one-worker test relies on.
std::atomic<std::thread::id> ran_on;
CommandResult where_am_i(const Invocation&, Runtime&) {
    ran_on = std::this_thread::get_id();
    return json("done");
}
// The dispatcher turns this exception into the error "command <name> failed: out of range", for
// main-thread and worker registrations alike.
CommandResult boom(const Invocation&, Runtime&) { throw std::runtime_error("out of range"); }
// The lambda captures runtime by reference. on_main blocks the worker until the main thread has
// run the lambda and returns its result, as the OnMain tests show.
CommandResult ask_main(const Invocation&, Runtime& runtime) {
    return runtime.on_main([&runtime] { return json(runtime.backend().on_main_thread()); });
}
std::atomic<bool> waiting_for_cancel;
// Sets the flag before spinning so the test knows the command is already running before it
// cancels. It returns normally only once its invocation's stop token is requested.
CommandResult until_cancelled(const Invocation& call, Runtime&) {
    waiting_for_cancel = true;
    while (!call.cancel.stop_requested()) std::this_thread::yield();
    return json("stopped");
}
// Holds its worker until the test lets it go, whatever happens to its page.
std::atomic<bool> hold_started, hold_released;
// Ignores the stop token, so only hold_released ends it. This keeps the only worker busy in the
// one-worker test.
CommandResult hold(const Invocation&, Runtime&) {
    hold_started = true;
    while (!hold_released) std::this_thread::yield();
    return json("held");
}
// Puts the caller's "path" argument, or an empty string if there is none, unescaped into the error
// so tests can see how error texts are escaped on the way out.
CommandResult echo_back_error(const Invocation& call, Runtime&) {
    return std::unexpected("cannot open " + call.args.value("path", std::string()));
}

// Pages reach these as "plugin:window|<name>". Thread::main or Thread::worker decides whether
// dispatch runs the command inline on the main thread or on the pool.
tenon::CommandGroup window_group() {
    return {"window",
            {{"inner_size", Command{Command::Thread::main, echo}},
             {"where", Command{Command::Thread::worker, where_am_i}},
             {"boom", Command{Command::Thread::main, boom}},
             {"boom_on_worker", Command{Command::Thread::worker, boom}},
             {"ask_main", Command{Command::Thread::worker, ask_main}},
             {"until_cancelled", Command{Command::Thread::worker, until_cancelled}},
             {"hold", Command{Command::Thread::worker, hold}},
             {"echo_back_error", Command{Command::Thread::main, echo_back_error}}}};
}

// Same window and web view label. Only the local origin matches grant_for_main, so remote_main is
// refused every granted command.
const CallSite local_main{"main", "main", tenon::LocalOrigin{}};
const CallSite remote_main{"main", "main", tenon::RemotePage{"https://elsewhere.example/"}};

TEST(RouteCall, AsksTheAccessCheckThenFindsTheGroupsCommand) {
    auto context = context_granting({"plugin:window|inner_size", "plugin:window|activity_name", "plugin:tray|new",
                                     "plugin:window", "plugin:window|where"});
    tenon::CommandRegistry registry;
    registry.add(window_group());

    struct Case {
        std::string_view command;
        const CallSite& site;
        std::string_view want_error;  // empty: routed
    };
    // The access check runs before lookup. A remote caller or an ungranted command gets "not
    // allowed by ACL" even when the command exists. Only a granted call is then looked up: a
    // missing group, a missing command or a bare group name gives "not found", and for plugin
    // calls the message names only the part after '|'. Names without "plugin:" are the
    // application's own commands. "window|inner_size" counts as one of them.
    const Case cases[] = {
        {"plugin:window|inner_size", local_main, ""},
        {"plugin:window|inner_size", remote_main, "Command plugin:window|inner_size not allowed by ACL"},
        {"plugin:window|set_size", local_main, "Command plugin:window|set_size not allowed by ACL"},
        {"plugin:tray|new", local_main, "Command new not found"},
        {"plugin:window|activity_name", local_main, "Command activity_name not found"},
        {"plugin:window", local_main, "Command plugin:window not found"},
        // The application's own commands: free from the local origin, but there are none.
        {"greet", local_main, "Command greet not found"},
        {"window|inner_size", local_main, "Command window|inner_size not found"},
        {"greet", remote_main, "Command greet not allowed by ACL"},
    };
    for (const Case& c : cases) {
        // Returns either the routed call or the exact error text that the page would receive.
        auto routed = tenon::route_call({std::string(c.command), json::object()}, c.site, context.access, registry);
        if (c.want_error.empty()) {
            EXPECT_TRUE(routed.has_value()) << c.command;
        } else {
            ASSERT_FALSE(routed.has_value()) << c.command;
            EXPECT_EQ(routed.error(), c.want_error);
        }
    }
}

TEST(RouteCall, HandsTheCommandItsNameArgumentsCallerAndTheScopesOfItsGrants) {
    auto context = context_granting({"plugin:window|inner_size"});
    tenon::CommandRegistry registry;
    registry.add(window_group());
    auto routed = tenon::route_call({"plugin:window|inner_size", json{{"a", 1}}}, local_main, context.access, registry);
    ASSERT_TRUE(routed.has_value());
    // The group prefix is stripped, so the command sees only its own name, and scope_ids lists the
    // scope of each matching grant.
    EXPECT_EQ(routed->invocation.command, "inner_size");
    EXPECT_EQ(routed->invocation.args, json({{"a", 1}}));
    EXPECT_EQ(routed->invocation.window, "main");
    EXPECT_EQ(routed->invocation.scope_ids, (std::vector<std::optional<std::uint64_t>>{4}));
}

TEST(RouteCall, HoldsTheApplicationsOwnCommandsToTheGrantsWhenAsked) {
    // Passing true for check_app_commands with no grants refuses even the local origin an
    // application command.
    auto context = context_granting({}, true);
    tenon::CommandRegistry registry;
    auto routed = tenon::route_call({"greet", json::object()}, local_main, context.access, registry);
    ASSERT_FALSE(routed.has_value());
    EXPECT_EQ(routed.error(), "Command greet not allowed by ACL");
}

class DispatchCall : public testing::Test {
protected:
    DispatchCall()
        : runtime(context_granting({"plugin:window|inner_size", "plugin:window|where", "plugin:window|boom",
                                    "plugin:window|boom_on_worker", "plugin:window|ask_main",
                                    "plugin:window|until_cancelled", "plugin:window|hold",
                                    "plugin:window|echo_back_error"}),
                  backend) {
        runtime.commands().add(window_group());
    }
    // Shutdown keeps draining main-thread work while it waits. Without that, a worker blocked in
    // on_main, or one posting its answer, could not finish within the grace.
    ~DispatchCall() override {
        EXPECT_TRUE(runtime.shut_down_workers(std::chrono::minutes(1), [this] { backend.drain(); }));
    }

    // Dispatches and collects the answers, draining the main thread's work until `count` came.
    std::vector<CommandResult> answers_of(std::string command, std::size_t count = 1, json args = json::object()) {
        // Once `count` answers have arrived, one more drain runs any later answer so that it shows
        // up in the vector and the size checks catch it.
        std::vector<CommandResult> answers;
        dispatch_into(answers, std::move(command), std::move(args));
        while (answers.size() < count) backend.drain();
        // Anything still posted would be a second answer.
        backend.drain();
        return answers;
    }

    // The callback checks it runs on the main thread, i.e. inside a drain. answers is captured by
    // reference and must outlive the call until it has been answered.
    void dispatch_into(std::vector<CommandResult>& answers, std::string command, json args = json::object()) {
        tenon::dispatch_call(runtime, {std::move(command), std::move(args)}, local_main,
                             [&answers, this](CommandResult result) {
                                 EXPECT_TRUE(backend.on_main_thread());
                                 answers.push_back(std::move(result));
                             });
    }

    // Drains in a tight loop with no timeout. If the answer never comes, the test hangs.
    void drain_until(const std::vector<CommandResult>& answers, std::size_t count) {
        while (answers.size() < count) backend.drain();
    }

    // Members are constructed in declaration order, so backend already exists when runtime is
    // built with it.
    FakeBackend backend;
    Runtime runtime;
};

TEST_F(DispatchCall, AnswersAMainThreadCommandAtOnce) {
    auto answers = answers_of("plugin:window|inner_size");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ((*answers[0])["command"], "inner_size");
}

// A refusal still reaches the callback, and it does so exactly once.
TEST_F(DispatchCall, AnswersARefusalOnce) {
    auto answers = answers_of("plugin:window|set_size");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].error(), "Command plugin:window|set_size not allowed by ACL");
}

TEST_F(DispatchCall, RunsAWorkerCommandOffTheMainThreadAndAnswersOnIt) {
    auto answers = answers_of("plugin:window|where");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(*answers[0], json("done"));
    // The command ran on another thread, yet the callback's check shows the answer came back on
    // the main thread.
    EXPECT_NE(ran_on.load(), std::this_thread::get_id());
}

TEST_F(DispatchCall, AWorkerCommandReachesTheMainThreadThroughOnMain) {
    auto answers = answers_of("plugin:window|ask_main");
    ASSERT_EQ(answers.size(), 1u);
    // true shows that the on_main work ran inside a drain on the test thread, which is this
    // backend's main thread.
    EXPECT_EQ(*answers[0], json(true));
}

TEST_F(DispatchCall, ACommandThatThrowsIsAnsweredWithTheError) {
    for (std::string command : {"plugin:window|boom", "plugin:window|boom_on_worker"}) {
        auto answers = answers_of(command);
        ASSERT_EQ(answers.size(), 1u) << command;
        // For example, "plugin:window|boom" gives "command boom failed: out of range": the prefix
        // up to '|' is dropped from the name.
        EXPECT_EQ(answers[0].error(), "command " + command.substr(command.find('|') + 1) + " failed: out of range");
    }
}

TEST_F(DispatchCall, RunningWorkIsAskedToStopWhenItsPageGoes) {
    std::vector<CommandResult> answers;
    waiting_for_cancel = false;
    dispatch_into(answers, "plugin:window|until_cancelled");
    while (!waiting_for_cancel) std::this_thread::yield();
    // Requesting stop lets the command return on its own. Its normal result "stopped" is the
    // answer delivered.
    runtime.page_gone("main");
    drain_until(answers, 1);
    EXPECT_EQ(*answers[0], json("stopped"));
    // The next page of the web view starts afresh.
    answers.clear();
    // After page_gone, a later call from the same label runs normally.
    dispatch_into(answers, "plugin:window|where");
    drain_until(answers, 1);
    EXPECT_EQ(*answers[0], json("done"));
}

TEST_F(DispatchCall, RunningWorkIsAskedToStopWhenTheShellEnds) {
    std::vector<CommandResult> answers;
    waiting_for_cancel = false;
    dispatch_into(answers, "plugin:window|until_cancelled");
    while (!waiting_for_cancel) std::this_thread::yield();
    // Stop is requested on running work. True means the worker finished within the grace, while
    // the drain served any posted work.
    EXPECT_TRUE(runtime.shut_down_workers(std::chrono::minutes(1), [this] { backend.drain(); }));
    // The worker's answer may be posted after the last drain inside shutdown. This drain delivers
    // it.
    backend.drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(*answers[0], json("stopped"));
}

TEST(DispatchCallOnOneWorker, WorkQueuedForAPageThatHasGoneIsAnsweredUnrun) {
    // The setting is read when the pool is created, so it must be set before the first worker
    // dispatch.
    tenon::testing::set_environment("TENON_WORKER_THREADS", "1");
    FakeBackend backend;
    Runtime runtime(context_granting({"plugin:window|hold", "plugin:window|where"}), backend);
    runtime.commands().add(window_group());
    std::vector<std::string> answers;
    auto dispatch = [&](std::string command) {
        tenon::dispatch_call(runtime, {std::move(command), json::object()}, local_main, [&](CommandResult result) {
            answers.push_back(result ? result->get<std::string>() : result.error());
        });
    };
    // These are namespace globals shared with other tests, so they are reset before this test
    // waits on them.
    hold_started = hold_released = false;
    ran_on = std::thread::id();
    dispatch("plugin:window|hold");  // makes the pool, of one worker
    // Unset right after the pool exists, so later tests in the process do not see it.
    tenon::testing::unset_environment("TENON_WORKER_THREADS");
    while (!hold_started) std::this_thread::yield();
    // With the single worker held, where_am_i is queued behind hold when page_gone runs. It is
    // answered with an error and never runs, so ran_on keeps its default id.
    dispatch("plugin:window|where");
    runtime.page_gone("main");
    hold_released = true;
    while (answers.size() < 2) backend.drain();
    EXPECT_EQ(answers, (std::vector<std::string>{"held", "the page that made the call has gone"}));
    EXPECT_EQ(ran_on.load(), std::thread::id());
    EXPECT_TRUE(runtime.shut_down_workers(std::chrono::minutes(1), [&] { backend.drain(); }));
}

TEST_F(DispatchCall, AWorkerWaitingForTheMainThreadIsLetGoWhenTheGraceEnds) {
    std::vector<CommandResult> answers;
    dispatch_into(answers, "plugin:window|ask_main");
    while (!backend.has_posted()) std::this_thread::yield();
    // Nobody serves the main thread: the worker's wait cannot be met.
    runtime.shut_down_workers(std::chrono::milliseconds(1), [] {});
    // That answer is itself posted work, so it arrives only through draining.
    drain_until(answers, 1);
    EXPECT_EQ(answers[0].error(), "the shell has ended");
}

TEST_F(DispatchCall, ErrorTextsShowWhatThePageSentEscaped) {
    struct Case {
        std::string command;
        json args;
        std::string want;
    };
    const Case cases[] = {
        {std::string("gre\0et", 6), json::object(), "Command gre\\u0000et not found"},
        {"plugin:window|\x1b[2Jset", json::object(), "Command plugin:window|\\u001b[2Jset not allowed by ACL"},
        {"plugin:window|echo_back_error", {{"path", "a\r\nb\u202e"}}, "cannot open a\\u000d\\u000ab\\u202e"},
        {"plugin:window|echo_back_error", {{"path", "plain \\ name.png"}}, "cannot open plain \\ name.png"},
    };
    for (const Case& c : cases) {
        auto answers = answers_of(c.command, 1, c.args);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].error(), c.want) << c.command;
    }
}

TEST(EscapeUnprintable, EscapesControlAndInvisibleCharactersOnly) {
    struct Case {
        std::string_view text, want;
    };
    const Case cases[] = {
        {"plugin:window|inner_size", "plugin:window|inner_size"},
        {"Größe – 大小", "Größe – 大小"},
        {"back\\slash \\u0000", "back\\slash \\u0000"},
        {std::string_view("a\0b", 3), "a\\u0000b"},
        {"\t\n\x7f", "\\u0009\\u000a\\u007f"},
        {"plain~\x7f", "plain~\\u007f"},  // DEL in otherwise plain ASCII
        {"\u0085\u200b\u2028\u202e\u2066\ufeff", "\\u0085\\u200b\\u2028\\u202e\\u2066\\ufeff"},
        {"tag\U000E0041", "tag\\u{e0041}"},
        {"stray\xff\xc3", "stray\\xff\\xc3"},
        {"\xc0\x80", "\\xc0\\x80"},              // an overlong NUL
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
    };
    for (const Case& c : cases) {
        const std::string once = tenon::escape_unprintable(c.text);
        EXPECT_EQ(once, c.want) << c.text;
        EXPECT_EQ(tenon::escape_unprintable(once), once) << "escaped twice: " << c.text;
    }
}

// What a worker's wait for the main thread answers, with the main thread serving it.
template <class Work>
auto on_main_from_a_worker(FakeBackend& backend, Runtime& runtime, Work work) {
    // Optional because the result type may lack a default constructor. It is filled on the worker
    // thread, and the join before it is read makes that write visible to this thread.
    std::optional<decltype(runtime.on_main(work))> answer;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        answer.emplace(runtime.on_main(work));
        done = true;
    });
    while (!done) backend.drain();
    worker.join();
    return std::move(*answer);
}

TEST(OnMain, AnswersTheWorksResultAndPassesItsOwnErrorOn) {
    FakeBackend backend;
    Runtime runtime(context_granting({}), backend);
    EXPECT_EQ(on_main_from_a_worker(backend, runtime, [] { return 7; }), 7);
    // Work that returns nothing still yields a result whose has_value() reports success.
    EXPECT_TRUE(on_main_from_a_worker(backend, runtime, [] {}).has_value());
    using Lookup = std::expected<int, std::string>;
    auto missing = on_main_from_a_worker(backend, runtime, [] { return Lookup(std::unexpect, "no such window"); });
    // Work that already returns a std::expected gets that same type back, not a nested one, so its
    // own error passes through unchanged.
    static_assert(std::is_same_v<decltype(missing), Lookup>);
    EXPECT_EQ(missing, Lookup(std::unexpect, "no such window"));
}

TEST(OnMain, PassesTheWorksExceptionBack) {
    FakeBackend backend;
    Runtime runtime(context_granting({}), backend);
    std::atomic<bool> caught = false;
    std::thread worker([&] {
        try {
            (void)runtime.on_main([]() -> int { throw std::runtime_error("no such window"); });
        } catch (const std::runtime_error& error) {
            caught = std::string(error.what()) == "no such window";
        }
    });
    while (!caught && !backend.drain()) std::this_thread::yield();
    worker.join();
    EXPECT_TRUE(caught);
}

TEST(OnMain, AnswersThatTheShellHasEndedOnceNothingServesTheMainThread) {
    FakeBackend backend;
    Runtime runtime(context_granting({}), backend);
    // With nothing running, shutdown succeeds at once.
    EXPECT_TRUE(runtime.shut_down_workers(std::chrono::minutes(1), [] {}));
    using Answer = std::expected<int, std::string>;
    Answer answer;
    std::thread worker([&] { answer = runtime.on_main([] { return 1; }); });
    worker.join();
    EXPECT_EQ(answer, Answer(std::unexpect, "the shell has ended"));
    // After shutdown, on_main answers the error without posting anything, so drain finds nothing
    // to run.
    EXPECT_FALSE(backend.drain());
}

TEST(WorkerCount, TakesAPositiveSettingElseOnePerProcessor) {
    struct Case {
        std::optional<std::string_view> setting;
        unsigned processors;
        std::size_t want;
    };
    // A setting counts only if its whole text is a positive whole number. Otherwise, including
    // "0", "-2", "", " 4" and "4x", it falls back to the processor count, and 0 processors gives
    // 1. The setting is not capped by the processor count: "64" with 2 processors gives 64.
    const Case cases[] = {
        {std::nullopt, 8, 8}, {"3", 8, 3}, {"64", 2, 64}, {"0", 8, 8},   {"-2", 8, 8},
        {"", 8, 8},           {"4x", 8, 8}, {" 4", 8, 8}, {"abc", 8, 8}, {std::nullopt, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tenon::worker_count(c.setting, c.processors), c.want) << c.setting.value_or("<unset>");
    }
}

}  // namespace
