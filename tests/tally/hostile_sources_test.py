#!/usr/bin/env python3
# The tally and pack against hostile sources: one row per case, each a mailbox or files made
# here, the options, the expected counts (the summary line), the lines expected on stderr or
# stdout, and the exit status; then the output paths that must be refused, with what must
# stay untouched. Runs vexomir-tally ($TALLY) and vexomir-ballot ($BALLOT) for real.
import mailbox
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from mail_fixture import at, attach, ballot, block, message  # noqa: E402

TALLY = os.environ["TALLY"]
BALLOT = os.environ["BALLOT"]
MODWRITER = os.environ["MODWRITER"]
ENV = dict(os.environ, LC_ALL="C.UTF-8", TZ="UTC")

VOTES = ballot([7, 5, 3])  # three votes
BLANK = ballot([0, 0, 0])
FOREIGN = block("Ambient", ["drift.it"], [9]).encode()
BROKEN = VOTES.replace(b"[5]", b"[55]")  # a mark the program never writes


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())
    return path


def maildir(d, messages, name="Maildir"):
    box = mailbox.Maildir(os.path.join(d, name), create=True)
    for m in messages:
        box.add(m)
    return os.path.join(d, name)


def mail(sender, day_hour, data=VOTES, filename="vote.txt", cte="base64"):
    m = message(sender, at(1, *day_hour))
    attach(m, data, filename, cte=cte)
    return m


def raw(headers, body):
    return ("\r\n".join(headers) + "\r\n\r\n").encode() + body


def pasted(sender, day_hour, text):
    m = message(sender, at(1, *day_hour))
    m.set_content(text)
    return m


def utf16(data):
    return b"\xff\xfe" + data.decode().encode("utf-16-le")


# --- the sources of each row ---------------------------------------------------------------

def no_from(d):
    # Header-only messages without a From, dated 2099, the ballot as their body.
    box = os.path.join(d, "Maildir")
    for n in range(3):
        write(os.path.join(box, "new", f"{n}.msg"),
              raw(["Subject: votes", "Date: Thu, 01 Jan 2099 10:00:00 +0000"], VOTES))
    os.makedirs(os.path.join(box, "cur"), exist_ok=True)
    return [box]


def long_headers(d):
    filler = ["X-Filler-%d: %s" % (n, "y" * 70) for n in range(1000)]  # about 80 KB
    late_from = bytes(mail("alice@example.org", (10, 0)))
    return [write(os.path.join(d, "late-from.eml"), raw(filler, b"") .rstrip(b"\r\n") + b"\r\n" + late_from),
            write(os.path.join(d, "no-from.eml"), raw(filler, VOTES))]


def maildir_plus(d):
    top = maildir(d, [mail("alice@example.org", (10, 0))])
    maildir(top, [mail("bob@example.org", (10, 0))], ".Votes")
    maildir(top, [mail("carol@example.org", (10, 0))], ".Votes.2027")
    return [top]


def voter_list(d):
    write(os.path.join(d, "voters.txt"),
          "# pasted from the party's mail\n"
          "Alice <alice@x.org>, Bob <bob@x.org>\n"
          "carol@x.org;\n"
          "mailto:eve@x.org\n"
          "Voters of the party\n")
    senders = ["alice@x.org", "bob@x.org", "carol@x.org", "eve@x.org", "mallory@x.org"]
    return [maildir(d, [mail(s, (10, n)) for n, s in enumerate(senders)])]


def mail_server_files(d):
    top = maildir(d, [mail("alice@example.org", (10, 0))])
    write(os.path.join(top, "dovecot-uidlist"), "3 V1797855258 N2 G1f\n1 :1797855258.M1.vm\n")
    write(os.path.join(top, "maildirfolder"), b"")
    return [top]


def later_broken(d):
    return [maildir(d, [mail("alice@example.org", (10, 0)),
                        mail("alice@example.org", (11, 0), FOREIGN),
                        mail("alice@example.org", (12, 0), BROKEN)])]


def later_blank(d):
    return [maildir(d, [mail("alice@example.org", (10, 0)),
                        mail("alice@example.org", (11, 0), BLANK)])]


