#!/usr/bin/python3
"""CPU time and context switches of the whole game process in each state a player leaves it
in, beside a bare Qt window and a bare SDL 2 program measured in the same run, on a private X
display (Xvfb and openbox) and a private PulseAudio server with a null sink and no other
client. The cue latency, against a bare SDL 2 program too, is bench_sound's.

States: the title screen; play at speed 0 (from 4 s after the start, once the device opened
at the start has closed; the lock cues open it again now and then) and at speed 9; paused
(from 4 s on, once the device has closed after its quiet spell); minimised during play (the
game pauses). The baselines are put through the same keys: each repaints one cell at the
speed's fall interval from F5 on and stops at F8 or when it loses the focus, and the bare
SDL 2 program plays a tone for each key. Context switches are those of every thread, counted
by perf, also of threads that end meanwhile (SDL's audio thread); "game thr" counts the
voluntary ones of the process's main thread alone: its wake-ups.

Usage: wakeups_bench.py [BUILD_FOLDER] [SECONDS_PER_STATE]
Run from anywhere; the game runs in the build folder, where its data files are.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The build folder given, or the one this copy of the script was put in (bench/single/).
HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", ".."))
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
# Another build's game, to compare with this one's under the same baselines.
GAME = os.environ.get("PELMORA_BENCH_GAME", os.path.join(BUILD, "pelmora"))
BARE_QT = os.path.join(BUILD, "bench/single/baseline_bare_window")
BARE_SDL = os.path.join(BUILD, "bench/single/baseline_bare_sdl")

work = tempfile.mkdtemp(prefix="pelmora-wakeups-")
children = []


def spawn(argv, env=None, **kwargs):
    process = subprocess.Popen(argv, env=env, **kwargs)
    children.append(process)
    return process


def cleanup():
    for process in reversed(children):
        if process.poll() is None:
            process.kill()
            process.wait()
    shutil.rmtree(work, ignore_errors=True)


def private_env():
    env = dict(os.environ)
    for name, folder in [("HOME", "home"), ("XDG_CONFIG_HOME", "config"),
                         ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                         ("XDG_RUNTIME_DIR", "run")]:
        path = os.path.join(work, folder)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[name] = path
    return env


def start_display(env):
    read, write = os.pipe()
    spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           "-noreset"], pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(read)
    env["DISPLAY"] = ":" + number.decode().strip()
    spawn(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(300):
        check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                               capture_output=True, text=True)
        if "window id" in check.stdout:
            return
        time.sleep(0.05)
    sys.exit("openbox did not start")


def start_pulse(env):
    folder = os.path.join(work, "pulse")
    os.makedirs(folder)
    with open(os.path.join(folder, "client.conf"), "w") as conf:
        conf.write("autospawn = no\n")
    server_env = dict(env, HOME=folder, XDG_RUNTIME_DIR=folder, PULSE_RUNTIME_PATH=folder,
                      PULSE_STATE_PATH=folder, XDG_CONFIG_HOME=folder)
    socket = os.path.join(folder, "native")
    spawn(["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no",
           "--disallow-exit", "--log-target=stderr", "--log-level=error",
           "--load=module-null-sink sink_name=pelmora rate=44100",
           "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket],
          env=server_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        if os.path.exists(socket):
            break
        time.sleep(0.05)
    env["PULSE_SERVER"] = "unix:" + socket
    env["PULSE_CLIENTCONFIG"] = os.path.join(folder, "client.conf")
    env["PULSE_COOKIE"] = os.path.join(folder, "cookie")
    env["SDL_AUDIODRIVER"] = "pulseaudio"


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout


def window_of(env, pid):
    for _ in range(200):
        ids = xdotool(env, "search", "--onlyvisible", "--pid", str(pid), "--name", ".").split()
        if ids:
            return ids[0]
        time.sleep(0.05)
    sys.exit("no window for %d" % pid)


class Program:
    """One program under perf stat, which reports its CPU time and context switches (all
    threads, also those that have ended) every 100 ms."""

    def __init__(self, env, name, argv):
        self.name = name
        self.env = env
        self.log = os.path.join(work, name + ".perf")
        self.process = spawn(["perf", "stat", "-I", "100", "-x", ",", "-o", self.log, "-e",
                              "context-switches,task-clock", "--", *argv], env=env, cwd=BUILD,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = None
        for _ in range(200):
            found = subprocess.run(["pgrep", "-P", str(self.process.pid)], capture_output=True,
                                   text=True).stdout.split()
            if found:
                self.pid = int(found[0])
                break
            time.sleep(0.02)
        self.started = time.monotonic()
        self.window = window_of(env, self.pid)

    def key(self, *keys):
        xdotool(self.env, "windowactivate", "--sync", self.window)
        xdotool(self.env, "key", "--window", self.window, *keys)

    def totals(self):
        """Context switches and task-clock ms by the interval's end time, from the start."""
        rows = []
        with open(self.log) as log:
            for line in log:
                fields = line.strip().split(",")
                if len(fields) < 4 or line.startswith("#"):
                    continue
                try:
                    stamp = float(fields[0])
                except ValueError:
                    continue
                value = 0.0 if fields[1].startswith("<") else float(fields[1])
                rows.append((stamp, fields[3], value))
        return rows

    def main_thread(self):
        status = open("/proc/%d/task/%d/status" % (self.pid, self.pid)).read()
        return int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", status, re.M).group(1))

    def measure(self, seconds):
        """Per second over the next `seconds`: wake-ups, CPU ms, the game thread's wake-ups."""
        begin = time.monotonic() - self.started
        main_before = self.main_thread()
        time.sleep(seconds)
        main_after = self.main_thread()
        end = time.monotonic() - self.started
        time.sleep(0.3)  # the interval holding `end` is written
        switches = cpu = 0.0
        for stamp, event, value in self.totals():
            if begin + 0.1 <= stamp <= end + 0.05:
                if event == "context-switches":
                    switches += value
                elif event == "task-clock":
                    cpu += value
        return (switches / seconds, cpu / seconds, (main_after - main_before) / seconds)

    def end(self):
        os.kill(self.pid, signal.SIGTERM)
        self.process.wait()


