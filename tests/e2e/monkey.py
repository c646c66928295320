#!/usr/bin/env python3
"""Random abuse of the real game on a virtual X display of its own, through real X key events.

Random keys of both modes, F5 bursts, F8, the options dialog confirmed or closed (which also
switches modes), help and About opened and closed, the ranking window, and name prompts
answered with random text (Chinese, emoji, long) or cancelled.

Passes when the game never crashes or hangs, its error output holds no sanitizer report, every
answered name prompt is followed by the ranking window, and record.sav is a valid table at the
end. The seed is printed; running again with --seed replays the same choices.

    monkey.py GAME --seconds 60 [--seed N] [--data FOLDER]
"""

import argparse
import collections
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

PROMPT = "恭喜恭喜"
RANKING = "游戏排行榜"
OPTIONS = "游戏设定"
HELP = "帮助"
ABOUT = "作者简介"
GAME = "Pelmora"  # both game windows
MESSAGE = "pelmora"  # message boxes carry the program's name

NAMES = [
    "",
    "Tom",
    "匿名",
    "张三丰",
    "一二三四五六七八",
    "玩家🎮",
    "😀😀😀",
    "é ü ß",
    "x" * 40,
    "龙" * 40,
    "a b\tc",
]

SINGLE_KEYS = ["Left", "Right", "space", "Down"]
DUO_KEYS = ["v", "n", "q", "b", "Left", "Right", "Return", "Down"]
OTHER_KEYS = ["Up", "a", "Escape", "Tab", "F2", "shift", "ctrl+Left"]


# How often the game is asked to show that it still responds (a key must open a window).
PROBE_EVERY = 60

# The one-player window is 356 px wide, the two-player one 704.
DUO_WIDER_THAN = 500


class Failure(Exception):
    pass


