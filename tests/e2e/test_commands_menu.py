"""Menus made by the page: a window menu above the web view whose items reach the page when
activated, popups, and every menu command's answer."""

import time
import unittest

import command_page
import harness

SCRIPT = r"""
const M = (command, args) => call('plugin:menu|' + command, args);
const rid = (answer) => answer.ok.rid;
await call('plugin:event|listen', {event: 'menu:activated', handler: hear('menu')});

const hello = await M('new', {kind: 'item', options: {id: 'hello', text: 'Hello', accelerator: 'Ctrl+Shift+K'}});
const wrap = await M('new', {kind: 'check', options: {id: 'wrap', text: 'Wrap', checked: false}});
const image = await call('plugin:image|new', {rgba: Array(16 * 16 * 4).fill(200), width: 16, height: 16});
const picture = await M('new', {kind: 'icon', options: {id: 'picture', text: 'Picture', icon: image.ok}});
const separator = await M('new', {kind: 'predefined', options: {item: 'separator'}});
const copy = await M('new', {kind: 'predefined', options: {item: 'copy'}});
const file = await M('new', {kind: 'submenu', options: {id: 'file', text: 'File', items: [rid(hello)]}});
const menu = await M('new', {kind: 'menu', options: {id: 'bar'}});
const built = {
  append: [await M('append', {rid: rid(menu), items: rid(file)}), await M('append', {rid: rid(file), items: [rid(copy)]})],
  prepend: await M('prepend', {rid: rid(file), items: [rid(wrap)]}),
  insert: await M('insert', {rid: rid(file), items: [rid(picture), rid(separator)], position: 2}),
};
built.items = await M('items', {rid: rid(file)});
built.get = await M('get', {rid: rid(menu), id: 'hello'});
built.set = await M('set_as_window_menu', {rid: rid(menu)});
built.menu = menu;
await sleep(300);
built.view = await call('plugin:webview|webview_position');
built.viewSize = await call('plugin:webview|webview_size');
built.window = await call('plugin:window|inner_size');
await report('built', built);

await step('pressed');
await until(() => (heard['menu'] || []).length >= 1);
await report('pressed', heard['menu'] || []);

const popped = await M('new', {kind: 'item', options: {id: 'popped', text: 'Popped'}});
const popupMenu = await M('new', {kind: 'menu', options: {items: [rid(popped)]}});
await report('popup', await M('popup', {rid: rid(popupMenu), at: {x: 100, y: 150}}));
await step('popup-keys');
await until(() => heard['menu'].length >= 2);
await report('popped', heard['menu']);

const item = rid(hello);
const state = {
  text: await M('text', {rid: item}),
  setText: await M('set_text', {rid: item, text: 'Hello again'}),
  textAfter: await M('text', {rid: item}),
  isEnabled: await M('is_enabled', {rid: item}),
  setEnabled: await M('set_enabled', {rid: item, enabled: false}),
  enabledAfter: await M('is_enabled', {rid: item}),
  setAccelerator: await M('set_accelerator', {rid: item, accelerator: 'Alt+F7'}),
  isChecked: await M('is_checked', {rid: rid(wrap)}),
  setChecked: await M('set_checked', {rid: rid(wrap), checked: true}),
  checkedAfter: await M('is_checked', {rid: rid(wrap)}),
  setIcon: await M('set_icon', {rid: rid(picture), icon: null}),
  removeAt: await M('remove_at', {rid: rid(file), position: 0}),
  remove: await M('remove', {rid: rid(file), item: rid(copy)}),
  itemsAfter: await M('items', {rid: rid(file)}),
  windowsMenu: await M('set_as_windows_menu_for_nsapp', {rid: rid(file)}),
  helpMenu: await M('set_as_help_menu_for_nsapp', {rid: rid(file)}),
};
const standard = await M('create_default');
state.defaultItems = await M('items', {rid: rid(standard)});
state.appMenu = await M('set_as_app_menu', {rid: rid(standard)});
await report('state', state);

await report('bad', {
  kind: await M('new', {kind: 'Tray'}),
  text: await M('new', {kind: 'item', options: {}}),
  accelerator: await M('set_accelerator', {rid: item, accelerator: 'Ctrl+Nothing'}),
  cycle: await M('append', {rid: rid(file), items: rid(file)}),
  menuAsItem: await M('append', {rid: rid(file), items: rid(menu)}),
  position: await M('insert', {rid: rid(file), items: rid(copy), position: 99}),
  checked: await M('is_checked', {rid: item}),
  closed: await M('text', {rid: 999999}),
  window: await M('set_as_window_menu', {rid: rid(menu), label: 'elsewhere'}),
  afterwards: await M('text', {rid: item}),
});
"""


