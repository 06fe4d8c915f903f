#!/usr/bin/env python3
"""The real program over settings files of growing size (see run.sh).

program_runs.py <program> <scratch folder> [runs]

- A trivial unattended run ("-u:SQLite sample -a:<script> -x", one query) with settings files of
  about 10 KB, 1 MB and 16 MB (saved logins make up the size); each run starts from a fresh copy
  of the file, so each writes what a run writes. Target: 1 MB and 16 MB within 2x of 10 KB.
- The login window's first paint from a plain start with 10 and 5,000 saved logins. Target:
  5,000 within 2x of 10.
Each figure is the median of the runs, in ms.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

program, scratch = sys.argv[1], sys.argv[2]
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
LIST_KEY = b"[HKEY_CURRENT_USER\\Software\\Korvane\\RivazA\\List]\n"


def environment(folder):
    os.makedirs(os.path.join(folder, "runtime"), mode=0o700, exist_ok=True)
    env = dict(os.environ)
    env.update(QT_QPA_PLATFORM="offscreen", HOME=folder,
               TAVRIMOOR_REGISTRY=os.path.join(folder, "registry"),
               XDG_RUNTIME_DIR=os.path.join(folder, "runtime"),
               XDG_DATA_HOME=os.path.join(folder, "data"),
               XDG_CACHE_HOME=os.path.join(folder, "cache"), LC_ALL="C.UTF-8")
    env.pop("TAVRIMOOR_SAMPLE_LOGIN", None)
    return env


def login_line(n):
    key = b"bench_login_%07d" % n
    return (b'"' + key + b'"="VER=4,KEY=' + key +
            b',PRO=PostgreSQL,US=scott,PW=,CS=db,CAT=,CMT=,RO=False,CLR=Default,SO=0,IL=0,AS="\n')


def settings_with(base, size=None, logins=None):
    """The base settings with saved logins added until the file has `size` bytes or holds
    `logins` more logins."""
    lines = []
    total = len(base)
    n = 0
    while (size is not None and total < size) or (logins is not None and n < logins):
        line = login_line(n)
        lines.append(line)
        total += len(line)
        n += 1
    at = base.index(LIST_KEY) + len(LIST_KEY)
    return base[:at] + b"".join(lines) + base[at:]


def fresh_home(name, settings):
    folder = os.path.join(scratch, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "registry"))
    with open(os.path.join(folder, "registry", "user.reg"), "wb") as f:
        f.write(settings)
    return folder


script = os.path.join(scratch, "trivial.sql")
with open(script, "w") as f:
    f.write("select count(*) as n from customers;\n")
args = [program, "-u:SQLite sample", "-a:" + script, "-x"]

# The base settings: one ordinary run adds the sample login at its first start.
first = fresh_home("first", b"")
os.remove(os.path.join(first, "registry", "user.reg"))
env = environment(first)
env["TAVRIMOOR_SAMPLE_LOGIN"] = "1"
subprocess.run(args, env=env, cwd=first, check=True, timeout=120,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
with open(os.path.join(first, "registry", "user.reg"), "rb") as f:
    base = f.read()


def result(name, ours, anchor, target):
    print("RESULT\t%s\t%.6g\t%s\tms\t%s" % (name, ours, "-" if anchor is None else "%.6g" % anchor,
                                            target), flush=True)


def unattended_ms(settings, name):
    times = []
    for i in range(runs):
        folder = fresh_home(name, settings)
        start = time.monotonic()
        done = subprocess.run(args, env=environment(folder), cwd=folder, timeout=600,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append((time.monotonic() - start) * 1000)
        if done.returncode != 0:
            sys.exit("%s: the run failed (%d): %s" % (name, done.returncode,
                                                      done.stderr.decode()[-2000:]))
    return statistics.median(times)


anchor = None
for label, size in (("10kb", 10 * 1024), ("1mb", 1024 * 1024), ("16mb", 16 * 1024 * 1024)):
    settings = settings_with(base, size=size)
    ms = unattended_ms(settings, "x_" + label)
    print("trivial -x run, %s settings file (%d bytes): %.0f ms" % (label, len(settings), ms))
    if anchor is None:
        anchor = ms
    else:
        result("settings_x_run_" + label, ms, anchor, "x<=2")


def login_paint_ms(settings, name):
    times = []
    for i in range(runs):
        folder = fresh_home(name, settings)
        env = environment(folder)
        env["TAVRIMOOR_STARTUP_PROBE"] = "1"
        start = time.monotonic()
        p = subprocess.Popen([program], env=env, cwd=folder, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
        seen = False
        for line in p.stdout:
            if b"login-window-painted" in line:
                seen = True
                break
        times.append((time.monotonic() - start) * 1000)
        p.kill()
        p.wait()
        if not seen:
            sys.exit("%s: the login window was not painted" % name)
    return statistics.median(times)


anchor = None
for count in (10, 5000):
    ms = login_paint_ms(settings_with(base, logins=count), "login_%d" % count)
    print("login window first paint, %d saved logins: %.0f ms" % (count, ms))
    if anchor is None:
        anchor = ms
    else:
        result("settings_login_window_%d" % count, ms, anchor, "x<=2")
