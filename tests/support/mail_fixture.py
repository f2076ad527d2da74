#!/usr/bin/env python3
# Real mail for the tally tests, made with Python's email and mailbox modules:
#   mail_fixture.py party DIR      a Maildir, an mbox and a .eml of returned ballots (see below)
#   mail_fixture.py voters DIR N [KEYS]  a Maildir of N voters' messages (ballots of 50 entries), for
#                                  the benchmark; with KEYS (vexomir-ballot keys' file) each message
#                                  has a key in its subject and the receiving server's stamps
#   mail_fixture.py big-mbox DIR N KB  an mbox of N messages with a ballot and a KB photo each, for the benchmark
#   mail_fixture.py report CSV EXPECTED  checks a --report file: one row per message, its status
import base64
import csv
import email.utils
import mailbox
import os
import random
import sys
from datetime import datetime, timedelta, timezone
from email.message import EmailMessage

ENTRIES = ["a.mod", "b.mod", "c.mod"]


def block(name, entries, scores):
    rule = "-" * (len(name) + 13)
    lines = [f"- Category {name} -", "", rule]
    for entry, score in zip(entries, scores):
        lines.append(f"{entry + ':':<32}" + ("[x]" if score == 0 else f"[{score}]"))
    lines += [rule, "", "", ""]
    return "".join(line + "\r\n" for line in lines)


def ballot(scores):
    return block("Chip", ENTRIES, scores).encode("ascii")


def message(sender, when, subject="my votes"):
    msg = EmailMessage()
    msg["From"] = sender
    msg["To"] = "votes@example.org"
    msg["Subject"] = subject
    msg["Date"] = email.utils.format_datetime(when)
    msg["Message-ID"] = email.utils.make_msgid(domain="example.org")
    msg.set_content("Here are my votes.\n")
    return msg


def attach(msg, data, filename, cte="base64"):
    msg.add_attachment(data, maintype="text", subtype="plain", filename=filename, cte=cte)


def at(day, hour, minute, offset_hours=0):
    zone = timezone(timedelta(hours=offset_hours))
    return datetime(2027, 3, day, hour, minute, tzinfo=zone)


