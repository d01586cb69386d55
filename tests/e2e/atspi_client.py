#!/usr/bin/python3
"""The screen reader's side of tst_atspi: one request per run, answered as one JSON line.

It talks to the player only through AT-SPI (pyatspi, the library screen readers use), on the
accessibility bus of the session bus in DBUS_SESSION_BUS_ADDRESS. A fresh process per request
keeps libatspi's cache from answering with what an earlier request saw.

    atspi_client.py controls TITLE        every object under the window TITLE, in tree order
    atspi_client.py press TITLE NAME      runs the press action of the push button NAME
    atspi_client.py set TITLE NAME VALUE  sets the value of the object NAME
    atspi_client.py where TITLE NAME      the centre of the object NAME on the screen

Answers {"error": ...} when the window or the object is not found.
"""

import json
import sys

import pyatspi


def find_window(title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is not None and window.name == title:
                return window
    return None


def describe(obj):
    states = obj.getState()
    found = {
        "role": obj.getRoleName(),
        "name": obj.name,
        "enabled": states.contains(pyatspi.STATE_ENABLED),
        "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
        "focused": states.contains(pyatspi.STATE_FOCUSED),
    }
    try:
        value = obj.queryValue()
        found["value"] = value.currentValue
        found["min"] = value.minimumValue
        found["max"] = value.maximumValue
    except NotImplementedError:
        pass
    try:
        action = obj.queryAction()
        found["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    return found


def descendants(obj):
    for child in obj:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_named(window, name, roles):
    for obj in descendants(window):
        if obj.name == name and obj.getRoleName() in roles:
            return obj
    return None


def main(argv):
    if len(argv) < 3:
        return {"error": "usage: controls|press|set TITLE [NAME [VALUE]]"}
    command, title = argv[1], argv[2]
    window = find_window(title)
    if window is None:
        return {"error": "no window titled " + title}
    if command == "controls":
        return {"window": describe(window), "controls": [describe(o) for o in descendants(window)]}
    if command == "press":
        button = find_named(window, argv[3], ("push button",))
        if button is None:
            return {"error": "no push button named " + argv[3]}
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            return {"error": "no Press action, only " + ", ".join(names)}
        return {"done": bool(action.doAction(names.index("Press")))}
    if command == "set":
        obj = find_named(window, argv[3], ("slider", "dial", "spin button"))
        if obj is None:
            return {"error": "no slider named " + argv[3]}
        obj.queryValue().currentValue = float(argv[4])
        return {"done": True}
    if command == "where":
        obj = find_named(window, argv[3], ("list item", "push button", "label"))
        if obj is None:
            return {"error": "nothing named " + argv[3]}
        box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return {"x": box.x + box.width // 2, "y": box.y + box.height // 2}
    return {"error": "unknown request " + command}


if __name__ == "__main__":
    print(json.dumps(main(sys.argv)))
