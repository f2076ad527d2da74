#!/usr/bin/env python3
# vexomir-tally --confirmations on the mail fixture's voters: one message per sender, each read
# back with Python's email parser and held against the --report of the same run (counted or
# not, the scores as counted, every message's reason); --from; a second run replaces them and
# never reads them as ballots; and the refusals, each leaving every file as it was.
import csv
import email
import email.policy
import email.utils
import os
import shutil
import subprocess
import sys
import tempfile

TALLY = os.environ["TALLY"]
ORGANISER = os.environ["ORGANISER_EMAIL"]
FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "mail_fixture.py")
ENV = dict(os.environ, LC_ALL="C.UTF-8", TZ="UTC")
failures = []


def fail(what):
    print("FAIL:", what, file=sys.stderr)
    failures.append(what)


def tally(*args):
    return subprocess.run([TALLY, *args], capture_output=True, text=True, env=ENV)


def address_of(mailbox):
    return mailbox.username + "@" + mailbox.domain


def snapshot(folder):
    """Every file under folder with its bytes."""
    files = {}
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            if not os.path.islink(path) or os.path.exists(path):
                with open(path, "rb") as f:
                    files[path] = f.read()
    return files


work = tempfile.mkdtemp(prefix="vexomir-confirmations.")
try:
    party = os.path.join(work, "party")
    subprocess.run([sys.executable, FIXTURE, "party", party], check=True, stdout=subprocess.DEVNULL)
    sources = [os.path.join(party, name) for name in ("vote.txt", "Maildir", "inbox", "henry.eml", "hand")]
    # A sender whose encoded name holds a line end and a header of its own.
    with open(os.path.join(party, "henry.eml"), "rb") as f:
        henry = f.read()
    start = henry.index(b"From: ")
    end = henry.index(b"\n", start)
    hostile = henry[:start] + (b"From: =?utf-8?q?Ivy=0D=0ABcc=3A_evil=40example=2Enet?= "
                               b"<ivy@example.org>") + henry[end:]
    with open(os.path.join(party, "ivy.eml"), "wb") as f:
        f.write(hostile)
    sources.append(os.path.join(party, "ivy.eml"))
    rules = ["--voters", os.path.join(party, "voters.txt"), "--deadline", "2027-03-01 23:59 +0100",
             "--competition", "Müller Party"]
    out = os.path.join(work, "out")
    report = os.path.join(work, "report.csv")
    run = tally(*rules, "--confirmations", out, "--report", report, "-o", os.path.join(work, "r.txt"), *sources)
    if run.returncode != 1:  # the fixture has rejected ballots
        fail("exit status %d, not 1: %s" % (run.returncode, run.stderr))

    # What the report says of each sender's messages, in its own words and columns.
    with open(report, newline="") as f:
        rows = list(csv.DictReader(f))
    entries = [column for column in rows[0] if "/" in column]
    senders = {}
    for row in rows:
        if "@" in row["voter"]:
            senders.setdefault(row["voter"], []).append(row)
    if len(senders) < 8:
        fail("the fixture's report names only %d senders" % len(senders))

    names = sorted(os.listdir(out))
    if names != sorted(address + ".eml" for address in senders):
        fail("confirmations %s, not one per sender %s" % (names, sorted(senders)))
    expect = "%s: %d confirmations (%d counted, %d not counted)" % (
        out, len(senders), sum(any(r["status"].startswith("counted") for r in own) for own in senders.values()),
        sum(not any(r["status"].startswith("counted") for r in own) for own in senders.values()))
    if expect not in run.stdout:
        fail("stdout lacks %r: %s" % (expect, run.stdout))

    ids = set()
    for address, own in senders.items():
        path = os.path.join(out, address + ".eml")
        if not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            raw = f.read()
        if b"\r" in raw or not raw.isascii():
            fail("%s: not 7-bit with LF line ends, as sendmail -t reads it" % path)
        message = email.message_from_bytes(raw, policy=email.policy.default)
        if b"\nbcc:" in b"\n" + raw.split(b"\n\n")[0].lower():
            fail("%s: the sender's name made a header of its own:\n%s" % (path, raw.decode()))
        if message.defects or any(message[h].defects for h in message.keys()):
            fail("%s: defects %s" % (path, message.defects))
        counted = [r for r in own if r["status"].startswith("counted")]
        subject = "Your votes for Müller Party: " + ("counted" if counted else "not counted")
        sent = email.utils.parsedate_to_datetime(message["Date"])
        checks = {
            "From": (address_of(message["From"].addresses[0]), ORGANISER),
            "From name": (message["From"].addresses[0].display_name, "Müller Party"),
            "To": ([address_of(a) for a in message["To"].addresses], [address]),
            "To's name": (message["To"].addresses[0].display_name,
                          "Ivy Bcc: evil@example.net" if address == "ivy@example.org"
                          else message["To"].addresses[0].display_name),
            "Subject": (message["Subject"], subject),
            "charset": (message.get_content_type() + "; " + str(message.get_content_charset()), "text/plain; utf-8"),
            "Auto-Submitted": (message["Auto-Submitted"], "auto-generated"),
            "Date's zone": (sent.utcoffset() is not None, True),
        }
        for what, (got, want) in checks.items():
            if got != want:
                fail("%s: %s is %r, not %r" % (path, what, got, want))
        if not message["Message-ID"] or message["Message-ID"] in ids:
            fail("%s: no Message-ID of its own: %r" % (path, message["Message-ID"]))
        ids.add(message["Message-ID"])
        body = message.get_content()
        if "Müller Party" not in body:
            fail("%s: the UTF-8 body does not name the competition: %r" % (path, body))
        if counted:
            # Every entry with its score as the report counted it.
            scores = {line.split()[0]: line.split()[1] for line in body.splitlines()
                      if line.startswith("  ") and len(line.split()) == 2}
            for entry in entries:
                want = counted[0][entry] or "-"
                if scores.get(entry.split("/", 1)[1]) != want:
                    fail("%s: %s scored %r, the report says %r:\n%s" % (path, entry, scores.get(entry), want, body))
        for row in own:
            if row in counted:
                continue
            why = {"replaced": "replaced by the one that counted", "late": "sent after the deadline",
                   "unknown voter": "your address is not on the list of voters"}.get(row["status"])
            if why is None:
                why = "left out: " + row["reason"]
            if why not in " ".join(body.split()):
                fail("%s: no %r for its %s message:\n%s" % (path, why, row["status"], body))
        if any(row["source"].startswith(work) for row in own) and work in body:
            fail("%s: the body shows the organiser's paths:\n%s" % (path, body))

    # Again, the folder among the sources and --from: each confirmation replaced, none read.
    again = tally(*rules, "--from", "results@party.example", "--confirmations", out, "-o",
                  os.path.join(work, "r.txt"), *sources, out)
    if again.returncode != 1:
        fail("the second run's exit status %d: %s" % (again.returncode, again.stderr))
    skipped = [line for line in again.stderr.splitlines() if "is a confirmation of an earlier count" in line]
    if len(skipped) != len(senders):
        fail("the second run skipped %d of %d confirmations:\n%s" % (len(skipped), len(senders), again.stderr))
    if sorted(os.listdir(out)) != names:
        fail("the second run left %s" % sorted(os.listdir(out)))
    with open(os.path.join(out, names[0]), "rb") as f:
        message = email.message_from_bytes(f.read(), policy=email.policy.default)
    if address_of(message["From"].addresses[0]) != "results@party.example" or message["Message-ID"] in ids:
        fail("the second run did not replace %s: From %s, %s" % (names[0], message["From"], message["Message-ID"]))

    # Refusals: nothing written, nothing changed, the tool's usual status for a bad output.
    plain = os.path.join(work, "plain.txt")
    with open(plain, "w") as f:
        f.write("my notes\n")
    mine = os.path.join(work, "mine")
    os.mkdir(mine)
    with open(os.path.join(mine, names[0]), "w") as f:
        f.write("From: me\n\nmy own draft\n")
    os.symlink(os.path.join(work, "nowhere"), os.path.join(work, "dangling"))
    cases = [
        (["--confirmations", plain], plain + ": not a folder"),
        (["--confirmations", os.path.join(work, "no", "such")], "missing, and so is the folder it would be made in"),
        (["--confirmations", os.path.join(work, "dangling")], "a symbolic link to nothing"),
        (["--confirmations", mine], os.path.join(mine, names[0]) + ": is no confirmation this tool wrote: not written over"),
        (["--from", "not an address", "--confirmations", out], "--from takes one mail address"),
    ]
    for options, message_text in cases:
        before = snapshot(work)
        results = os.path.join(work, "refused.txt")
        refused = tally(*rules, *options, "-o", results, *sources)
        if refused.returncode != 2 or message_text not in refused.stderr:
            fail("%s: status %d, stderr %r; expected 2 and %r" % (options, refused.returncode, refused.stderr, message_text))
        if snapshot(work) != before or os.path.exists(results):
            fail("%s: files changed though refused" % options)

    # --voter writes nothing, confirmations neither.
    lookup = tally(*rules, "--voter", "alice@example.org", "--confirmations", os.path.join(work, "fresh"), *sources)
    if lookup.returncode != 0 or os.path.exists(os.path.join(work, "fresh")):
        fail("--voter with --confirmations: status %d, folder made: %s" % (lookup.returncode, os.path.exists(os.path.join(work, "fresh"))))
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d check(s) failed" % len(failures), file=sys.stderr)
    sys.exit(1)
print("all checks passed")
