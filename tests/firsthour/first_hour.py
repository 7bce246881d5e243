#!/usr/bin/env python3
"""The first hour of a new user, once under each desktop locale of the table.

  first_hour.py WALK BIN_DIR

Starts a virtual X server (Xvfb) with a small window manager (openbox), then
for each locale runs WALK (first_hour_walk) on a fresh copy of the sample data
from BIN_DIR/sample with a stand-in xdg-open that records what it is asked to
open, and runs it again with --read-only on a copy whose hole directory cannot
be written: as the unprivileged user "nobody" when this runs as root (root
ignores mode bits), else under the directory's own mode bits. Fails when any
run fails; nothing is skipped.
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

# Desktop locale and interface language of each walk.
LOCALES = [("C.UTF-8", "ru"), ("en_US.UTF-8", "en"), ("ru_RU.UTF-8", "ru")]
NOBODY = 65534

OPENER = """#!/bin/sh
# Stands in for the desktop's opener: records its argument and succeeds.
printf '%s\\n' "$1" > "$FIRST_HOUR_OPENER_LOG.part" && mv "$FIRST_HOUR_OPENER_LOG.part" "$FIRST_HOUR_OPENER_LOG"
"""


def start_x(tmp):
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1366x900x24", "-nolisten", "tcp",
                             "-ac"], pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        display = ":" + f.readline().strip()
    env = dict(os.environ, DISPLAY=display, HOME=tmp)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    for _ in range(100):  # the window manager is up once it names itself on the root window
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True)
        if "window id" in r.stdout:
            break
        time.sleep(0.1)
    else:
        raise RuntimeError("openbox did not start on " + display)
    return display, [wm, xvfb]


def open_up(path):
    """Lets every user reach path and the directories above it."""
    while path not in ("/", ""):
        mode = os.stat(path).st_mode
        os.chmod(path, mode | stat.S_IXOTH | stat.S_IROTH)
        path = os.path.dirname(path)


def prepare(work, bin_dir):
    os.makedirs(work)
    shutil.copytree(os.path.join(bin_dir, "sample"), os.path.join(work, "data"))
    for d in ("home", "cache", "config", "share", "run", "reports", "opener"):
        os.makedirs(os.path.join(work, d))
    os.chmod(os.path.join(work, "run"), 0o700)
    opener = os.path.join(work, "opener", "xdg-open")
    with open(opener, "w") as f:
        f.write(OPENER)
    os.chmod(opener, 0o755)


def environment(work, display, locale, lang):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG"))}
    env.update(LANG=locale, LC_ALL=locale, DISPLAY=display, QT_QPA_PLATFORM="xcb",
               QD_FIRST_HOUR_LANG=lang, HOME=os.path.join(work, "home"),
               XDG_CACHE_HOME=os.path.join(work, "cache"), XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_DATA_HOME=os.path.join(work, "share"), XDG_RUNTIME_DIR=os.path.join(work, "run"),
               FIRST_HOUR_OPENER_LOG=os.path.join(work, "opener.log"),
               PATH=os.path.join(work, "opener") + ":" + env.get("PATH", "/usr/bin:/bin"))
    return env


def run(name, argv, env):
    print("==== " + name, flush=True)
    started = time.monotonic()
    r = subprocess.run(argv, env=env, timeout=1200)
    print("==== %s: exit %d in %.0f s" % (name, r.returncode, time.monotonic() - started), flush=True)
    return r.returncode == 0


def read_only_walk(walk, work, env):
    hole = os.path.join(work, "data", "kedrovoe", "well2901")
    os.remove(os.path.join(hole, "opers.bin"))
    os.chmod(hole, 0o555)
    argv = [walk, "--read-only", work]
    if os.geteuid() == 0:
        # The walk writes its settings and office profile into the work
        # directory, and reads the build: both must be open to "nobody".
        for path, dirs, files in os.walk(work):
            for name in dirs + files:
                p = os.path.join(path, name)
                if p != hole and not os.path.islink(p):
                    os.chmod(p, os.stat(p).st_mode | 0o777)
        os.chmod(work, 0o777)
        os.chown(os.path.join(work, "run"), NOBODY, NOBODY)
        os.chmod(os.path.join(work, "run"), 0o700)
        open_up(os.path.dirname(work))
        open_up(os.path.dirname(os.path.abspath(walk)))
        argv = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"] + argv
    try:
        return run("read-only hole, " + env["LANG"], argv, env)
    finally:
        os.chmod(hole, 0o755)


def main():
    walk, bin_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    tmp = tempfile.mkdtemp(prefix="quendel-first-hour-")
    failed = []
    display, procs = start_x(tmp)
    try:
        for locale, lang in LOCALES:
            work = os.path.join(tmp, locale)
            prepare(work, bin_dir)
            env = environment(work, display, locale, lang)
            if not run("first hour, %s, interface %s" % (locale, lang), [walk, work], env):
                failed.append(locale)
            ro = os.path.join(tmp, locale + "-read-only")
            prepare(ro, bin_dir)
            if not read_only_walk(walk, ro, environment(ro, display, locale, lang)):
                failed.append(locale + " read-only")
    finally:
        for p in procs:
            p.terminate()
            p.wait()
        shutil.rmtree(tmp, ignore_errors=True)
    if failed:
        print("FAILED under: " + ", ".join(failed))
        return 1
    print("The first hour passed under " + ", ".join(l for l, _ in LOCALES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
