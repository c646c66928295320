"""Reads the game's windows over AT-SPI, as a screen reader does, while driving the game
with xdotool: the counters named with their captions and announcing their changes, the named
drawing surfaces, the dialogs with their names, the lists named by their captions with their
entries as values, the ranking as a table, and the game over announced, with the name prompt
or without it. Run by atspi_e2e.sh on a display and buses of its own, in the game's folder;
exits 1 with the first fault."""

import struct
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# Generous: a machine busy with the suite answers slowly over the buses.
PATIENCE = 20.0

events = []


def note(event):
    try:
        role = event.source.getRoleName()
    except Exception:  # an object that went away before it was asked
        role = ""
    events.append((event.type, event.source_name, role))


def write_table(score):
    """Five places of the same result, in the game's record.sav."""
    place = b"old".ljust(10) + struct.pack("<iid", 0, score, 45000.0) + bytes(24)
    with open("record.sav", "wb") as table:
        table.write(place * 5)


def game_over(until):
    """Starts a game and drops every item at once until the window `until` shows."""
    keys("F5")
    subprocess.run(["xdotool", "keydown", "Down"], check=True)
    try:
        return wait_for(until, lambda: window(until))
    finally:
        subprocess.run(["xdotool", "keyup", "Down"], check=True)


def pump(seconds=0.0):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def fail(message):
    print("AT-SPI check failed: " + message, file=sys.stderr)
    sys.exit(1)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "100", *names], check=True)


def wait_for(what, find):
    end = time.monotonic() + PATIENCE
    while time.monotonic() < end:
        pump()
        try:
            found = find()
        except Exception:  # an object that went away while it was read
            found = None
        if found:
            return found
        time.sleep(0.1)
    fail("no " + what)


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name.lower() == "pelmora":
            return app
    return None


def window(name):
    app = application()
    if app is None:
        return None
    for win in app:
        if win is not None and win.name == name and win.getState().contains(pyatspi.STATE_SHOWING):
            return win
    return None


def named(root, role=None):
    return {(n.name, n.getRoleName()) for n in walk(root) if n.name and (role is None or n.getRoleName() == role)}