class MenuCommands(unittest.TestCase):
    def test_window_menu_items_reach_the_page(self):
        with harness.Display() as display, \
                harness.PageServer({"/": command_page.page(SCRIPT)}) as server, \
                harness.Shell(harness.test_host(), display, frontend=server.url("/?v=3")) as shell:
            built = server.wait_for_report("built")
            self.assertEqual(built["append"], [{"ok": None}] * 2)
            self.assertEqual(built["prepend"], {"ok": None})
            self.assertEqual(built["insert"], {"ok": None})
            self.assertEqual([(i["id"], i["kind"]) for i in built["items"]["ok"]],
                             [("wrap", "check"), ("hello", "item"), ("picture", "icon"),
                              (built["items"]["ok"][3]["id"], "predefined"), (built["items"]["ok"][4]["id"], "predefined")])
            self.assertEqual(built["get"]["ok"]["id"], "hello")
            self.assertEqual(built["set"], {"ok": None})
            # The menu bar sits above the web view, inside the same client area.
            bar = built["view"]["ok"]["y"]
            self.assertGreater(bar, 0)
            self.assertEqual(built["view"]["ok"]["x"], 0)
            self.assertEqual(built["viewSize"]["ok"]["height"] + bar, built["window"]["ok"]["height"])

            window = shell.windows()[0]
            command_page.xdotool(display, "windowactivate", "--sync", window.id)
            command_page.xdotool(display, "key", "--clearmodifiers", "ctrl+shift+k")
            command_page.server_step(server, "pressed")
            pressed = server.wait_for_report("pressed")
            self.assertEqual([(m["event"], m["payload"]) for m in pressed], [("menu:activated", {"id": "hello"})])

            self.assertEqual(server.wait_for_report("popup"), {"ok": None})
            time.sleep(0.5)
            command_page.xdotool(display, "key", "Down", "Return")
            command_page.server_step(server, "popup-keys")
            self.assertEqual(server.wait_for_report("popped")[-1]["payload"], {"id": "popped"})

            state = server.wait_for_report("state")
            self.assertEqual(state["text"], {"ok": "Hello"})
            self.assertEqual(state["textAfter"], {"ok": "Hello again"})
            self.assertEqual((state["isEnabled"], state["enabledAfter"]), ({"ok": True}, {"ok": False}))
            self.assertEqual((state["isChecked"], state["checkedAfter"]), ({"ok": False}, {"ok": True}))
            for answer in ["setText", "setEnabled", "setAccelerator", "setChecked", "setIcon", "remove",
                           "windowsMenu", "helpMenu"]:
                self.assertEqual(state[answer], {"ok": None}, answer)
            self.assertEqual((state["removeAt"]["ok"]["id"], state["removeAt"]["ok"]["kind"]), ("wrap", "check"))
            self.assertEqual([i["id"] for i in state["itemsAfter"]["ok"]][:2], ["hello", "picture"])
            self.assertEqual(len(state["itemsAfter"]["ok"]), 3)
            self.assertEqual([i["kind"] for i in state["defaultItems"]["ok"]], ["submenu"] * 5)
            # The window showed the page's menu before; the application menu takes its place.
            self.assertEqual(state["appMenu"], {"ok": {"rid": built["menu"]["ok"]["rid"], "id": "bar"}})

            bad = server.wait_for_report("bad")
            self.assertTrue(bad["kind"]["error"].startswith('argument "kind" must be "menu"'))
            self.assertEqual(bad["text"], {"error": 'missing argument "text"'})
            self.assertEqual(bad["accelerator"],
                             {"error": 'argument "accelerator": unknown key "Nothing" in accelerator "Ctrl+Nothing"'})
            self.assertTrue(bad["cycle"]["error"].endswith("the submenu would hold itself"), bad)
            self.assertTrue(bad["menuAsItem"]["error"].endswith("is a menu, which cannot be an item; use a submenu"))
            self.assertEqual(bad["position"], {"error": 'argument "position" must be from 0 to 3, not 99'})
            self.assertTrue(bad["checked"]["error"].endswith("is an item, not a check item"))
            self.assertEqual(bad["closed"], {"error": "no resource with id 999999 (unknown or already closed)"})
            self.assertEqual(bad["window"], {"error": 'argument "label" names no open window: "elsewhere"'})
            self.assertEqual(bad["afterwards"], {"ok": "Hello again"})


if __name__ == "__main__":
    unittest.main()