def plain_copy(d):
    return [maildir(d, [mail("alice@example.org", (10, 0))]),
            write(os.path.join(d, "saved", "vote.txt"), VOTES)]


def bad_zone(d):
    # Python's email will not write such a Date: it is put in by hand.
    text = re.sub(rb"(?m)^Date: .*$", b"Date: Mon, 01 Mar 2027 10:00:00 +9999",
                  bytes(mail("alice@example.org", (10, 0))))
    return [maildir(d, [text])]


def empty_mbox(d):
    return [write(os.path.join(d, "inbox"), b""), write(os.path.join(d, "hand.txt"), VOTES)]


def two_encodings(d):
    m = mail("alice@example.org", (10, 0))
    attach(m, VOTES.replace(b"\r\n", b"\n"), "vote.txt", cte="quoted-printable")
    return [maildir(d, [m])]


def utf16_ballots(d):
    return [write(os.path.join(d, "notepad.txt"), utf16(VOTES)),
            maildir(d, [mail("alice@example.org", (10, 0), utf16(VOTES), "my vote.txt")])]


def name_only(d):
    return [maildir(d, [mail("Alice", (10, 0))])]


def resends(d):
    return [maildir(d, [mail("alice@example.org", (9 + n, 0)) for n in range(4)])]


def bodies(d):
    text = VOTES.decode()
    quoted = "".join("> " + line + "\n" for line in BLANK.decode().splitlines())
    return [maildir(d, [
        pasted("alice@example.org", (10, 0), "Here are my votes:\n\n" + text + "\n-- \nAlice\n"),
        pasted("bob@example.org", (10, 0), "Thanks! You wrote:\n" + quoted),
        pasted("carol@example.org", (10, 0), text + "\nand my friend's:\n" + BLANK.decode()),
        pasted("dave@example.org", (10, 0), text + "\nagain, to be sure:\n" + text),
    ])]


def large_parts(d):
    photo = bytes(range(256)) * 800  # 200 KB, far larger than any ballot of this master
    m = mail("alice@example.org", (10, 0))
    m.add_attachment(photo, maintype="image", subtype="jpeg", filename="party.jpg")
    return [maildir(d, [m, mail("bob@example.org", (10, 0), photo)])]


def one_plain(d):
    return [write(os.path.join(d, "hand.txt"), VOTES)]


