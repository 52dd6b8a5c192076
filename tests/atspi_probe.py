#!/usr/bin/python3
"""What a screen reader reads of the game, through AT-SPI (python3-pyatspi):
for the accessibility tests, which start it on a desktop of their own.

It listens to the events a screen reader listens to and prints each of the
game's as a line as it comes ("event <type> <detail1> <role> "<name>"");
it prints "listening" once it listens, and "ready" once the game's
application is on the desktop; at each SIGUSR1 it prints the game's whole
tree, an object a line, between "tree begin N." and "tree end N.". Every
line is flushed at once. It reads the game afresh each time (the tests give
it ATSPI_NO_CACHE=1).

    /usr/bin/python3 tests/atspi_probe.py "Tic-Tac-Toe"
"""

import signal
import sys

import pyatspi
from gi.repository import GLib

APPLICATION = sys.argv[1] if len(sys.argv) > 1 else "Tic-Tac-Toe"

EVENTS = [
    "window:activate",
    "window:deactivate",
    "object:state-changed:focused",
    "object:state-changed:showing",
    "object:state-changed:checked",
    "object:state-changed:active",
    "object:property-change:accessible-name",
    "object:children-changed",
]

# The states the tests look at, in this order.
STATES = [
    (pyatspi.STATE_ACTIVE, "active"),
    (pyatspi.STATE_CHECKED, "checked"),
    (pyatspi.STATE_ENABLED, "enabled"),
    (pyatspi.STATE_FOCUSABLE, "focusable"),
    (pyatspi.STATE_FOCUSED, "focused"),
    (pyatspi.STATE_SHOWING, "showing"),
]

dumps = 0


def say(line):
    print(line, flush=True)


def quoted(text):
    return '"' + (text or "").replace("\\", "\\\\").replace("\n", "\\n").replace('"', '\\"') + '"'


def game():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APPLICATION:
            return app
    return None


def describe(obj):
    """One object: its role, name, states; a frame's description, a text's text."""
    states = obj.getState()
    line = "%s %s [%s]" % (obj.getRoleName(), quoted(obj.name),
                           " ".join(name for state, name in STATES if states.contains(state)))
    if obj.getRole() == pyatspi.ROLE_FRAME and obj.description:
        line += " description=" + quoted(obj.description)
    if obj.getRole() == pyatspi.ROLE_TEXT:
        text = obj.queryText()
        line += " text=" + quoted(text.getText(0, text.characterCount))
    return line


def dump(obj, depth, lines):
    # The notification says what it says through its events.
    if obj.getRole() == pyatspi.ROLE_NOTIFICATION:
        return
    lines.append("  " * depth + describe(obj))
    for i in range(obj.childCount):
        dump(obj.getChildAtIndex(i), depth + 1, lines)


def on_tree_asked():
    global dumps
    dumps += 1
    lines = []
    app = game()
    if app is not None:
        try:
            dump(app, 0, lines)
        except Exception as error:  # an object gone while read: the test asks again
            lines = ["gone: %s" % error]
    say("tree begin %d." % dumps)
    for line in lines:
        say(line)
    say("tree end %d." % dumps)
    return GLib.SOURCE_CONTINUE


def on_event(event):
    """A window's event and a new name carry the name they tell of: the
    object may be renamed, or gone, by the time the event is read."""
    try:
        app = event.host_application
        if app is None or app.name != APPLICATION:
            return
        told = event.type.startswith("window:") or event.type.startswith("object:property-change:accessible-name")
        name = event.any_data if told else event.source.name
        role = "frame" if event.type.startswith("window:") else event.source.getRoleName()
        say("event %s %d %s %s" % (event.type, event.detail1, role, quoted(name)))
    except Exception as error:
        say("event %s from an object gone: %s" % (event.type, str(error).replace("\n", " ")))


def wait_for_game():
    if game() is None:
        return GLib.SOURCE_CONTINUE
    say("ready")
    return GLib.SOURCE_REMOVE


def main():
    pyatspi.Registry.registerEventListener(on_event, *EVENTS)
    say("listening")
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, on_tree_asked)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: pyatspi.Registry.stop())
    GLib.timeout_add(50, wait_for_game)
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
