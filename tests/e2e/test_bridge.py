"""Page calls through both transports of the bridge, the access check and the origin rule."""

import contextlib
import unittest

import harness

# (command, arguments as JavaScript, answer the page gets)
CALLS = [
    # Granted calls reach their group's command.
    ("plugin:app|version", "{}", {"ok": "1.0.7"}),
    ("plugin:app|tenon_version", "{}", {"ok": "0.1.0"}),
    ("plugin:window|set_size", "{}", {"error": "Command plugin:window|set_size not allowed by ACL"}),
    ("plugin:Window|inner_size", "{}", {"error": "Command plugin:Window|inner_size not allowed by ACL"}),
    ("plugin:log|log", "{}", {"error": "Command plugin:log|log not allowed by ACL"}),
    # Granted, but no group or no command answers.
    ("plugin:tray|new", "{}", {"error": "Command new not found"}),
    ("plugin:tray|set_title", "{}", {"error": "Command set_title not found"}),
    ("plugin:window|activity_name", "{}", {"error": "Command activity_name not found"}),
    # The application's own commands are not held to the grants from its own origin; it has none.
    ("greet", "{}", {"error": "Command greet not found"}),
    ("window|inner_size", "{}", {"error": "Command window|inner_size not found"}),
    # Bad input is answered, not dropped, once the access check let the call through.
    ("plugin:app|version", "[1, 2]", {"error": "invalid call: the arguments must be a JSON object, not array"}),
    ("plugin:app|version", "null", {"error": "invalid call: the arguments must be a JSON object, not null"}),
    ("plugin:app|version", "deep(127)", {"ok": "1.0.7"}),
    ("plugin:app|version", "deep(128)",
     {"error": "invalid call: the arguments are nested deeper than 128 levels"}),
    ("plugin:app|version", "{blob: 'x'.repeat(16 * 1024 * 1024)}",
     {"error": "invalid call: the arguments are larger than the limit of 8388608 bytes"}),
    ("plugin:window|set_size", "[1, 2]", {"error": "Command plugin:window|set_size not allowed by ACL"}),
    ("plugin:tray|new", "deep(128)", {"error": "Command new not found"}),
]
GRANTED_CALL = ("plugin:app|version", {"ok": "1.0.7"})
TRANSPORTS = ["scheme", "message", "default"]

CALLS_JS = "[" + ",".join("[%r, () => (%s)]" % (command, args) for command, args, _ in CALLS) + "]"

PAGE = """<!doctype html><html><head><script src="/harness.js"></script></head><body><script>
// An object nested `levels` deep inside the arguments object.
function deep(levels) {
  let value = {};
  for (let i = 0; i < levels; ++i) value = {inner: value};
  return value;
}
(async () => {
  const calls = %s;
  const answers = {};
  for (const transport of %r) {
    const options = transport === 'default' ? undefined : {transport: transport};
    answers[transport] = [];
    for (const [command, args] of calls) answers[transport].push(await call(command, args(), options));
  }
  await report('answers', answers);

  // A call with a key that is not this run's gets no answer, and the message transport cannot be
  // reached from the page's own scripts at all.
  const forged = '0123456789abcdef0123456789abcdef';
  let schemeOutcome;
  try {
    const response = await fetch('tenon://call/' + encodeURIComponent('plugin:window|internal_toggle_maximize'), {
      method: 'POST', headers: {'Tenon-Call': forged + ' 1 2'}, body: '{}'});
    schemeOutcome = 'answered ' + response.status + ': ' + await response.text();
  } catch (error) {
    schemeOutcome = 'network error';
  }
  const handlers = window.webkit && window.webkit.messageHandlers;
  const messageOutcome = handlers && handlers.tenon ? 'reachable' : 'unreachable';
  const afterForged = [innerWidth, innerHeight];
  // The same call with the bridge's own key does change the window, so the check above can fail.
  const resized = new Promise((resolve) => { addEventListener('resize', resolve, {once: true}); setTimeout(resolve, 5000); });
  const genuine = await call('plugin:window|internal_toggle_maximize');
  await resized;
  await report('forged', {scheme: schemeOutcome, message: messageOutcome, afterForged: afterForged,
                          genuine: genuine, afterGenuine: [innerWidth, innerHeight]});

  await report('granted-here', await call(%r));
  location.href = new URLSearchParams(location.search).get('next');
})();
</script></body></html>""" % (CALLS_JS, TRANSPORTS, GRANTED_CALL[0])

ELSEWHERE = """<!doctype html><html><head><script src="/harness.js"></script></head><body><script>
(async () => {
  report('elsewhere', {
    scheme: await call(%r, {}, {transport: 'scheme'}),
    message: await call(%r, {}, {transport: 'message'}),
    own: await call('greet'),
  });
})();
</script></body></html>""" % (GRANTED_CALL[0], GRANTED_CALL[0])


class Bridge(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        stack = contextlib.ExitStack()
        cls.addClassCleanup(stack.close)
        cls.display = stack.enter_context(harness.Display())
        cls.other = stack.enter_context(harness.PageServer({"/": ELSEWHERE}))
        cls.server = stack.enter_context(harness.PageServer({"/": PAGE}))
        frontend = cls.server.url("/?v=3&next=" + cls.other.url("/"))
        cls.shell = stack.enter_context(harness.Shell(harness.test_host(), cls.display, frontend=frontend))
        cls.answers = cls.server.wait_for_report("answers")

    def test_every_call_gets_its_answer_on_every_transport(self):
        for transport in TRANSPORTS:
            for (command, args, want), got in zip(CALLS, self.answers[transport]):
                with self.subTest(transport=transport, command=command, args=args[:40]):
                    self.assertEqual(got, want)

    def test_a_call_with_a_forged_key_gets_no_answer_and_changes_nothing(self):
        forged = self.server.wait_for_report("forged")
        self.assertEqual(forged["scheme"], "network error")
        self.assertEqual(forged["message"], "unreachable")
        self.assertEqual(forged["afterForged"], [800, 600])
        self.assertEqual(forged["genuine"], {"ok": None})
        self.assertNotEqual(forged["afterGenuine"], [800, 600])

    def test_a_granted_call_is_refused_once_the_page_has_gone_to_another_origin(self):
        self.assertEqual(self.server.wait_for_report("granted-here"), GRANTED_CALL[1])
        refused = {"error": "Command %s not allowed by ACL" % GRANTED_CALL[0]}
        elsewhere = self.other.wait_for_report("elsewhere")
        self.assertEqual(elsewhere["scheme"], refused)
        self.assertEqual(elsewhere["message"], refused)
        # From a remote page the application's own commands are held to the grants too.
        self.assertEqual(elsewhere["own"], {"error": "Command greet not allowed by ACL"})


if __name__ == "__main__":
    unittest.main()