ROWS = [
    # name, sources, options, summary line (results.txt's last line), stderr lines, exit status
    ("no From is no plain ballot", no_from, [], "0 ballots counted, 3 rejected",
     ["{d}/Maildir/new/0.msg: no sender's address (From): left out"], 1),
    ("From after 80 KB of headers", long_headers, [], "1 ballot counted, 1 rejected",
     ["{d}/no-from.eml: no sender's address (From): left out"], 1),
    ("Maildir++ subfolders", maildir_plus, [], "3 ballots counted, 0 rejected", [], 0),
    ("the mail server's files beside cur and new", mail_server_files, [],
     "1 ballot counted, 0 rejected",
     ["{d}/Maildir: warning: 2 files of the mail program beside cur and new (dovecot-uidlist, ...): not read, as a Maildir keeps its mail in cur and new"], 0),
    ("voter list as pasted", voter_list, ["--voters", "{d}/voters.txt"],
     "4 ballots counted, 0 rejected, 1 from an unknown voter",
     ["{d}/voters.txt:5: warning: holds no address: no voter taken from it"], 0),
    ("a later broken ballot replaces nothing", later_broken, [],
     "1 ballot counted, 2 rejected", [], 1),
    ("a later blank ballot is said", later_blank, [], "1 ballot counted, 0 rejected, 1 replaced",
     ["warning: holds no vote at all, yet replaces the 3 votes of {d}/Maildir/"], 0),
    ("a plain copy of a mailed ballot", plain_copy, [], "2 ballots counted, 0 rejected",
     ["{d}/saved/vote.txt: warning: the same ballot as the one mailed in {d}/Maildir/"], 0),
    ("a Date zone that is no zone", bad_zone, [], "0 ballots counted, 1 rejected",
     ["its Date's zone +9999 is no time zone, so it cannot be weighed against other ballots: left out"], 1),
    ("an empty mbox is an empty source", empty_mbox, [], "1 ballot counted, 0 rejected",
     ["{d}/inbox: warning: empty: holds no ballot and no mail"], 0),
    ("one ballot in two encodings", two_encodings, [], "1 ballot counted, 0 rejected", [], 0),
    ("UTF-16 ballots", utf16_ballots, [], "2 ballots counted, 0 rejected",
     ["{d}/notepad.txt: warning: UTF-16 (Windows Notepad's \"Unicode\"): read as UTF-8"], 0),
    ("From: Alice is no sender", name_only, [], "0 ballots counted, 1 rejected",
     ["no sender's address (From): left out"], 1),
    ("resends are one line", resends, [], "1 ballot counted, 0 rejected, 3 replaced",
     ["3 ballots replaced by a later one of the same voter (--verbose names each)"], 0),
    ("resends named with --verbose", resends, ["--verbose"], "1 ballot counted, 0 rejected, 3 replaced",
     ["replaced by the latest ballot of alice@example.org"], 0),
    ("ballots pasted into the text", bodies, [], "2 ballots counted, 2 rejected",
     ["no ballot attached (no vote.txt, nor a file with this ballot's categories, nor one in the mail's text): left out",
      "two different ballots in the mail's text: left out"], 1),
    ("a photo beside the ballot, a photo as vote.txt", large_parts, [], "1 ballot counted, 1 rejected",
     ["(bob@example.org): its 'vote.txt' is far larger than the ballot sent out: not a ballot of this competition: left out"], 1),
    ("deadline printed with its zone", one_plain, ["--deadline", "2027-03-01 23:59 +0100"],
     "1 ballot counted, 0 rejected", [], 0),
]
# Lines a row expects on stdout as well.
STDOUT = {"deadline printed with its zone": ["deadline: 2027-03-01 23:59:00 +0100 (2027-03-01 22:59:00 UTC)"]}
# And what a row must not print.
ABSENT = {"resends are one line": "replaced by the latest ballot"}

failures = []


def fail(text):
    failures.append(text)
    print("FAIL:", text, file=sys.stderr)


def run(args):
    done = subprocess.run(args, capture_output=True, text=True, env=ENV, timeout=120)
    return done.returncode, done.stdout, done.stderr


def master(d):
    return write(os.path.join(d, "vote.txt"), BLANK)


def check_row(scratch, name, build, options, summary, err_lines, status):
    d = os.path.join(scratch, name.replace(" ", "-").replace(":", ""))
    os.makedirs(d)
    sources = build(d)
    results = os.path.join(d, "results.txt")
    code, out, err = run([TALLY, "-o", results] + [o.format(d=d) for o in options] + [master(d)] + sources)
    if code != status:
        fail(f"{name}: exit status {code}, expected {status}\n{err}")
    lines = open(results).read().splitlines() if os.path.exists(results) else []
    if not lines or lines[-1] != summary:
        fail(f"{name}: summary {lines[-1:] or 'missing'}, expected [{summary}]\n{err}")
    for line in err_lines:
        if line.format(d=d) not in err:
            fail(f"{name}: stderr lacks [{line.format(d=d)}]:\n{err}")
    for line in STDOUT.get(name, []):
        if line not in out.splitlines():
            fail(f"{name}: stdout lacks [{line}]:\n{out}")
    if name in ABSENT and ABSENT[name] in err:
        fail(f"{name}: stderr holds [{ABSENT[name]}]:\n{err}")


def check_refused(what, args, code_expected, line, kept):
    before = {path: open(path, "rb").read() if os.path.isfile(path) else os.readlink(path) for path in kept}
    code, out, err = run(args)
    if code != code_expected:
        fail(f"{what}: exit status {code}, expected {code_expected}\n{err}")
    if line not in err:
        fail(f"{what}: stderr lacks [{line}]:\n{err}")
    for path, content in before.items():
        now = open(path, "rb").read() if not os.path.islink(path) else os.readlink(path)
        if now != content:
            fail(f"{what}: {path} was changed")