def set_speed_nine(program):
    """The options dialog: the speed list's last entry, then OK (places as the e2e tests)."""
    program.key("F7")
    for _ in range(100):
        ids = xdotool(program.env, "search", "--onlyvisible", "--name", "游戏设定").split()
        if ids:
            break
        time.sleep(0.05)
    else:
        sys.exit("no options dialog")
    dialog = ids[0]
    time.sleep(0.5)
    xdotool(program.env, "mousemove", "--window", dialog, "130", "141", "click", "1")
    time.sleep(0.5)
    xdotool(program.env, "key", "End", "Return")
    time.sleep(0.3)
    xdotool(program.env, "mousemove", "--window", dialog, "175", "255", "click", "1")
    time.sleep(0.5)


def states(env, name, argv, baseline):
    """Each state's figures for one program, in a fresh run of it. A baseline is given the
    fall interval of each speed: 300 ms at speed 0, 30 ms at speed 9."""
    figures = {}
    program = Program(env, name, argv + (["300"] if baseline else []))
    time.sleep(1.5)
    figures["title screen"] = program.measure(SECONDS)
    program.key("F5")
    time.sleep(4.0)
    figures["play, speed 0"] = program.measure(2 * SECONDS)
    # Paused from a moment the device has had a quiet spell since the last cue: a lock
    # cue may have played just before the pause.
    program.key("F8")
    time.sleep(4.0)
    figures["paused, 4 s on"] = program.measure(SECONDS)
    program.key("F8")
    time.sleep(0.5)
    xdotool(env, "windowminimize", "--sync", program.window)
    time.sleep(4.0)
    figures["minimised, 4 s on"] = program.measure(SECONDS)
    xdotool(env, "windowactivate", "--sync", program.window)
    program.end()

    # Speed 9 in a fresh run: a game there ends within seconds.
    program = Program(env, name, argv + (["30"] if baseline else []))
    time.sleep(1.0)
    if name == "game":
        set_speed_nine(program)
    program.key("F5")
    time.sleep(0.3)
    figures["play, speed 9"] = program.measure(min(SECONDS, 3.0))
    program.end()
    return figures


def main():
    env = private_env()
    start_display(env)
    start_pulse(env)
    results = {
        "game": states(env, "game", [GAME], False),
        "bare Qt": states(env, "bare Qt", [BARE_QT], True),
        "bare SDL": states(env, "bare SDL", [BARE_SDL], True),
    }
    order = ["title screen", "play, speed 0", "play, speed 9", "paused, 4 s on",
             "minimised, 4 s on"]
    print("Whole process, per second (%.0f s a state, play at speed 0 %.0f s, speed 9 3 s):"
          % (SECONDS, 2 * SECONDS))
    print("%-18s %9s %9s %9s %8s %8s %8s %9s %9s %9s" % (
        "state", "ctx game", "bare Qt", "bare SDL", "CPU ms", "bare Qt", "bare SDL",
        "game thr", "x Qt", "x SDL"))

    def ratio(a, b):
        return "%.2f" % (a / b) if b > 0 else ("=" if a == 0 else "inf")

    for state in order:
        g, q, s = (results[p][state] for p in ("game", "bare Qt", "bare SDL"))
        print("%-18s %9.1f %9.1f %9.1f %8.2f %8.2f %8.2f %9.1f %9s %9s" % (
            state, g[0], q[0], s[0], g[1], q[1], s[1], g[2], ratio(g[0], q[0]),
            ratio(g[0], s[0])))
    print("(ctx: context switches of all threads; game thr: wake-ups of the game's main thread;"
          " x Qt, x SDL: the game's context switches as a ratio of the baseline's; '=' both 0)")
    for state in order:
        g, q, s = (results[p][state] for p in ("game", "bare Qt", "bare SDL"))
        print("  CPU %-18s x Qt %s, x SDL %s" % (state, ratio(g[1], q[1]), ratio(g[1], s[1])))


try:
    main()
finally:
    cleanup()
