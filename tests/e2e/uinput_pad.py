"""A gamepad made by the kernel (uinput), as an Xbox 360 pad's driver reports one, played from
standard input, one command a line: "press BTN_START", "release BTN_START", "hat -1" (the
D-pad to the left; 0 lets go), "quit" (unplugs it). Prints "ready PATH" once the pad's
event device exists; exits 77 when no pad can be made here."""
import os
import sys
import time

try:
    from evdev import AbsInfo, UInput, ecodes as e
except ImportError:
    print("no python3-evdev", flush=True)
    sys.exit(77)

stick = AbsInfo(value=0, min=-32768, max=32767, fuzz=16, flat=128, resolution=0)
trigger = AbsInfo(value=0, min=0, max=255, fuzz=0, flat=0, resolution=0)
hat = AbsInfo(value=0, min=-1, max=1, fuzz=0, flat=0, resolution=0)
capabilities = {
    e.EV_KEY: [e.BTN_SOUTH, e.BTN_EAST, e.BTN_NORTH, e.BTN_WEST, e.BTN_TL, e.BTN_TR,
               e.BTN_SELECT, e.BTN_START, e.BTN_MODE, e.BTN_THUMBL, e.BTN_THUMBR],
    e.EV_ABS: [(e.ABS_X, stick), (e.ABS_Y, stick), (e.ABS_RX, stick), (e.ABS_RY, stick),
               (e.ABS_Z, trigger), (e.ABS_RZ, trigger), (e.ABS_HAT0X, hat), (e.ABS_HAT0Y, hat)],
}
try:
    pad = UInput(capabilities, name="Microsoft X-Box 360 pad", vendor=0x045E,
                 product=0x028E, version=0x110, bustype=e.BUS_USB)
    path = pad.device.path
except Exception as error:  # no uinput, or no device node made for it (no udev)
    print(f"no virtual pad: {error}", flush=True)
    sys.exit(77)
for _ in range(100):
    if os.access(path, os.R_OK):
        break
    time.sleep(0.05)
else:
    print(f"no readable device node {path}", flush=True)
    sys.exit(77)
print(f"ready {path}", flush=True)

for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] in ("press", "release"):
        pad.write(e.EV_KEY, getattr(e, words[1]), 1 if words[0] == "press" else 0)
    elif words[0] == "hat":
        pad.write(e.EV_ABS, e.ABS_HAT0X, int(words[1]))
    elif words[0] == "quit":
        break
    pad.syn()
pad.close()
