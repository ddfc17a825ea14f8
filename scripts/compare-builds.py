#!/usr/bin/env python3
"""Runs two scrivel binaries on the same documents and reports every
difference in output file, messages, standard error or exit code.

    compare-builds.py OLD_SCRIVEL NEW_SCRIVEL [LOCALE_DIR]

(each may also be the folder that holds scrivel, such as build/bin)

The documents: the end-to-end cases' inputs, the fuzz corpus of whole runs
(decoded as the fuzz target reads it), the bench documents where they have
been generated, and random documents made here. Each runs with and without
-W, and under a Shift-JIS locale where LOCALE_DIR holds one. A rewrite of
the engine lands only when this prints no difference.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def fuzz_cases():
    folder = os.path.join(ROOT, "fuzz", "corpus", "scrivel_run")
    for leaf in sorted(os.listdir(folder)):
        data = open(os.path.join(folder, leaf), "rb").read()
        if not data:
            continue
        flags, data = data[0], data[1:]
        args = []
        for bit, opt in ((1, "-W"), (2, "-V"), (4, "-N"), (8, "-S")):
            if flags & bit:
                args.append(opt)
        if flags & 32:
            end = 0
            while end < len(data) and end < 255 and data[end] != 10:
                end += 1
            words = [w.replace(b"\0", b"") for w in data[:end].split(b" ")]
            args += [w.decode("latin-1") for w in words
                     if w and not w.startswith((b"-MF", b"-L", b"--line-map"))]
            data = data[end + 1:]
        yield "fuzz/" + leaf, data, args, bool(flags & 16)


def e2e_inputs():
    base = os.path.join(ROOT, "tests", "e2e", "scrivel")
    for case in sorted(os.listdir(base)):
        folder = os.path.join(base, case, "in")
        if not os.path.isdir(folder):
            continue
        for leaf in sorted(os.listdir(folder)):
            path = os.path.join(folder, leaf)
            if os.path.isfile(path) and leaf.endswith((".scr", ".vel", ".vmk", ".txt", ".src")):
                yield "e2e/%s/%s" % (case, leaf), open(path, "rb").read(), folder


PIECES = [b"&a.", b"&b.", b"&&a..", b"&x&y..", b"&", b".", b":m.", b":m a='&a.'.", b":n x=1.",
          b"&r.", b"'", b'"', b" ", b"text", b"&amp.", b":p.", b"&top.", b"&c&a..", b"\x82\xa0",
          b"\x83\x26", b"\x81\x40", b"&n1.", b":M b=2 c='q r'."]
HEAD = b""".nameit symbol=a text='A&b.'
.nameit symbol=b text='B'
.nameit symbol=r text='&r.'
.nameit symbol=c1 text='&a.&b.'
.nameit symbol=n1 text='&c1.&c1.&c1.'
.nameit symbol=x text='&y.'
.nameit symbol=y text='&x.'
.dm m on
m-body &a. &b.
.gs attval a b
:n x=&a..
.dm off
.dm n on
n &x. &c1.
.dm off
"""


def random_docs(count, seed):
    rnd = random.Random(seed)
    for i in range(count):
        lines = [HEAD]
        for _ in range(rnd.randint(1, 30)):
            lines.append(b"".join(rnd.choice(PIECES) for _ in range(rnd.randint(0, 12))) + b"\n")
        yield "random/%d" % i, b"".join(lines)


def run(binary, work, args, env):
    out = os.path.join(work, "out.vel")
    if os.path.exists(out):
        os.unlink(out)
    try:
        p = subprocess.run([binary, "in.scr", "out.vel"] + args, cwd=work, env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                           timeout=60)
        code, so, se = p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired:
        code, so, se = "timeout", b"", b""
    data = open(out, "rb").read() if os.path.exists(out) else None
    return code, so, se, data


def main():
    # A program, or the folder of built programs that holds it.
    old, new = (os.path.join(p, "scrivel") if os.path.isdir(p) else p
                for p in map(os.path.abspath, sys.argv[1:3]))
    locale_dir = sys.argv[3] if len(sys.argv) > 3 else None
    differences = 0
    runs = 0
    work = tempfile.mkdtemp(prefix="compare-builds.")
    try:
        jobs = []
        for name, data, args, sjis in fuzz_cases():
            jobs.append((name, data, None, args, [sjis]))
        for name, data, folder in e2e_inputs():
            jobs.append((name, data, folder, [], [False, True]))
        for name, data in random_docs(300, 21):
            jobs.append((name, data, None, [], [False, True]))
        bench = os.path.join(ROOT, "build", "bench-data")
        if os.path.isdir(bench):
            for leaf in sorted(os.listdir(bench)):
                if leaf.endswith(".scr"):
                    jobs.append(("bench/" + leaf, open(os.path.join(bench, leaf), "rb").read(),
                                 bench, [], [False]))
        for name, data, folder, args, locales in jobs:
            for sjis in locales:
                for warn in ([[]] if "-W" in args else [[], ["-W"]]):
                    shutil.rmtree(work)
                    if folder:
                        shutil.copytree(folder, work)
                    else:
                        os.makedirs(work)
                    with open(os.path.join(work, "in.scr"), "wb") as f:
                        f.write(data)
                    for leaf in ("x", "x.h"):
                        with open(os.path.join(work, leaf), "wb") as f:
                            f.write(data)
                    env = dict(os.environ, INCLUDE=work, LC_ALL="ja_JP.SJIS" if sjis else "C")
                    if locale_dir:
                        env["LOCPATH"] = locale_dir
                    a = run(old, work, args + warn, env)
                    b = run(new, work, args + warn, env)
                    runs += 1
                    if a != b:
                        differences += 1
                        what = [n for n, x, y in zip(("exit", "stdout", "stderr", "output"), a, b) if x != y]
                        print("DIFFERENT %s %s%s: %s" % (name, " ".join(args + warn),
                                                         " (Shift-JIS)" if sjis else "", ", ".join(what)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d runs, %d differ" % (runs, differences))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