def output_refusals(scratch):
    d = os.path.join(scratch, "outputs")
    os.makedirs(d)
    m = master(d)
    box = maildir(d, [mail("alice@example.org", (10, 0))])
    mbox_path = os.path.join(d, "inbox")
    mbox = mailbox.mbox(mbox_path, create=True)
    mbox.add(mail("bob@example.org", (10, 0)))
    mbox.flush()
    voters = write(os.path.join(d, "voters.txt"), "alice@example.org\n")
    os.symlink("nowhere/results.txt", os.path.join(d, "dangling"))
    out = os.path.join(d, "r.txt")
    cases = [
        ("--csv over the master", ["-o", out, "--csv", m, m, box], m,
         f"{m}: given for --csv, is the ballot sent out, {m}: not written over"),
        ("--report over an mbox", ["-o", out, "--report", mbox_path, m, box, mbox_path], mbox_path,
         f"{mbox_path}: given for --report, is the ballot {mbox_path}: not written over"),
        ("-o over the voter list", ["-o", voters, "--voters", voters, m, box], voters,
         f"{voters}: given for -o, is the voter list, {voters}: not written over"),
        ("-o through a dangling link", ["-o", os.path.join(d, "dangling"), m, box], os.path.join(d, "dangling"),
         f"{d}/dangling: a symbolic link to nothing: not written (the link would be replaced)"),
        ("master from /dev/zero", ["-o", out, "/dev/zero", box], m,
         "/dev/zero: cannot read: not a regular file or pipe"),
    ]
    for what, args, kept, line in cases:
        check_refused(what, [TALLY] + args, 2, line, [kept])
    if os.path.exists(out):
        fail("a refused tally wrote its results")


def pack_refusals(scratch):
    fake = write(os.path.join(scratch, "fake-vexomir"), "#!/bin/sh\necho voting\n")
    os.chmod(fake, 0o755)

    def party(name, category="Chip"):
        d = os.path.join(scratch, "packs", name)
        os.makedirs(os.path.join(d, category))
        subprocess.run([MODWRITER, "tone", os.path.join(d, category, "test.mod"), "t", "440"],
                       check=True, capture_output=True)
        code, _, err = run([BALLOT, "make", "--program", fake, d])
        if code != 0:
            fail(f"make {name}: {err}")
        return d

    d = party("party")
    os.makedirs(os.path.join(d, "Chip", "sub"))
    for what, target in [("an entry", os.path.join(d, "Chip", "test.mod")),
                         ("the ballot", os.path.join(d, "vote.txt"))]:
        check_refused(f"pack -o over {what}", [BALLOT, "pack", d, "-o", target], 2,
                      f"{target}: is {target}, which the zip is to hold: not written over", [target])
    inside = os.path.join(d, "Chip", "sub", "party.zip")
    check_refused("pack -o inside the folder", [BALLOT, "pack", d, "-o", inside], 2,
                  f"{inside}: is inside {d}, the folder being packed: not written", [])
    if os.path.exists(inside):
        fail("pack wrote a zip inside the folder it packs")
    for name in ["party:2027", "party?", "CON"]:
        p = party(name)
        check_refused(f"pack a folder named {name}", [BALLOT, "pack", p, "-o", p + ".zip"], 1,
                      f"not packed: the zip's top folder would be named '{name}'", [])
        if os.path.exists(p + ".zip"):
            fail(f"pack {name}: zip written")
    long = party("long", "C" * 250)
    check_refused("pack a path longer than Windows opens", [BALLOT, "pack", long], 1,
                  "characters long; Windows opens at most 259", [])


def main():
    scratch = tempfile.mkdtemp(prefix="vexomir-hostile.")
    try:
        for row in ROWS:
            check_row(scratch, *row)
        output_refusals(scratch)
        pack_refusals(scratch)
    finally:
        shutil.rmtree(scratch)
    print(f"{len(ROWS)} sources and the output refusals: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