class Monkey:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.keys = 0
        self.starts = 0
        self.games = 0  # ranking windows seen
        self.prompts = 0
        self.messages = 0
        self.expect_ranking_by = None
        self.ranking_seen = None
        self.exits = 0
        self.unfocused = 0
        self.sweep_column = 0
        self.probes = 0
        self.next_probe = time.monotonic() + PROBE_EVERY
        self.started = False
        self.procs = []
        # The last actions, with the windows they went to, for a failure's message.
        self.actions = collections.deque(maxlen=24)
        self.started_at = time.monotonic()
        self.shown = {}

    # --- X display, window manager, game ---------------------------------------------------

    def start_display(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen(
            # -noreset: a server that resets as its first client leaves may refuse the window
            # manager that connects just then.
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        self.procs.append(xvfb)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise Failure("Xvfb did not start")
            number += chunk
        os.close(read)
        # Windows are found by their Chinese titles, which xdotool reads as UTF-8 only in a
        # UTF-8 locale; a user's shell may have none (LANG unset on a fresh system).
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip(), LC_ALL="C.UTF-8")
        # A home, settings, cache and runtime folder of its own, as tools/x_session.sh gives
        # the shell tests, so that the tests beside it share none of them.
        for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                          ("XDG_RUNTIME_DIR", "run")):
            path = os.path.join(self.work, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.env[name] = path
        self.start_window_manager()
        self.bind_name_keys()

    def start_window_manager(self):
        """Under load openbox now and then ends at its start, failing to open a display that
        Xvfb has just announced (tools/x_session.sh sees the same): it is started again then,
        up to three times, once the display answers."""
        log = os.path.join(self.work, "wm.log")
        for _ in range(3):
            with open(log, "wb") as out:
                wm = subprocess.Popen(["openbox"], env=self.env, stdout=out,
                                      stderr=subprocess.STDOUT)
            self.procs.append(wm)
            # The window manager is up once it announces itself; a busy machine takes seconds.
            deadline = time.monotonic() + 15
            while wm.poll() is None and time.monotonic() < deadline:
                if b"window id" in subprocess.run(
                        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                        capture_output=True).stdout:
                    return
                time.sleep(0.05)
            if wm.poll() is None:
                break
            print("openbox ended at its start:", open(log, errors="replace").read()[-300:],
                  file=sys.stderr)
            deadline = time.monotonic() + 10
            while subprocess.run(["xprop", "-root"], env=self.env, capture_output=True,
                                 check=False).returncode != 0 and time.monotonic() < deadline:
                time.sleep(0.1)
        with open(log, errors="replace") as out:
            raise Failure("openbox did not start: " + out.read()[-300:])

    def bind_name_keys(self):
        """xdotool types a character that no key gives by remapping a key for each press, and
        each change of the keymap has the window manager and the game read theirs again: a
        name of forty Chinese characters took 6 s to bring up the ranking window. The names'
        characters get keys of their own once instead, as an input method would spare them."""
        table = subprocess.run(["xmodmap", "-pke"], env=self.env, capture_output=True,
                               text=True, check=True).stdout
        free = [int(line.split()[1]) for line in table.splitlines()
                if line.startswith("keycode") and not line.split("=", 1)[1].strip()]
        chars = sorted({c for name in NAMES for c in name if ord(c) > 127})
        # Two to a key, the second with shift: the keymap has fewer free keys than there are
        # characters.
        pairs = [chars[i:i + 2] for i in range(0, len(chars), 2)]
        if len(free) < len(pairs):
            raise Failure("no free keys for the names' characters")
        command = ["xmodmap"]
        for code, pair in zip(free, pairs):
            command += ["-e", "keycode %d = %s" % (code, " ".join("U%04X" % ord(c) for c in pair))]
        subprocess.run(command, env=self.env, check=True)

    def start_game(self, folder):
        self.folder = folder
        env = dict(self.env, QT_QPA_PLATFORM="xcb")
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        # Sanitizer reports go to the error output, which is read at the end; a report stops
        # the game, which the loop notices as a crash.
        env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1"
        env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"
        if not hasattr(self, "errors"):
            self.errors = open(os.path.join(folder, "..", "game-errors.txt"), "w+b")
        self.game = subprocess.Popen([os.path.abspath(self.args.game)], cwd=folder, env=env,
                                     stdout=subprocess.DEVNULL, stderr=self.errors)
        self.procs.append(self.game)
        for _ in range(100):
            if self.find(GAME):
                return
            time.sleep(0.1)
        raise Failure("no game window appeared")

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()

    # --- X helpers -----------------------------------------------------------------------

    def xdotool(self, *args, timeout=10):
        try:
            done = subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("xdotool %s did not return" % " ".join(args))
        return done.stdout.decode(errors="replace").split()

    def windows(self):
        """The visible windows as {title: [ids]}, in two calls whatever their number."""
        ids = self.xdotool("search", "--onlyvisible", "--name", ".")
        shown = {}
        if ids:
            done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ".",
                                   "getwindowname", "%@"], env=self.env, capture_output=True,
                                  timeout=10)
            names = done.stdout.decode(errors="replace").split("\n")
            for window, name in zip(ids, names):
                shown.setdefault(name, []).append(window)
        # Kept for the action log, which names each window by its title.
        self.shown = shown
        return shown

    def note(self, window, what):
        name = next((title for title, ids in self.shown.items() if window in ids), window) \
            if window else "-"
        self.actions.append("%.1f %s: %s" % (time.monotonic() - self.started_at, name, what))

    def all_windows(self):
        """Every named window, shown or not, for a failure's message."""
        ids = self.xdotool("search", "--name", ".")
        visible = set(self.xdotool("search", "--onlyvisible", "--name", "."))
        names = []
        for window in ids:
            name = " ".join(self.xdotool("getwindowname", window))
            names.append(name + ("" if window in visible else " (hidden)"))
        return ", ".join(names)

    def find(self, title):
        return self.windows().get(title, [])

    def activate(self, window):
        try:
            self.xdotool("windowactivate", "--sync", window, timeout=5)
            return True
        except Failure:
            self.unfocused += 1
            self.note(window, "not activated")
            return False

    def hold_down(self, window, seconds):
        """The fast drop held: the key goes down, stays, and comes up later."""
        if not self.activate(window):
            return False
        self.note(window, "Down held %.2f s" % seconds)
        self.xdotool("keydown", "Down")
        time.sleep(seconds)
        self.xdotool("keyup", "Down")
        self.keys += 1
        return True

    def press(self, window, *keys):
        # The window manager gives the focus to a modal box instead when one has just come
        # up, and then the window asked for never becomes active: the keys are not sent.
        if not self.activate(window):
            return False
        # A window closed meanwhile leaves the focus elsewhere: a closing key would then go to
        # whatever has it.
        if "alt+F4" in keys and self.xdotool("getactivewindow") != [window]:
            return False
        self.note(window, " ".join(keys))
        self.xdotool("key", "--clearmodifiers", "--delay", "8", *keys)
        self.keys += len(keys)
        return True

    def alive(self):
        if self.game.poll() is None:
            return
        # Closing a game window ends the program; a run goes on with a new one.
        if self.game.returncode == 0 and self.expect_ranking_by is None:
            self.exits += 1
            self.start_game(self.folder)
            return
        raise Failure("the game ended with status %s" % self.game.returncode)

    # --- the monkey ------------------------------------------------------------------------

    def answer_prompt(self, window):
        self.prompts += 1
        if not self.activate(window):
            # The prompt is still waiting for its answer: the game is not late.
            if self.expect_ranking_by is not None:
                self.expect_ranking_by = time.monotonic() + 10
            return
        if self.rng.random() < 0.25:
            self.press(window, "Escape")
        else:
            name = self.rng.choice(NAMES)
            self.xdotool("key", "ctrl+a", "BackSpace")
            if name:
                self.note(window, "typed %r" % name)
                self.xdotool("type", "--delay", "5", name)
                self.keys += len(name)
            self.press(window, "Return")
        # A prompt that comes back before the ranking window does not put the check off.
        if self.expect_ranking_by is None:
            self.expect_ranking_by = time.monotonic() + 10

    def step(self):
        self.alive()
        shown = self.windows()
        if not shown and not (self.actions and self.actions[-1].endswith("no window shown")):
            self.note(None, "no window shown")
        if shown.get(PROMPT):
            self.answer_prompt(shown[PROMPT][0])
            return
        if shown.get(MESSAGE):
            self.messages += 1
            self.press(shown[MESSAGE][0], "Return")
            return
        ranking = shown.get(RANKING)
        if self.expect_ranking_by is not None:
            if ranking:
                self.expect_ranking_by = None
            elif time.monotonic() > self.expect_ranking_by:
                raise Failure("a game over did not reach the ranking window; windows: %s; "
                              "threads: %s" % (self.all_windows(), self.thread_states()))
            else:
                # The answer is being saved: a key now (F12, say) would be taken after the
                # ranking window came up, and could end the program before it is seen.
                time.sleep(0.05)
                return
        if ranking and ranking[0] != self.ranking_seen:
            self.games += 1
            self.ranking_seen = ranking[0]
            # What the game wrote must be a valid table; then the table is set back to
            # places below zero, so that the next game over asks for a name too.
            check_table(self.table)
            write_low_table(self.table)
        if ranking and self.rng.random() < 0.7:
            self.press(ranking[0], "alt+F4")
            return
        for title in (HELP, ABOUT):
            if shown.get(title) and self.rng.random() < 0.6:
                self.press(shown[title][0], self.rng.choice(["alt+F4", "Escape", "Down", "Next"]))
                return
        if shown.get(OPTIONS):
            keys = [self.rng.choice(["Tab", "Down", "Up", "space", "Right"]) for _ in range(
                self.rng.randint(0, 6))]
            keys.append(self.rng.choice(["Return", "Escape", "alt+F4"]))
            self.press(shown[OPTIONS][0], *keys)
            return
        games = shown.get(GAME)
        if games and time.monotonic() > self.next_probe and set(shown) <= {GAME, RANKING}:
            self.probe(games[0])
            return
        if games:
            self.play(self.rng.choice(games))

    def is_duo(self, window):
        """The two-player window is the wide one: both are titled alike."""
        geometry = dict(item.split("=", 1) for item in
                        self.xdotool("getwindowgeometry", "--shell", window) if "=" in item)
        return int(geometry.get("WIDTH", 0)) > DUO_WIDER_THAN

    def probe(self, window):
        """A game that stopped handling events (a blocking open, a loop) opens no window. The
        one-player window is asked for its help; the two-player window's help item has never
        shown anything, so it is asked for its options instead."""
        key, title = ("F7", OPTIONS) if self.is_duo(window) else ("F1", HELP)
        if not self.press(window, key):
            return  # the key was not sent: the probe waits for the next step
        for _ in range(50):
            self.alive()
            opened = self.find(title)
            if opened:
                self.probes += 1
                self.next_probe = time.monotonic() + PROBE_EVERY
                self.press(opened[0], "alt+F4")
                return
            time.sleep(0.1)
        # The key may have gone to a window that just closed; one more try, then it counts.
        if self.next_probe > time.monotonic() - PROBE_EVERY:
            self.next_probe = time.monotonic() - PROBE_EVERY
            return
        raise Failure("the game does not respond: %s opened no %s window; its threads: %s"
                      % (key, title, self.thread_states()))

    def thread_states(self):
        """Each thread's state and where it waits in the kernel, to tell a hang from a slow
        window manager."""
        states = []
        task = "/proc/%d/task" % self.game.pid
        try:
            for tid in sorted(os.listdir(task), key=int):
                with open(os.path.join(task, tid, "stat")) as stat:
                    state = stat.read().rsplit(")", 1)[1].split()[0]
                with open(os.path.join(task, tid, "wchan")) as wchan:
                    states.append("%s %s %s" % (tid, state, wchan.read() or "-"))
        except OSError as error:
            states.append(str(error))
        return "; ".join(states)

    def play(self, window):
        roll = self.rng.random()
        if roll < 0.012 or (roll < 0.05 and not self.started):
            self.started = True
            self.starts += 1
            self.press(window, *["F5"] * self.rng.randint(1, 5))
        elif roll < 0.05:
            pass
        elif roll < 0.06:
            self.press(window, "F8")
        elif roll < 0.085:
            self.press(window, "F7")
        elif roll < 0.095:
            self.press(window, "F1")
        elif roll < 0.10:
            # The exit command: the program ends and the run goes on with a new one.
            self.press(window, "F12")
        elif roll < 0.105:
            # The About item sits last in the help menu.
            self.press(window, "alt+h", "Up", "Return")
        elif roll < 0.12:
            self.press(window, self.rng.choice(OTHER_KEYS))
        elif roll < 0.55:
            self.sweep(window)
        else:
            pool = SINGLE_KEYS + DUO_KEYS + ["Down"] * 4
            keys = [self.rng.choice(pool) for _ in range(self.rng.randint(1, 12))]
            if self.rng.random() < 0.3:
                if not self.hold_down(window, self.rng.random() * 0.5):
                    return
            self.press(window, *keys)

    def sweep(self, window):
        """Places the falling item against the left wall, then so many columns to the right,
        and drops it: items spread evenly fill rows now and then, so games end with points
        and the name prompt comes up. Random keys alone almost never clear a row."""
        self.sweep_column = (self.sweep_column + 2) % 10
        turns = ["space"] * self.rng.randint(0, 3)
        self.press(window, *turns, *["Left"] * 6, *["Right"] * self.sweep_column)
        # Long enough for twenty rows at the fast drop, short enough to leave the next item.
        self.hold_down(window, 0.2)

    def run(self):
        folder = tempfile.mkdtemp(prefix="pelmora-monkey-")
        self.work = folder
        try:
            play = os.path.join(folder, "play")
            os.mkdir(play)
            data = self.args.data or os.path.dirname(os.path.abspath(self.args.game))
            for name in os.listdir(data):
                if name == "help.txt" or name.endswith(".wav"):
                    shutil.copy(os.path.join(data, name), play)
            self.table = os.path.join(play, "record.sav")
            write_low_table(self.table)
            self.start_display()
            self.start_game(play)
            deadline = time.monotonic() + self.args.seconds
            while time.monotonic() < deadline:
                self.step()
            self.alive()
            self.errors.flush()
            self.errors.seek(0)
            report = self.errors.read().decode(errors="replace")
            for marker in ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"):
                if marker in report:
                    raise Failure("sanitizer report:\n" + report[-4000:])
            check_table(os.path.join(play, "record.sav"))
        finally:
            self.stop()
            shutil.rmtree(folder, ignore_errors=True)