def caption_of(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return relation.getTarget(0).name
    return node.name


def expect(have, want, where):
    missing = [w for w in want if w not in have]
    if missing:
        fail("%s lacks %s; it has %s" % (where, missing, sorted(have)))


def main():
    pyatspi.Registry.registerEventListener(note, "object:property-change:accessible-name",
                                           "object:property-change:accessible-value",
                                           "object:state-changed:showing")
    main_window = wait_for("game window on the bus", lambda: window("Pelmora"))

    # The drawing surfaces are named pictures.
    expect(named(main_window), [("游戏区", "image"), ("下一个", "image")], "the game window")

    # F5 starts a game: each counter is named with its caption, and says so as it changes.
    keys("F5")
    counters = ["得分 0", "行数 0", "当前速度 0", "当前级别 0"]
    wait_for("counters named with their captions",
             lambda: all((c, "label") in named(main_window, "label") for c in counters))
    pump(0.5)
    said = {source for kind, source, _ in events if kind.endswith("accessible-name")}
    expect(said, ["得分 0", "行数 0"], "the name-changed events")
    said = {source for kind, source, _ in events if kind.endswith("accessible-value")}
    expect(said, ["得分 0", "行数 0"], "the value-changed events")
    values = {n.name: n.queryValue().currentValue for n in walk(main_window)
              if n.name in counters}
    if values != dict.fromkeys(counters, 0.0):
        fail("the counters' values are %s" % values)
    keys("F8")

    # The options: a dialog named by its title, its lists and swatch named by their captions.
    keys("F7")
    options = wait_for("options dialog", lambda: window("游戏设定"))
    if options.getRoleName() != "dialog":
        fail("the options window's role is " + options.getRoleName())
    expect(named(options), [("颜色", "image"), ("确定", "push button"), ("帮助", "push button")],
           "the options dialog")
    # A list is named by its caption, and labelled by it; its entry is its value and its text
    # (which Orca reads), and its entries are its child, which the reader opens with its action.
    lists = {(caption_of(n), n.name, n.queryValue().currentValue, n.queryText().getText(0, -1),
              n.childCount, n.getChildAtIndex(0).getRoleName(), n.queryAction().getName(0))
             for n in walk(options) if n.getRoleName() == "combo box"}
    expect(lists, [("设置速度", "设置速度", 0.0, "0", 1, "list", "ShowMenu"),
                   ("设置级别", "设置级别", 0.0, "0", 1, "list", "ShowMenu"),
                   ("颜色", "颜色", 9.0, "9", 1, "list", "ShowMenu")], "the options' lists")
    # The keys still pick the entries, and the new entry is sent as the list's new value.
    speed = next(n for n in walk(options) if n.name == "设置速度" and n.getRoleName() == "combo box")
    speed.queryComponent().grabFocus()
    wait_for("focused speed list", lambda: speed.getState().contains(pyatspi.STATE_FOCUSED))
    del events[:]
    keys("Down")
    wait_for("the speed list's value-changed event", lambda: any(
        kind.endswith("accessible-value") and source == "设置速度" for kind, source, _ in events))
    if speed.queryValue().currentValue != 1.0:
        fail("the speed list's value after Down is %r" % speed.queryValue().currentValue)
    keys("Up")
    wait_for("the speed list back at 0", lambda: speed.queryValue().currentValue == 0.0)
    keys("alt+F4")
    wait_for("options dialog to close", lambda: window("游戏设定") is None)

    for title, opening in (("帮助", ["F1"]), ("作者简介", ["alt+h", "Up", "Return"])):
        keys(*opening)
        win = wait_for(title + " window", lambda: window(title))
        if win.getRoleName() != "dialog":
            fail("the %s window's role is %s" % (title, win.getRoleName()))
        keys("alt+F4")
        wait_for(title + " window to close", lambda: window(title) is None)

    # A game over whose result does not enter the table: no prompt, the ranking window, and
    # the game's end announced with the score the counter shows.
    write_table(999999)
    del events[:]
    ranking = game_over("游戏排行榜")
    score = next(n.name for n in walk(main_window) if n.name.startswith("得分 "))
    announced = wait_for("game-over announcement", lambda: next(
        (source for kind, source, role in events
         if kind == "object:state-changed:showing" and role == "notification"
         and source.startswith("游戏结束")), None))
    if "，%s，" % score not in announced:
        fail("the game over says %r; the counter says %r" % (announced, score))
    if window("恭喜恭喜") is not None:
        fail("a result that does not enter the table asked for a name")
    keys("alt+F4")
    wait_for("ranking window to close", lambda: window("游戏排行榜") is None)

    # The game over: the name prompt takes the focus and says the game ended, with the score.
    write_table(-1)
    prompt = game_over("恭喜恭喜")
    if prompt.getRoleName() != "dialog":
        fail("the name prompt's role is " + prompt.getRoleName())
    if not prompt.description.startswith("游戏结束，得分 "):
        fail("the name prompt says %r of the game" % prompt.description)
    focused = wait_for("focused name field", lambda: next(
        (n for n in walk(prompt) if n.getState().contains(pyatspi.STATE_FOCUSED)), None))
    if focused.getRoleName() not in ("text", "entry"):
        fail("the focus in the name prompt is on a " + focused.getRoleName())
    if "龙虎榜" not in caption_of(focused):
        fail("the focused name field is labelled %r" % caption_of(focused))
    texts = " ".join(n.name for n in walk(prompt) if n.getRoleName() == "label")
    if "龙虎榜" not in texts:
        fail("the name prompt's text is not on the bus: " + texts)
    keys("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "100", "AT"], check=True)
    keys("Return")

    # The ranking window: a dialog, buttons without the spacing, and the places as a table.
    ranking = wait_for("ranking window", lambda: window("游戏排行榜"))
    if ranking.getRoleName() != "dialog":
        fail("the ranking window's role is " + ranking.getRoleName())
    expect(named(ranking), [("确定", "push button"), ("清除", "push button")],
           "the ranking window")
    tables = [n for n in walk(ranking) if n.getRoleName() == "table"]
    if not tables:
        fail("the ranking window has no table: %s"
             % [(n.name, n.getRoleName()) for n in walk(ranking)])
    table = tables[0].queryTable()
    if (table.nRows, table.nColumns) != (5, 4):
        fail("the table has %d rows and %d columns" % (table.nRows, table.nColumns))
    headers = [table.getColumnHeader(c).name for c in range(4)]
    if headers != ["姓名", "分数", "行数", "日期"]:
        fail("the table's column headers are %s" % headers)
    first = [table.getAccessibleAt(0, c).name for c in range(4)]
    if first[0] != "AT" or not first[1].isdigit() or not first[2].isdigit() or not first[3]:
        fail("place 1 reads %s" % first)
    for r in range(5):
        for c in range(4):
            cell = table.getAccessibleAt(r, c).name
            if cell != cell.strip():
                fail("cell %d,%d is padded: %r" % (r, c, cell))
    keys("alt+F4")
    wait_for("ranking window to close", lambda: window("游戏排行榜") is None)

    # Two players, chosen as a reader does, by the actions of the options' buttons. The player
    # who loses is named in an alert whose text the reader reads.
    keys("F7")
    options = wait_for("options dialog", lambda: window("游戏设定"))
    for name in ("双人对打", "确定"):
        button = next(n for n in walk(options) if n.name == name)
        button.queryAction().doAction(0)
    wait_for("options dialog to close", lambda: window("游戏设定") is None)
    wait_for("two-player window", lambda: window("Pelmora") and any(
        n.name == "游戏区 2" for n in walk(window("Pelmora"))))
    keys("F5")
    subprocess.run(["xdotool", "keydown", "Down"], check=True)
    try:
        alert = wait_for("game-over alert", lambda: next(
            (w for w in application() if w is not None and w.getRoleName() == "alert"
             and w.getState().contains(pyatspi.STATE_SHOWING)), None))
    finally:
        subprocess.run(["xdotool", "keyup", "Down"], check=True)
    loser = [n.name for n in walk(alert) if n.getRoleName() == "label"]
    if "对不起！NO.2, 你己经死了" not in loser:
        fail("the game-over alert reads %s" % loser)
    keys("Return")

    print("AT-SPI: counters %s; lists %s; announced %r; place 1 %s"
          % (counters, sorted(lists), announced, first))


main()