def party(folder):
    # The master is Chip: a.mod b.mod c.mod. Deadline 2027-03-01 23:59 +0100, voters.txt lists
    # everyone but mallory. Expected in tally_mail_test.sh.
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "vote.txt"), "wb") as f:
        f.write(ballot([0, 0, 0]))
    with open(os.path.join(folder, "voters.txt"), "w") as f:
        f.write("# voters of the party\nalice@example.org\n Bob Builder <BOB@example.org> \n"
                "carol@example.org\ndave@example.org\neve@example.org\nfrank@example.org\n"
                "gina@example.org\n")
    box = mailbox.Maildir(os.path.join(folder, "Maildir"), create=True)
    expected = []

    def add(msg, key, voter, status, subdir="new"):
        stored = mailbox.MaildirMessage(msg)
        stored.set_subdir(subdir)
        if subdir == "cur":
            stored.set_flags("S")
        name = box.add(stored)
        expected.append((name, voter, status))

    # alice sends three times: the second counts, the third is late, the first is replaced
    m = message("alice@example.org", at(1, 12, 0))
    attach(m, ballot([1, 1, 1]), "vote.txt")
    add(m, "a1", "alice@example.org", "replaced", "cur")
    m = message("Alice Example <ALICE@Example.org>", at(1, 22, 0))  # 23:00 +0100
    attach(m, ballot([10, 5, 0]), "VOTE.TXT", cte="quoted-printable")
    add(m, "a2", "alice@example.org", "counted")
    m = message("alice@example.org", at(2, 9, 0, 1))
    attach(m, ballot([3, 3, 3]), "vote.txt")
    add(m, "a3", "alice@example.org", "late")
    # bob: a file name in RFC 2231 encoding that is not vote.txt, beside a letter
    m = message("Bob Builder <bob@example.org>", at(1, 10, 0, 1))
    attach(m, "Thanks for the party!\n".encode(), "letter.txt")
    attach(m, ballot([8, 8, 2]), "Bob’s Stimmzettel.txt")
    add(m, "b", "bob@example.org", "counted", "cur")
    # carol: an encoded word as the file name, which decodes to vote.txt
    m = message("carol@example.org", at(1, 11, 30))
    attach(m, ballot([1, 0, 9]), "placeholder")
    m.get_payload()[1].replace_header(
        "Content-Disposition", 'attachment; filename="=?utf-8?b?dm90ZS50eHQ=?="')
    add(m, "c", "carol@example.org", "counted")
    # dave forgot the attachment; frank attached two different ballots
    add(message("dave@example.org", at(1, 9, 0)), "d", "dave@example.org", "rejected")
    m = message("frank@example.org", at(1, 9, 5))
    attach(m, ballot([9, 9, 9]), "mine.txt")
    attach(m, ballot([1, 2, 3]), "my-friends.txt")
    add(m, "f", "frank@example.org", "rejected")
    # eve is late, mallory is no voter
    m = message("eve@example.org", at(2, 0, 30, 1))
    attach(m, ballot([10, 10, 10]), "vote.txt")
    add(m, "e", "eve@example.org", "late")
    m = message("mallory@example.net", at(1, 8, 0))
    attach(m, ballot([10, 10, 10]), "vote.txt")
    add(m, "m", "mallory@example.net", "unknown voter")
    # mail still being delivered is never read
    with open(os.path.join(folder, "Maildir", "tmp", "123.partial"), "wb") as f:
        f.write(bytes(message("zed@example.org", at(1, 8, 0))))

    # An mbox: gina, and alice's first ballot of all, which her later ones replace.
    mbox = mailbox.mbox(os.path.join(folder, "inbox"), create=True)
    m = message("gina@example.org", at(1, 16, 0, -5))  # 22:00 +0100
    attach(m, ballot([0, 7, 7]), "vote.txt")
    mbox.add(m)
    m = message("alice@example.org", at(1, 8, 0))
    attach(m, ballot([2, 2, 2]), "vote.txt")
    mbox.add(m)
    mbox.flush()
    expected.append(("inbox (message 1)", "gina@example.org", "counted"))
    expected.append(("inbox (message 2)", "alice@example.org", "replaced"))

    # A single saved message, and a plain ballot file handed in at the party place.
    m = message("henry@example.org", at(1, 20, 0))
    attach(m, ballot([4, 4, 4]), "vote.txt")
    with open(os.path.join(folder, "henry.eml"), "wb") as f:
        f.write(bytes(m))
    expected.append(("henry.eml", "henry@example.org", "unknown voter"))
    os.makedirs(os.path.join(folder, "hand"), exist_ok=True)
    with open(os.path.join(folder, "hand", "vote.txt"), "wb") as f:
        f.write(ballot([5, 5, 5]))
    expected.append(("hand/vote.txt", "hand/vote.txt", "counted"))
    with open(os.path.join(folder, "expected-report.txt"), "w") as f:
        for source, voter, status in expected:
            f.write(f"{source}\t{voter}\t{status}\n")


def party_ballot(pick):
    # 5 categories of 10 entries, as in a party's ballot; all "no vote" without `pick`
    text = ""
    for c in range(5):
        entries = [f"entry-{c}-{e}.xm" for e in range(10)]
        text += block(f"Category number {c + 1}", entries,
                      [pick.randint(0, 10) if pick else 0 for _ in entries])
    return text.encode("ascii")


