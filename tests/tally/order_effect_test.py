#!/usr/bin/env python3
# The order effect from real mail: ballots of a shuffled folder, each message naming its voter's
# play order in its text (one wrapped by the mail program, one in quoted-printable, one with
# none), scored with a known effect per position; vexomir-tally --order-effect must find it
# within its interval and compare each entry with itself. Then a folder of one order, whose
# slope mixes merit and position. Runs vexomir-tally ($TALLY) for real.
import csv
import mailbox
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from mail_fixture import at, attach, block, message  # noqa: E402

TALLY = os.environ["TALLY"]
ENV = dict(os.environ, LC_ALL="C.UTF-8", TZ="UTC")
ENTRIES = [f"e{i}.mod" for i in range(8)]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def ballots(folder, voters, effect, merit, shuffled, seed=11):
    """A Maildir of `voters` messages; voter v's score for the entry at position p (from 0) is
    4 + merit * entry + effect * p + the voter's own harshness + noise, rounded into 1..10."""
    os.makedirs(folder)
    with open(os.path.join(folder, "vote.txt"), "wb") as f:
        f.write(block("Mix", ENTRIES, [0] * 8).encode())
    if shuffled:
        with open(os.path.join(folder, "shuffle.txt"), "w") as f:
            f.write("order shuffled\n")
    box = mailbox.Maildir(os.path.join(folder, "Maildir"), create=True)
    rng = random.Random(seed)
    for v in range(voters):
        order = list(range(8))
        if shuffled:
            rng.shuffle(order)
        own = rng.gauss(0, 0.7)
        scores = [0] * 8
        for p, entry in enumerate(order):
            score = 4 + merit * entry + effect * p + own + rng.gauss(0, 1)
            scores[entry] = min(10, max(1, round(score)))
        m = message(f"voter{v}@example.org", at(1, 12, 0))
        line = "Play order: " + " ".join(str(e + 1) for e in order)
        if v == 0:  # wrapped by the mail program after its fourth number
            cut = line.index(" ", len("Play order: 1 2 3 4"))
            line = line[:cut] + "\n" + line[cut + 1:]
        if shuffled and v != 1:  # voter 1 names no order
            m.set_content("Here are my votes.\n\n" + line + "\n", cte="quoted-printable" if v == 2 else "7bit")
        attach(m, block("Mix", ENTRIES, scores).encode(), "vote.txt")
        box.add(m)
    return folder


def tally(folder):
    out = os.path.join(folder, "order.csv")
    run = subprocess.run([TALLY, "-o", os.path.join(folder, "results.txt"), "--order-effect", out,
                          os.path.join(folder, "vote.txt"), os.path.join(folder, "Maildir")],
                         capture_output=True, text=True, env=ENV)
    check(run.returncode == 0, f"{folder}: status {run.returncode}: {run.stderr}")
    with open(out, newline="") as f:
        rows = list(csv.reader(f))
    return rows, run.stderr


with tempfile.TemporaryDirectory() as scratch:
    # (effect, merit, shuffled, the slope expected, what it compares)
    for effect, merit, shuffled, expected, compares in [
        (0.25, 0.3, True, 0.25, "each entry with itself"),
        (0.0, 0.3, True, 0.0, "each entry with itself"),
        (0.25, 0.3, False, 0.55, "entries with one another"),
    ]:
        name = f"effect {effect}, merit {merit}, {'shuffled' if shuffled else 'one order'}"
        folder = ballots(os.path.join(scratch, name.replace(" ", "_").replace(",", "")), 150,
                         effect, merit, shuffled)
        rows, stderr = tally(folder)
        check(rows[0][:5] == ["play order", "category", "position", "votes", "mean score"],
              f"{name}: header {rows[0]}")
        positions = [r for r in rows[1:] if r[0] == "position"]
        slopes = [r for r in rows[1:] if r[0] == "slope"]
        check([r[2] for r in positions] == [str(p) for p in range(1, 9)], f"{name}: positions {positions}")
        check(len(slopes) == 1, f"{name}: slope rows {slopes}")
        check(all(len(r) == len(rows[0]) for r in rows), f"{name}: rows of other lengths: {rows}")
        if len(slopes) != 1:
            continue
        slope, low, high = (float(x) for x in slopes[0][5:8])
        ballots_in = 149 if shuffled else 150
        check(slopes[0][8] == str(ballots_in), f"{name}: {slopes[0][8]} ballots, expected {ballots_in}")
        check(low <= expected <= high, f"{name}: {expected} outside [{low}, {high}] (slope {slope})")
        check(high - low < 0.2, f"{name}: interval [{low}, {high}] too wide to tell")
        check(slopes[0][9].startswith(compares), f"{name}: compares '{slopes[0][9]}'")
        if shuffled:
            check("1 counted ballot names no play order of its own" in stderr, f"{name}: stderr {stderr}")
        else:
            check(stderr == "", f"{name}: stderr {stderr}")
sys.exit(1 if failures else 0)
