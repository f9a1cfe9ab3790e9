#!/usr/bin/env python3
"""Writes a deterministic Shift-JIS scenario script for benchmarks.

  gen_script.py KIND SIZE_MB OUT
  gen_script.py game COUNT FOLDER

KIND is one of
  realistic    dialogue, narration, commands, comments and scene breaks,
               CR LF line ends, about one line in a thousand a fault
  realistic-lf the same with LF line ends
  zerobytes    realistic, with a zero byte in about one line in twenty
  faulty       every line a fault, the four kinds in turn
  longlines    lines of 20 to 60 KB, with commands between them
game writes COUNT realistic scripts of about 100 KB each into FOLDER, each
from its own seed, as a whole game's scripts would lie in one folder.
The same arguments always give the same bytes.
"""
import argparse
import math
import os
import random
import sys

WORDS = [
    "おはよう", "今日", "いい天気", "だね", "学校", "行こう", "先輩", "そうか", "ありがとう",
    "でも", "本当に", "大丈夫", "約束", "覚えてる", "あの日", "夕焼け", "公園", "待って",
    "ごめん", "遅れた", "少しだけ", "話がある", "聞いて", "どうして", "知らない", "明日",
    "また", "会える", "雨", "傘", "忘れた", "一緒に", "帰ろう", "駅", "電車", "窓の外",
    "桜", "咲いた", "春", "夏祭り", "花火", "きれい", "秘密", "手紙", "読んだ", "表情",
    "ソフト", "予定", "表示", "能力", "十分", "構わない", "静か", "笑った", "、", "。", "…", "！", "？",
]
NAMES = ["hero", "aoi", "ren", "mio", "sensei"]
COMMANDS = [
    "#bg {n:02d}", "#bgm play {n:02d}", "#bgm stop", "#se door", "#se bird", "#wait {n}",
    "#chara show {c} smile", "#chara hide {c}", "#fade out", "#fade in", "#voice {c}_{n:04d}",
]


def sentence(rng, low, high):
    return "".join(rng.choice(WORDS) for _ in range(rng.randint(low, high)))


def command(rng):
    return rng.choice(COMMANDS).format(n=rng.randint(1, 99), c=rng.choice(NAMES))


def scene(rng):
    """One scene: a break, a heading comment, narration, setup commands, then talk."""
    lines = ["", "// 第%d場 %s" % (rng.randint(1, 999), sentence(rng, 1, 3)),
             "　" + sentence(rng, 4, 18), command(rng), command(rng)]
    for _ in range(rng.randint(20, 60)):
        r = rng.random()
        if r < 0.55:
            lines.append("「%s」" % sentence(rng, 3, 14))
        elif r < 0.75:
            lines.append("　" + sentence(rng, 4, 18))
        elif r < 0.92:
            lines.append(command(rng))
        else:
            lines.append("/ " + sentence(rng, 1, 5))
    return lines


FAULTS = [
    lambda rng: ["／ " + sentence(rng, 1, 4)],
    lambda rng: ["＃" + command(rng)[1:]],
    lambda rng: ["  " + command(rng)],
    lambda rng: ["", command(rng)],
]


def realistic(rng):
    for line in scene(rng):
        if rng.random() < 0.001:
            yield from rng.choice(FAULTS)(rng)
        yield line


def zerobytes(rng):
    for line in realistic(rng):
        if rng.random() < 0.05:
            cut = rng.randint(0, len(line))
            line = line[:cut] + "\0" + line[cut:]
        yield line


def faulty(rng):
    i = 0
    while True:
        yield from FAULTS[i % 4](rng)
        i += 1


def longlines(rng):
    while True:
        yield command(rng)
        yield "「" + sentence(rng, 2000, 6000) + "」"


def game(count, folder):
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        rng = random.Random(i)
        data, size = [], 0
        while size < 100 * 1000:
            for line in realistic(rng):
                encoded = (line + "\r\n").encode("cp932")
                data.append(encoded)
                size += len(encoded)
        with open(os.path.join(folder, "ev%04d.txt" % (i + 1)), "wb") as f:
            f.write(b"".join(data))


KINDS = ("realistic", "realistic-lf", "zerobytes", "faulty", "longlines")


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter,
                                     usage="%(prog)s KIND SIZE_MB OUT | %(prog)s game COUNT FOLDER")
    parser.add_argument("kind", choices=KINDS + ("game",), help="the kind of script, or game")
    parser.add_argument("amount", metavar="SIZE_MB|COUNT", help="the script's size in MB, or game's count of scripts")
    parser.add_argument("out", metavar="OUT|FOLDER", help="the script to write, or game's folder")
    args = parser.parse_args()
    try:
        args.amount = int(args.amount) if args.kind == "game" else float(args.amount)
    except ValueError:
        parser.error(f"{'COUNT' if args.kind == 'game' else 'SIZE_MB'} is not a number: {args.amount}")
    if not (args.amount > 0 and math.isfinite(args.amount)):
        parser.error(f"{'COUNT' if args.kind == 'game' else 'SIZE_MB'} must be a finite number more than 0")
    return args


def main():
    args = parse_args()
    if args.kind == "game":
        game(args.amount, args.out)
        return
    kind, size_mb, out = args.kind, args.amount, args.out
    lines = {"realistic": realistic, "realistic-lf": realistic, "zerobytes": zerobytes,
             "faulty": faulty, "longlines": longlines}[kind]
    line_end = "\n" if kind == "realistic-lf" else "\r\n"
    rng = random.Random(932)
    limit = int(size_mb * 1000 * 1000)
    written = 0
    with open(out, "wb") as f:
        while written < limit:
            chunk = []
            for line in lines(rng):
                chunk.append(line)
                if len(chunk) >= 2000:
                    break
            data = (line_end.join(chunk) + line_end).encode("cp932")
            f.write(data)
            written += len(data)


if __name__ == "__main__":
    try:
        main()
    except OSError as error:
        sys.exit(f"gen_script.py: {error}")