def write_low_table(path):
    """Five places with scores below zero: even a game without points enters the table, so
    every game over brings up the name prompt. Written as another copy of the game would:
    a whole new file renamed into place."""
    data = b"".join(b"Low%-7d" % i + struct.pack("<iid", 0, -1000 * i, 40000.0) + bytes(24)
                    for i in range(1, 6))
    temp = path + ".new"
    with open(temp, "wb") as out:
        out.write(data)
    os.replace(temp, path)


def check_table(path):
    """record.sav holds five places in score order (or does not exist yet)."""
    if not os.path.exists(path):
        return
    data = open(path, "rb").read()
    if len(data) not in (0, 250):
        raise Failure("record.sav is %d bytes" % len(data))
    scores = [struct.unpack_from("<i", data, 50 * i + 14)[0] for i in range(len(data) // 50)]
    if scores != sorted(scores, reverse=True):
        raise Failure("record.sav is out of order: %s" % scores)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--data", default=None)
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "xdotool", "xmodmap", "xprop"):
        if shutil.which(tool) is None:
            print("no %s: skipped" % tool)
            return 77
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1 << 31)
    print("monkey seed %d (replay: --seed %d)" % (args.seed, args.seed), flush=True)
    monkey = Monkey(args)
    started = time.monotonic()
    try:
        monkey.run()
    except Failure as failure:
        print("MONKEY FAILED after %.0f s: %s" % (time.monotonic() - started, failure))
        print("last actions:\n  " + "\n  ".join(monkey.actions))
        print("replay: %s %s --seconds %s --seed %d" % (sys.argv[0], args.game, args.seconds,
                                                        args.seed))
        return 1
    finally:
        print("keys %d, starts %d, ranking windows %d, name prompts %d, message boxes %d, "
              "program closes %d, response probes %d, focus refusals %d, %.0f s"
              % (monkey.keys, monkey.starts, monkey.games, monkey.prompts, monkey.messages,
                 monkey.exits, monkey.probes, monkey.unfocused, time.monotonic() - started),
              flush=True)
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