def voters(folder, count, keys_file=None):
    # One message made by the email module, then copied with each voter's sender, date and
    # ballot put in: making 10,000 messages one by one would take longer than counting them.
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "vote.txt"), "wb") as f:
        f.write(party_ballot(None))
    box = mailbox.Maildir(os.path.join(folder, "Maildir"), create=True)
    template = message("Voter SENDER <voterSENDER@example.org>", at(1, 8, 0),
                       "Votes for Vexomir Party 2027 VOTEKEY" if keys_file else "my votes")
    attach(template, b"BALLOT", "vote.txt")
    text = bytes(template)
    keys = []
    if keys_file:
        with open(keys_file) as f:
            keys = [line.strip().encode() for line in f if line.strip() and not line.startswith("#")]
        # What the organiser's server puts on top: its arrival stamp and what it found.
        text = (b"Received: from mail.example.org (mail.example.org [192.0.2.1])\n"
                b"\tby mx.party.example with ESMTPS id 4Q2x; Mon, 1 Mar 2027 09:00:00 +0100\n"
                b"Authentication-Results: mx.party.example;\n"
                b"\tdkim=pass header.d=example.org header.s=s1 header.b=AbCd;\n"
                b"\tspf=pass smtp.mailfrom=voterSENDER@example.org;\n"
                b"\tdmarc=pass (p=none dis=none) header.from=example.org\n") + text
    marker = base64.b64encode(b"BALLOT")
    date = email.utils.format_datetime(at(1, 8, 0)).encode()
    pick = random.Random(2027)
    new = os.path.join(folder, "Maildir", "new")
    for n in range(count):
        when = email.utils.format_datetime(at(1, 8, 0) + timedelta(seconds=n)).encode()
        copy = (text.replace(b"SENDER", str(n).encode()).replace(date, when)
                .replace(marker, base64.encodebytes(party_ballot(pick)).rstrip(b"\n")))
        if keys:
            copy = copy.replace(b"VOTEKEY", keys[n])
        with open(os.path.join(new, f"{n:06d}.bench"), "wb") as f:
            f.write(copy)


def big_mbox(folder, count, photo_kb):
    # An mbox of `count` voters' messages, each with its ballot and a photo of `photo_kb` KB
    # (random bytes, so base64 cannot be squeezed), and one message with a photo ten times that:
    # the largest message. Prints the largest message's size in bytes.
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "vote.txt"), "wb") as f:
        f.write(party_ballot(None))
    pick = random.Random(2027)
    largest = 0
    with open(os.path.join(folder, "inbox"), "wb") as out:
        for n in range(count):
            m = message(f"Voter {n} <voter{n}@example.org>", at(1, 8, 0) + timedelta(seconds=n))
            attach(m, party_ballot(pick), "vote.txt")
            size = photo_kb * 1024 * (10 if n == count // 2 else 1)
            m.add_attachment(pick.randbytes(size), maintype="image", subtype="jpeg",
                             filename="party.jpg")
            text = bytes(m).replace(b"\nFrom ", b"\n>From ")
            largest = max(largest, len(text))
            out.write(b"From voter%d@example.org Mon Mar  1 08:00:00 2027\n" % n + text + b"\n")
    print(largest)


def report(path, expected_path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    header, rows = rows[0], rows[1:]
    failures = []
    fixed = ["source", "voter", "date", "status", "reason", "entries counted"]
    if header != fixed + ["Chip/" + entry for entry in ENTRIES]:
        failures.append(f"header {header}")
    with open(expected_path) as f:
        expected = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    for source, voter, status in expected:
        found = [r for r in rows if source in r[0]]
        if len(found) != 1:
            failures.append(f"{source}: {len(found)} rows")
        elif not found[0][1].endswith(voter) or found[0][3] != status:
            failures.append(f"{source}: {found[0]}, expected {voter} {status}")
        elif status == "counted" and found[0][5] != str(len(ENTRIES)):
            failures.append(f"{source}: {found[0][5]} entries counted")
        elif not found[0][4]:
            failures.append(f"{source}: no reason given")  # a counted one says why it counts
        elif status == "counted" and "" in found[0][6:]:
            failures.append(f"{source}: a counted ballot without all its scores: {found[0]}")
        elif status != "counted" and any(found[0][6:]):
            failures.append(f"{source}: scores given for a ballot not counted: {found[0]}")
    if len(rows) != len(expected):
        failures.append(f"{len(rows)} rows, expected {len(expected)}")
    for failure in failures:
        print("report:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1] == "party":
        party(sys.argv[2])
    elif sys.argv[1] == "voters":
        voters(sys.argv[2], int(sys.argv[3]), sys.argv[4] if len(sys.argv) > 4 else None)
    elif sys.argv[1] == "big-mbox":
        big_mbox(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        sys.exit(report(sys.argv[2], sys.argv[3]))
