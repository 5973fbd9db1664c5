#!/usr/bin/env python3
"""How long a model takes to open in the real window, as a pattern maker meets it.

    bench/open_timeline.py build-release/bin/DraperonD MODEL.drp [--runs N]

Each run starts the program on a virtual X display of its own (Xvfb with openbox, as
the end-to-end test), opens MODEL through Ctrl+O and the file dialog, and reads the timeline the
program keeps when DRAPERON_TIMELINE names a file (framework/widgets/Timeline.h). From the open
command it reports when the title shows the file, when the first repaint that draws the plan has
finished, and when the event loop was last busy for 20 ms or more (the window answers input from
then on), and the process's peak resident memory; then the medians of the runs.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from e2e import XServer  # noqa: E402

SETTINGS = "[COMMON-SETTINGS]\nIsFirstRun=0\nWelcomeShow=0\nMainFormState=1\n"


def read_timeline(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split(" ", 2) for line in f if line.count(" ") >= 1]


def wait_for(what, predicate, timeout=60):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.05)


def figures(lines, model_name):
    """(title, drawn, idle) in ms after the open command."""
    at = lambda line: float(line[0])
    start = next(at(l) for l in lines if l[1] == "mark" and l[2] == "open")
    title = next(at(l) for l in lines if l[1] == "title" and at(l) >= start and model_name in l[2])
    main_frames = [(at(l), float(l[2].split()[0])) for l in lines
                   if l[1] == "frame" and at(l) >= title and l[2].split()[1] == "TfrmDraperonDesigner1"]
    # The plan view is the one scroll area whose paint draws the plan.
    plan_paints = [at(l) for l in lines if l[1] == "paint" and at(l) >= title and
                   l[2].split()[1] == "QAbstractScrollArea"]
    drawn = next((end for begin, end in main_frames if any(begin <= p <= end for p in plan_paints)),
                 main_frames[0][1] if main_frames else title)
    busy_ends = [float(l[2]) for l in lines if l[1] == "busy" and float(l[2]) >= start]
    idle = max(busy_ends + [drawn])
    return title - start, drawn - start, idle - start


def run_once(x, binary, model, work):
    home = tempfile.mkdtemp(dir=work)
    with open(os.path.join(home, "DraperonD.ini"), "w") as ini:
        ini.write(SETTINGS)
    timeline = os.path.join(home, "timeline.txt")
    env = dict(os.environ, DISPLAY=x.display, DRAPERON_HOME=home, DRAPERON_TIMELINE=timeline)
    process = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xdotool = lambda *args: subprocess.run(["xdotool", *args], env=env, check=True)
    titles = lambda: [l for l in read_timeline(timeline) if l[1] == "title"]
    try:
        wait_for("the main window", lambda: any(
            l[1] == "frame" and l[2].endswith(" TfrmDraperonDesigner1") for l in read_timeline(timeline)))
        time.sleep(1.5)
        before = len(titles())
        xdotool("key", "ctrl+o")
        wait_for("the file dialog", lambda: len(titles()) > before)
        time.sleep(0.5)
        xdotool("type", "--delay", "2", model)
        time.sleep(0.3)
        xdotool("key", "Return")
        wait_for("the open", lambda: any(l[1] == "mark" for l in read_timeline(timeline)))
        # Settled once nothing has been repainted or kept the loop busy for two seconds.
        last, quiet_since = None, time.monotonic()
        while time.monotonic() - quiet_since < 2:
            count = len(read_timeline(timeline))
            if count != last:
                last, quiet_since = count, time.monotonic()
            time.sleep(0.1)
        with open("/proc/%d/status" % process.pid) as status:
            peak = next(int(l.split()[1]) for l in status if l.startswith("VmHWM")) / 1024
    finally:
        process.kill()
        process.wait()
    return (*figures(read_timeline(timeline), os.path.basename(model)), peak)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("model")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    binary = os.path.abspath(args.program)
    # Stopped from outside, it still stops the program and the display it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    model = os.path.abspath(args.model)
    x = XServer()
    results = []
    try:
        with tempfile.TemporaryDirectory() as work:
            for i in range(args.runs):
                r = run_once(x, binary, model, work)
                results.append(r)
                print("run %d: title %.0f ms, drawn %.0f ms, idle %.0f ms, peak %.0f MB" % (i + 1, *r),
                      flush=True)
    finally:
        x.stop()
    for k, name in enumerate(["title", "drawn", "idle", "peak MB"]):
        values = [r[k] for r in results]
        print("%-8s median %6.0f  (min %.0f, max %.0f)" % (name, statistics.median(values), min(values),
                                                           max(values)))


if __name__ == "__main__":
    main()
