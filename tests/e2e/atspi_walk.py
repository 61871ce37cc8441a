#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Walks varnelkompozitor's accessibility tree over AT-SPI, as a screen
reader reviews it, and checks what a blind user needs to find there.

  atspi_walk.py windows TITLE...   the frames titled so are up, and in every
                                   window each control shown, and whatever
                                   takes the focus, has a name, and no two
                                   siblings that take input sound alike
  atspi_walk.py menu ENTRY...      an open context menu with these entries
                                   is a child of the application
  atspi_walk.py submenu ENTRY ITEM...
                                   the open context menu's entry ENTRY holds
                                   an open submenu of these items
  atspi_walk.py no-menu            no context menu is in the tree
  atspi_walk.py dialog TITLE       a dialog titled so is up, its controls
                                   named as a window's are
  atspi_walk.py sounding           the melody view's roll tells the note
                                   that sounds now

Each check is tried again until it holds, for at most 20 seconds: the
program answers over the bus at its own pace. Exits 0 when the check held,
1 with what was wrong otherwise."""
import sys
import time

import pyatspi

DEADLINE_S = 20
INPUT_ROLES = {
    "push button", "text", "table cell", "list item", "menu item", "table", "list",
}
NAMED_ROLES = INPUT_ROLES | {
    "label", "frame", "dialog", "table column header", "table row header",
}


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "varnelkompozitor":
            app.clearCache()
            return app
    raise AssertionError("varnelkompozitor is not on the accessibility bus")


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def children(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield child


def walk(acc):
    yield acc
    for child in children(acc):
        if showing(child):
            yield from walk(child)


def where(acc):
    return f"{acc.getRoleName()} {acc.name!r}"


def check_window(window, problems):
    for acc in walk(window):
        role = acc.getRoleName()
        if role == "filler" and acc is window:
            problems.append(f"window {acc.name!r} has the role filler")
        focusable = acc.getState().contains(pyatspi.STATE_FOCUSABLE)
        if (role in NAMED_ROLES or focusable) and not acc.name.strip():
            problems.append(f"an unnamed {role} in {window.name!r}")
        heard = {}
        for child in children(acc):
            if not showing(child) or child.getRoleName() not in INPUT_ROLES:
                continue
            key = (child.getRoleName(), child.name, child.description)
            if key in heard:
                problems.append(f"two of {where(child)} ({child.description!r}) in {where(acc)}")
            heard[key] = child
    return problems


def check_windows(titles):
    app = application()
    frames = [c for c in children(app) if showing(c)]
    problems = []
    for title in titles:
        if not any(f.name == title for f in frames):
            problems.append(f"no window {title!r} among {[f.name for f in frames]}")
    for frame in frames:
        if frame.getRoleName() not in ("frame", "dialog", "alert"):
            problems.append(f"top-level {where(frame)} is no frame")
        check_window(frame, problems)
    # What the synthesis window, the gallery and the view tell, where they
    # are up.
    names = [a.name for f in frames for a in walk(f)]
    roles = [a.getRoleName() for f in frames for a in walk(f)]
    if "table" in roles:
        for wanted in ("Ранги шагов", "шаг 2, ранг 1", "шаг 8"):
            if wanted not in names:
                problems.append(f"nothing named {wanted!r}")
    if "Сочинённые мелодии" in titles and not any(n.startswith("Мелодия 1: ") for n in names):
        problems.append("no gallery row tells its run and range")
    roll = [a for f in frames if f.name == "Нотная лента" for a in walk(f)
            if a.name == "Мелодия 1 из списка"]
    if "Нотная лента" in titles and not roll:
        problems.append("the melody view does not tell its title")
    return problems


def open_menus():
    return [c for c in children(application()) if c.getRoleName() == "popup menu"]


def check_menu(entries):
    menus = open_menus()
    if len(menus) != 1:
        return [f"{len(menus)} context menus in the tree, not 1"]
    menu = menus[0]
    shown = [item.name for item in children(menu)]
    problems = [] if shown == entries else [f"the menu shows {shown}, not {entries}"]
    if not showing(menu):
        problems.append("the menu is not showing")
    return problems


def check_submenu(entry, items):
    menus = open_menus()
    if len(menus) != 1:
        return [f"{len(menus)} context menus in the tree, not 1"]
    holders = [item for item in children(menus[0]) if item.name == entry]
    if len(holders) != 1:
        return [f"no entry {entry!r} in the menu"]
    submenus = [c for c in children(holders[0]) if c.getRoleName() in ("menu", "popup menu") and showing(c)]
    if len(submenus) != 1:
        found = [(where(c), showing(c)) for c in children(holders[0])]
        return [f"{len(submenus)} open submenus under {entry!r}, not 1: {found}"]
    shown = [item.name for item in children(submenus[0])]
    return [] if shown == items else [f"the submenu shows {shown}, not {items}"]


def check_no_menu():
    menus = open_menus()
    return [f"a context menu stays in the tree: {[where(m) for m in menus]}"] if menus else []


def check_dialog(title):
    dialogs = [c for c in children(application()) if showing(c) and c.name == title]
    if len(dialogs) != 1:
        return [f"{len(dialogs)} windows titled {title!r}, not 1"]
    dialog = dialogs[0]
    problems = [] if dialog.getRoleName() == "dialog" else [f"{where(dialog)} is no dialog"]
    return check_window(dialog, problems)


def check_sounding():
    app = application()
    for frame in children(app):
        if frame.name != "Нотная лента":
            continue
        for acc in walk(frame):
            if acc.name == "Мелодия 1 из списка" and acc.description.startswith("Звучит: Позиция "):
                return []
    return ["the melody view does not tell the note sounding"]


def main():
    command, args = sys.argv[1], sys.argv[2:]
    check = {
        "windows": lambda: check_windows(args),
        "menu": lambda: check_menu(args),
        "submenu": lambda: check_submenu(args[0], args[1:]),
        "no-menu": check_no_menu,
        "dialog": lambda: check_dialog(args[0]),
        "sounding": check_sounding,
    }[command]
    deadline = time.monotonic() + DEADLINE_S
    while True:
        try:
            problems = check()
        except Exception as error:  # the bus or the program not ready yet
            problems = [f"{type(error).__name__}: {error}"]
        if not problems:
            return 0
        if time.monotonic() > deadline:
            print("\n".join(problems))
            return 1
        time.sleep(0.05)


if __name__ == "__main__":
    sys.exit(main())
