"""Shared by the figures in this folder (not a figure itself: it is not executable)."""
import contextlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("FOODSTALL_BENCH_BUILD", os.path.join(ROOT, "build", "bench"))
BENCH = os.path.join(BUILD, "bench")
GAME = os.path.join(BUILD, "foodstall")
# Paired rounds: the two sides of a ratio run in turn, and the median ratio is shown.
ROUNDS = int(os.environ.get("FOODSTALL_BENCH_ROUNDS", "5"))
HEADLESS = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")


def need(*paths):
    for p in paths:
        if not os.path.exists(p):
            sys.exit(f"missing {p}: build with bench/run (or cmake --build --preset bench)")


def run(cmd, env=None, check=True):
    """Standard output of a command; its log (standard error) is dropped unless it fails."""
    p = subprocess.run(cmd, env=env or HEADLESS, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if check and p.returncode != 0:
        sys.exit(f"{' '.join(cmd)} failed ({p.returncode}):\n{p.stderr[-2000:]}")
    return p.stdout


def timed(cmd, env=None):
    """Wall seconds from start to exit, and the peak memory (KiB) of a command run once."""
    start = time.perf_counter()
    p = subprocess.Popen(cmd, env=env or HEADLESS, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(cmd)} failed ({os.waitstatus_to_exitcode(status)})")
    return wall, usage.ru_maxrss


def paired(a, b, rounds=ROUNDS):
    """Runs a() and b() in turn; the median of a/b, and the medians of each."""
    ra, rb = [], []
    for _ in range(rounds):
        ra.append(a())
        rb.append(b())
    ratios = [x / y for x, y in zip(ra, rb)]
    return statistics.median(ratios), statistics.median(ra), statistics.median(rb)


def distribution(ms):
    ms = sorted(ms)
    n = len(ms)
    return {"median": ms[n // 2], "p99": ms[min(n - 1, n * 99 // 100)], "max": ms[-1], "n": n}


@contextlib.contextmanager
def data_dir():
    d = tempfile.mkdtemp(prefix="foodstall-bench-")
    try:
        yield d
    finally:
        shutil.rmtree(d, ignore_errors=True)


@contextlib.contextmanager
def xvfb():
    """An X display of its own for the run (None when Xvfb is not installed)."""
    if not shutil.which("Xvfb"):
        yield None
        return
    number = next(n for n in range(90, 200) if not os.path.exists(f"/tmp/.X11-unix/X{n}") and
                  not os.path.exists(f"/tmp/.X{n}-lock"))
    server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1024x1024x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                break
            time.sleep(0.02)
        env = dict(os.environ, DISPLAY=f":{number}", SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        env.pop("WAYLAND_DISPLAY", None)
        yield env
    finally:
        server.terminate()
        server.wait()


def line(what, value, yardstick, note=""):
    print(f"  {what:<52} {value:7.2f}x {yardstick}{'  ' + note if note else ''}")
