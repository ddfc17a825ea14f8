#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/ from the end-to-end cases'
inputs and a few hand-made inputs for the paths those do not reach.
Run from anywhere; it rewrites only the seed-*.bin files it makes, so inputs
kept for findings (named after what they found) stay."""
import os
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
E2E = ROOT / "tests" / "e2e"
CORPUS = ROOT / "fuzz" / "corpus"
MAX = 6000  # bytes per seed; the corpora stay small


def inputs(program, suffixes=None):
    for path in sorted((E2E / program).glob("*/in/**/*")):
        if path.is_file() and not path.is_symlink():
            if suffixes and path.suffix.lower() not in suffixes:
                continue
            data = path.read_bytes()
            if data and len(data) <= MAX:
                yield path.relative_to(E2E), data


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / f"seed-{name}.bin").write_bytes(data[:MAX])


def scrivel_run():
    n = 0
    for rel, data in inputs("scrivel", {".vm", ".vel", ".scr", ".h"}):
        flags = 0x01  # -W
        if b"\x81" in data or b"\x82" in data:
            flags |= 0x10  # Shift-JIS
        if rel.suffix == ".h":
            data = b".imd x.h\n&WIDTH.&SUM.&TITLE.\n" + data
        write("scrivel_run", f"{n:02d}", bytes([flags]) + data)
        n += 1
    hand = [
        # options and definitions from the argument line
        bytes([0x21]) + b"-D T='one two three' -D A=x=y -D B -s\n&T.&A.&B.\n",
        bytes([0x21]) + b"-D T='abc -W\nx\n",
        # imbeds of the file itself, C define file cycles, artwork
        bytes([0x01]) + b".im x\n#include \"x.h\"\n.imd x.h\n:artwork name='x'.\n",
        # symbols that double at every step
        bytes([0x01]) + b".nameit symbol=a text='&b.&b.'\n.nameit symbol=b text='&c.&c.'\n"
        b".nameit symbol=c text='&d.&d.'\n.nameit symbol=d text='xy'\n&a.\n",
        # macros that call each other, attributes, .gs attval, .aa
        bytes([0x01]) + b".dm a on\n:b x='1'.:b.\n.dm off\n.dm b on\n&x.&*.&*1.\n.gs attval x\n"
        b".dm off\n.aa c a b\n:c p q=&x.. :ec.\n",
        # conditions and configuration sections
        bytes([0x01]) + b".config A ON\n.when 'x or not y' DELETE\ngone\n.config B on\n"
        b".when 'y' insert\n.config B OFF\n.config A off\nkept\n",
        # a line longer than one read, a double-byte blank at the cut
        bytes([0x11]) + b".nameit symbol=s text='" + b"a" * 2024 + b"\x81\x40&s.\n",
    ]
    # inputs that produce far more than they read: warnings that values
    # multiply, undefined names nested sixteen deep, a large value used
    # often, two levels of macros, and a file of macros imbedded again
    # and again
    hand += [
        bytes([0x01]) + b".nameit symbol=v text='" + b"& " * 300 + b"'\n.nameit symbol=w text='"
        + b"&v. " * 100 + b"'\n" + b"&w." * 40 + b"\n",
        bytes([0x01]) + (b"&x" * 16 + b"." * 16 + b"\n") * 20,
        bytes([0x00]) + b".nameit symbol=a text='" + b"x" * 2000 + b"'\n.nameit symbol=d text='"
        + b"&a." * 200 + b"'\n" + b"&d.\n" * 300,
        bytes([0x00]) + b".dm m0 on\n" + (b"y" * 100 + b"\n") * 30 + b".dm off\n.dm m1 on\n"
        + b":m0.\n" * 30 + b".dm off\n" + b":m1.\n" * 300,
        bytes([0x00]) + b".dm d on\n" + b"z" * 1000 + b"\n.dm off\n.im x\n",
    ]
    for i, data in enumerate(hand):
        write("scrivel_run", f"hand{i}", data)


def text_symbols():
    base = [
        b"symbol=abc text='Hello World'\na+b\n(x)\nit's here\n\"it's\" x\n",
        b"n=2\nname2=Second\nname&n.\na=&b. and more\nb=B\na\n",
        b"r=x&r.y\np=&q.\nq=&p.\nr\np\nR&D\n",
        b"x=&y.&y.&y.&y.\ny=&z.&z.&z.&z.\nz=&w.&w.&w.&w.\nw=0123456789\nx\n",
        b"*t=attr\nt=plain\nt\n&t.\n",
        b"ab\x81\x40cd\n\x82x&\x82\x26.\n",
    ]
    for i, data in enumerate(base):
        write("text_symbols", f"empty{i}", b"\x00" + data)
        write("text_symbols", f"sjis{i}", b"\x01" + data)
    write("text_symbols", "table", b"\x02\x81\x9f\xe0\xfc\x40\x40\x00\x00" + base[5])
    for i, (rel, data) in enumerate(inputs("scrivel", {".vm", ".scr"})):
        write("text_symbols", f"e2e{i:02d}", bytes([i % 3]) + data)


def ostring_list():
    # Strings: even first byte; lists: odd. Opcodes as the target reads them.
    def s(op, a=0, b=0):
        return bytes([((op * 9) + b * 3 + a) & 0xFF])

    def text(t):
        return bytes([len(t)]) + t

    strings = (b"\x00" + s(0) + text(b"a&b:c#d") + s(4) + text(b"&") + text(b"&amp.")
               + s(4) + text(b":") + text(b"&colon.") + s(2, 1, 0) + s(3, 1, 1)
               + s(6) + b"d\x00" + s(6) + b".\x03" + s(5) + text(b"a") + b"\x02"
               + s(7) + struct.pack(">q", -42) + b"\x00" + s(8, 0, 1) + text(b"zz")
               + s(9) + s(10) + b"\x10" + s(11) + text(b"  word next") + s(12, 2, 0)
               + s(13) + s(0, 2) + b"\xff")
    write("ostring_list", "strings", strings)
    lists = (b"\x01" + b"\x00" + text(b"one") + b"\x00" + text(b"two") + b"\x01" + text(b"zero")
             + b"\x02\x04\x04\x04\x05\x03\x06\x03\x06\x20" + b"\x07\x01" + b"\x09" + text(b"in")
             + b"\x01" + b"\x09" + text(b"st") + b"\x02" + b"\x0a\x01\x0b\x0c\x08\x00"
             + b"\x00\xff" + b"\x0d\x00")
    write("ostring_list", "lists", lists)
    for i, (rel, data) in enumerate(inputs("quillet")):
        write("ostring_list", f"e2e{i:02d}", data[:400])


def converters():
    for i, (rel, data) in enumerate(inputs("quillet")):
        write("quillet_line", f"{i:02d}", data)
    write("quillet_line", "limit", b"x" * 2599 + b"\n" + b"&" * 2600 + b"\n\n\x00#:\n")
    for i, (rel, data) in enumerate(inputs("tallier")):
        write("tallier_line", f"{i:02d}", data)
    write("tallier_line", "forms", b"  WinProc @12\nDoIt = _DoIt@8 @3 NONAME\n\tTab@1\nFunc@1\n"
          b"Func @ 5\n\n   \nnoat\n" + b"a" * 1038 + b"\n@1\n")


if __name__ == "__main__":
    for folder in CORPUS.glob("*"):
        for old in folder.glob("seed-*.bin"):
            old.unlink()
    scrivel_run()
    text_symbols()
    ostring_list()
    converters()
    for folder in sorted(CORPUS.glob("*")):
        files = list(folder.iterdir())
        print(folder.name, len(files), sum(f.stat().st_size for f in files))
