"""The app and path commands from a real page: identity, folders of the running user, bad arguments."""

import os
import unittest

import command_page
import harness

SCRIPT = r"""
const A = (command, args) => call('plugin:app|' + command, args);
const P = (command, args) => call('plugin:path|' + command, args);
const app = {};
for (const command of ['version', 'name', 'tenon_version', 'identifier', 'bundle_type', 'supports_multiple_windows']) {
  app[command] = await A(command);
}
const appId = await A('register_listener', {event: 'app-ping', handler: hear('app-ping')});
await call('plugin:event|emit', {event: 'app-ping', payload: 'hello'});
await until(() => (heard['app-ping'] || []).length >= 1);
app.removed = await A('remove_listener', {event: 'app-ping', eventId: appId.ok});
await call('plugin:event|emit', {event: 'app-ping', payload: 'again'});
await sleep(200);
app.heard = heard['app-ping'];
await report('app', app);

const directories = {};
for (const directory of ['home', 'data', 'localData', 'config', 'cache', 'documents', 'downloads', 'pictures',
                         'music', 'videos', 'desktop', 'templates', 'public', 'fonts', 'runtime', 'temporary',
                         'executable', 'resource', 'appData', 'appLocalData', 'appConfig', 'appCache', 'appLog']) {
  directories[directory] = await P('resolve_directory', {directory: directory});
}
directories.numbered = await P('resolve_directory', {directory: 19, path: 'store/db.sqlite'});
await report('path', {
  directories: directories,
  basename: await P('basename', {path: '/srv/studio/scene.json', ext: '.json'}),
  dirname: await P('dirname', {path: '/srv/studio/scene.json'}),
  extname: await P('extname', {path: 'scene.tar.gz'}),
  is_absolute: [await P('is_absolute', {path: '/srv'}), await P('is_absolute', {path: 'srv'})],
  join: await P('join', {paths: ['a', 'b/../c', 'd']}),
  normalize: await P('normalize', {path: '/a/./b/../c/'}),
  resolve: await P('resolve', {paths: ['/x', 'y', '..', 'z']}),
});

await report('bad', {
  climb: await P('resolve_directory', {directory: 'appData', path: '../../../etc/passwd'}),
  absolute: await P('resolve_directory', {directory: 'appData', path: '/etc/passwd'}),
  unknown: await P('resolve_directory', {directory: 'secrets'}),
  join: await P('join', {paths: 'a'}),
  basename: await P('basename', {}),
  listener: await A('register_listener', {event: 'x y', handler: 1}),
  afterwards: await A('name'),
});
"""


class AppAndPathCommands(unittest.TestCase):
    def test_answers_name_the_application_and_the_users_folders(self):
        with harness.Display() as display, \
                harness.PageServer({"/": command_page.page(SCRIPT)}) as server, \
                harness.Shell(harness.test_host(), display, frontend=server.url("/?v=3")) as shell:
            app = server.wait_for_report("app")
            self.assertEqual(app["version"], {"ok": "1.0.7"})
            self.assertEqual(app["name"], {"ok": "quorvanell-studio"})
            self.assertEqual(app["tenon_version"], {"ok": "0.1.0"})
            self.assertEqual(app["identifier"], {"ok": "com.quorvanell.studio"})
            self.assertEqual(app["bundle_type"], {"ok": None})  # run from the build tree
            self.assertEqual(app["supports_multiple_windows"], {"ok": True})
            self.assertEqual(app["removed"], {"ok": None})
            self.assertEqual([m["payload"] for m in app["heard"]], ["hello"])

            path = server.wait_for_report("path")
            home = shell.home
            ident = "com.quorvanell.studio"
            want = {
                "home": home, "data": home + "/data", "localData": home + "/data", "config": home + "/config",
                "cache": home + "/cache", "documents": home + "/Documents", "downloads": home + "/Downloads",
                "pictures": home + "/Pictures", "music": home + "/Music", "videos": home + "/Videos",
                "desktop": home + "/Desktop", "templates": home + "/Templates", "public": home + "/Public",
                "fonts": home + "/data/fonts", "runtime": home + "/runtime",
                "temporary": os.environ.get("TMPDIR") or "/tmp", "executable": home + "/.local/bin",
                "resource": os.path.dirname(os.path.realpath(harness.test_host())),
                "appData": home + "/data/" + ident, "appLocalData": home + "/data/" + ident,
                "appConfig": home + "/config/" + ident, "appCache": home + "/cache/" + ident,
                "appLog": home + "/data/" + ident + "/logs",
                "numbered": home + "/data/" + ident + "/store/db.sqlite",
            }
            self.assertEqual(path["directories"], {name: {"ok": value} for name, value in want.items()})
            self.assertEqual(path["basename"], {"ok": "scene"})
            self.assertEqual(path["dirname"], {"ok": "/srv/studio"})
            self.assertEqual(path["extname"], {"ok": "gz"})
            self.assertEqual(path["is_absolute"], [{"ok": True}, {"ok": False}])
            self.assertEqual(path["join"], {"ok": "a/c/d"})
            self.assertEqual(path["normalize"], {"ok": "/a/c/"})
            self.assertEqual(path["resolve"], {"ok": "/x/z"})

            bad = server.wait_for_report("bad")
            self.assertEqual(bad["climb"],
                             {"error": 'argument "path" "../../../etc/passwd" climbs out of its base directory'})
            self.assertEqual(bad["absolute"], {"error": 'argument "path" "/etc/passwd" must be a relative path'})
            self.assertTrue(bad["unknown"]["error"].startswith('argument "directory" must name a base directory'))
            self.assertEqual(bad["join"], {"error": 'argument "paths" must be an array of texts, not a text'})
            self.assertEqual(bad["basename"], {"error": 'missing argument "path"'})
            self.assertTrue(bad["listener"]["error"].startswith('argument "event": invalid event name "x y"'))
            self.assertEqual(bad["afterwards"], {"ok": "quorvanell-studio"})


if __name__ == "__main__":
    unittest.main()
