#!/usr/bin/env python3
# The tally and pack against hostile sources: one row per case, each a mailbox or files made
# here (forged senders and dates, broken header blocks, replies, vote keys), the options, the
# expected counts (the summary line), the lines expected on stderr or stdout, and the exit
# status; then the output paths that must be refused, with what must stay untouched, and the
# vote keys' receipts. Runs vexomir-tally ($TALLY) and vexomir-ballot ($BALLOT) for real.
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


def received(stamp):
    # The topmost Received header as the organiser's server stamps the arrival.
    return f"Received: from mail.example.org (mail.example.org [192.0.2.1])\n\tby mx.party.example with ESMTPS id 4Q2x;\n\t{stamp}\n"


def stamped(m, headers):
    # Headers put on top of a message, as receiving servers prepend theirs.
    return "".join(headers).encode() + bytes(m)


def copies(d, count, text):
    box = os.path.join(d, "Maildir")
    os.makedirs(os.path.join(box, "cur"), exist_ok=True)
    for n in range(count):
        write(os.path.join(box, "new", f"{n}.msg"), text)
    return box


# Authentication-Results as three providers write them, for alice@example.org's domain.
GMAIL_PASS = ("Authentication-Results: mx.google.com;\n"
              "       dkim=pass header.i=@example.org header.s=s2027 header.b=Ab1Cd2Ef;\n"
              "       spf=pass (google.com: domain of alice@example.org designates 192.0.2.1 as permitted sender) smtp.mailfrom=alice@example.org;\n"
              "       dmarc=pass (p=NONE sp=NONE dis=NONE) header.from=example.org\n")
GMAIL_FAIL = ("Authentication-Results: mx.google.com;\n"
              "       dkim=none;\n"
              "       spf=softfail (google.com: domain of transitioning alice@example.org does not designate 203.0.113.9 as permitted sender) smtp.mailfrom=alice@example.org;\n"
              "       dmarc=fail (p=QUARANTINE sp=QUARANTINE dis=QUARANTINE) header.from=example.org\n")
FASTMAIL_PASS = ("Authentication-Results: mx3.messagingengine.com;\n"
                 "    dkim=pass (2048-bit rsa key sha256) header.d=example.org header.i=@example.org header.b=Xyz12 header.a=rsa-sha256 header.s=fm1 x-bits=2048;\n"
                 "    dmarc=none (p=none,has-list-id=no,d=none) header.from=example.org;\n"
                 "    iprev=pass smtp.remote-ip=192.0.2.1 (mail.example.org);\n"
                 "    spf=pass smtp.mailfrom=alice@example.org smtp.helo=mail.example.org\n")
# A signature of another domain, and no DMARC: nothing vouches for the From address.
FASTMAIL_OTHER = ("Authentication-Results: mx3.messagingengine.com;\n"
                  "    dkim=pass (2048-bit rsa key sha256) header.d=bulk.example header.i=@bulk.example header.b=Qq header.a=rsa-sha256 header.s=s1 x-bits=2048;\n"
                  "    spf=none smtp.mailfrom=alice@example.org\n")
# OpenDMARC behind Postfix, beside OpenDKIM's header below it.
POSTFIX_FAIL = ("Authentication-Results: mail.party.example; dmarc=fail (p=reject dis=none) header.from=example.org\n"
                "Authentication-Results: mail.party.example;\n\tdkim=fail reason=\"signature verification failed\" (1024-bit key; unprotected) header.d=example.org header.i=@example.org header.b=\"AbCd\"\n")
POSTFIX_PASS = "Authentication-Results: mail.party.example; dmarc=pass (p=reject dis=none) header.from=example.org\n"


# --- the sources of each row ---------------------------------------------------------------

def no_blank_line(d):
    # A ballot straight under the header fields: three copies from an unknown, late sender.
    text = raw(["From: mallory@example.net", "Date: Thu, 01 Jan 2099 10:00:00 +0000"], b"")
    return [copies(d, 3, text.rstrip(b"\r\n") + b"\r\n" + VOTES)]


def broken_headers(d):
    box = copies(d, 1, raw(["From: alice@example.org", "X Foo: bar", "Date: Mon, 01 Mar 2027 10:00:00 +0000"], VOTES))
    write(os.path.join(box, "new", "indented.msg"), b" From: bob@example.org\r\n\r\n" + VOTES)
    write(os.path.join(box, "new", "empty-first.msg"), b"\r\n" + VOTES)
    write(os.path.join(box, "new", "bare.msg"), VOTES)  # a ballot file put into the Maildir
    return [box, write(os.path.join(d, "loose.txt"), b"\r\n" + VOTES)]


def two_senders(d):
    m = mail("alice@example.org", (10, 0))
    two_fields = re.sub(rb"(?m)^From: .*$", b"From: alice@example.org\nFrom: mallory@example.net", bytes(m), count=1)
    return [maildir(d, [mail("Alice <alice@example.org>, Mallory <mallory@example.net>", (10, 0))]),
            write(os.path.join(d, "two-fields.eml"), two_fields)]


def many_parts(d):
    parts = "".join(f"--b\r\nContent-Type: text/plain\r\n\r\n{n}\r\n" for n in range(200000))
    text = raw(["From: alice@example.org", "Date: Mon, 01 Mar 2027 10:00:00 +0000", "MIME-Version: 1.0",
                'Content-Type: multipart/mixed; boundary="b"'], (parts + "--b--\r\n").encode())
    return [write(os.path.join(d, "parts.eml"), text)]


def providers(d):
    msgs = []
    for sender, headers in [("alice@example.org", [received("Mon, 1 Mar 2027 10:00:05 -0800 (PST)"), GMAIL_PASS]),
                            ("bob@example.org", [received("Mon, 1 Mar 2027 10:00:05 -0800 (PST)"), GMAIL_FAIL,
                                                 "Authentication-Results: mx.google.com; dmarc=pass header.from=example.org\n"]),
                            ("carol@example.org", [received("Mon, 1 Mar 2027 19:00:00 +0100"), FASTMAIL_PASS]),
                            ("dave@example.org", [received("Mon, 1 Mar 2027 19:00:00 +0100"), FASTMAIL_OTHER]),
                            ("erin@example.org", [received("Mon, 1 Mar 2027 19:00:00 +0100")])]:
        msgs.append(stamped(mail(sender, (10, 0)), headers))
    return [maildir(d, msgs)]


def postfix(d):
    return [maildir(d, [stamped(mail("alice@example.org", (10, 0)), [received("Mon, 1 Mar 2027 19:00:00 +0100"), POSTFIX_FAIL]),
                        stamped(mail("bob@example.org", (10, 0)), [received("Mon, 1 Mar 2027 19:00:00 +0100"), POSTFIX_PASS])])]


def arrivals(d):
    # Deadline 2027-03-01 23:59 +0100 (22:59 UTC); the senders' Dates say nothing.
    def one(sender, date_hour, stamp, scores=VOTES):
        m = message(sender, at(1, *date_hour))
        attach(m, scores, "vote.txt")
        return stamped(m, [received(stamp), POSTFIX_PASS])
    return [maildir(d, [
        one("alice@example.org", (21, 0), "Mon, 1 Mar 2027 14:30:00 -0800 (PST)"),  # 22:30 UTC: in time
        one("bob@example.org", (21, 0), "Tue, 2 Mar 2027 08:10:00 +0900 (JST)"),  # 23:10 UTC: late
        one("carol@example.org", (21, 0), "Sat, 6 Mar 2027 09:00:00 +0100"),  # five days on: late
        # Dated 2100 to win as the latest: the one that arrived later counts.
        one("dave@example.org", (21, 0), "Mon, 1 Mar 2027 20:00:00 +0000", BLANK).replace(b"Mon, 01 Mar 2027 21:00:00 +0000", b"Fri, 01 Jan 2100 00:00:00 +0000"),
        one("dave@example.org", (21, 0), "Mon, 1 Mar 2027 21:00:00 +0000"),
    ])]


def keyed(d):
    subprocess.run([BALLOT, "keys", "--count", "3", "-o", os.path.join(d, "keys.txt")], check=True, capture_output=True)
    k1, k2, k3 = [line for line in open(os.path.join(d, "keys.txt")).read().splitlines() if not line.startswith("#")]
    subprocess.run([BALLOT, "keys", "--count", "1", "-o", os.path.join(d, "other.txt")], check=True, capture_output=True)
    other = open(os.path.join(d, "other.txt")).read().splitlines()[-1]
    mistyped = k3[:-1] + ("2" if k3[-1] != "2" else "3")

    def send(sender, hour, subject, body="Here are my votes.\n", scores=VOTES):
        m = message(sender, at(1, hour, 0), subject)
        m.set_content(body)
        attach(m, scores, "vote.txt")
        return m
    return [maildir(d, [
        send("alice@example.org", 9, f"Votes for Vexomir Party 2027 {k1.lower()}"),
        send("bob@example.org", 10, "my votes", f"My key: {k2}\n", BLANK),
        send("bob@example.org", 11, f"again, key {k2}"),
        send("carol@example.org", 12, f"Votes {k1}"),  # alice's key, from another address
        send("dave@example.org", 10, f"Votes {other}"),
        send("erin@example.org", 10, f"Votes {mistyped}"),
        send("frank@example.org", 10, "Votes, key forgotten"),
        send("gina@example.org", 10, f"Votes {k1} {k2}"),
    ]), write(os.path.join(d, "hand.txt"), VOTES)]


def replies(d):
    text, old = VOTES.decode(), BLANK.decode()
    outlook = ("Thanks, see you at the party!\n\n-----Original Message-----\nFrom: Votes <votes@example.org>\n"
               "Sent: Monday, March 1, 2027 9:00 AM\nTo: Alice\nSubject: my votes\n\n" + old)
    gmail = "Got it.\n\nOn Mon, 1 Mar 2027 at 09:00, Votes <votes@example.org>\nwrote:\n\n" + old
    sent_block = "Thanks!\n\nFrom: Votes <votes@example.org>\nSent: Monday, March 1, 2027 09:00\nTo: carol\n\n" + old
    above = "My new votes:\n\n" + text + "\n-----Original Message-----\nFrom: me\n\n" + old
    return [maildir(d, [pasted("alice@example.org", (10, 0), outlook), pasted("bob@example.org", (10, 0), gmail),
                        pasted("carol@example.org", (10, 0), sent_block), pasted("dave@example.org", (10, 0), above)])]


def pasted_as_sent(d):
    text = VOTES.decode()
    m = message("bob@example.org", at(1, 10, 0))
    m.add_attachment(b"\xef\xbb\xbf" + VOTES, maintype="text", subtype="plain")  # no file name
    thread = "".join(f"> {n:05d} an older line of a long thread, quoted\n" for n in range(3000))  # 150 KB
    return [maildir(d, [
        pasted("alice@example.org", (10, 0), "\ufeff" + text),
        m,
        pasted("carol@example.org", (10, 0), "Votes:\n" + text + "\nOn Sun you wrote:\n" + thread),
        pasted("dave@example.org", (10, 0), "".join(line + "   \n" for line in text.splitlines())),
    ])]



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
    ("no empty line before the body", no_blank_line, ["--deadline", "2027-03-01 23:59 +0100"],
     "0 ballots counted, 3 rejected",
     ["{d}/Maildir/new/0.msg: not a mail message as mail programs write them: line 3 of its header block, '- Category Chip -', is no header field (the header block ends at an empty line): left out"], 1),
    ("header blocks that are none", broken_headers, [], "0 ballots counted, 5 rejected",
     ["line 2 of its header block, 'X Foo: bar', is no header field",
      "{d}/Maildir/new/indented.msg: not a mail message as mail programs write them: its first line is indented: no header field: left out",
      "{d}/Maildir/new/bare.msg: not a mail message as mail programs write them: line 1 of its header block, '- Category Chip -', is no header field (the header block ends at an empty line): left out",
      "{d}/Maildir/new/empty-first.msg: not a mail message as mail programs write them: it starts with an empty line, where its header fields belong: left out",
      "{d}/loose.txt: not a ballot: a ballot starts with its first category's header, and this is no mail message either: left out"], 1),
    ("more than one sender", two_senders, [], "0 ballots counted, 2 rejected",
     ["more than one sender: its From names 2: left out", "{d}/two-fields.eml: more than one sender: 2 From fields: left out"], 1),
    ("200,000 MIME parts", many_parts, [], "0 ballots counted, 1 rejected",
     ["{d}/parts.eml: more than 1000 MIME parts: not read (no ballot needs that many): left out"], 1),
    ("Gmail's and Fastmail's results, forged ones below", providers, ["--authserv-id", "mx.google.com"],
     "1 ballot counted, 4 rejected",
     ["(bob@example.org): sender not authenticated: dmarc=fail: left out",
      "(carol@example.org): sender not authenticated: no Authentication-Results header of mx.google.com: left out",
      "(erin@example.org): sender not authenticated: no Authentication-Results header of mx.google.com: left out"], 1),
    ("Fastmail's results: DKIM aligned without DMARC", providers, ["--authserv-id", "mx3.messagingengine.com"],
     "1 ballot counted, 4 rejected",
     ["(dave@example.org): sender not authenticated: dkim=pass for bulk.example, not example.org, spf=none: left out",
      "(alice@example.org): sender not authenticated: no Authentication-Results header of mx3.messagingengine.com: left out"], 1),
    ("a Postfix server's OpenDMARC", postfix, ["--authserv-id", "MAIL.party.example"],
     "1 ballot counted, 1 rejected", ["(alice@example.org): sender not authenticated: dmarc=fail: left out"], 1),
    ("Received stamps across time zones", arrivals, ["--authserv-id", "mail.party.example", "--deadline", "2027-03-01 23:59 +0100", "--verbose"],
     "2 ballots counted, 0 rejected, 1 replaced, 2 late",
     ["(bob@example.org): warning: arrived 2027-03-02 08:10:00 +0900, after the deadline: left out",
      "(carol@example.org): warning: its Date, 2027-03-01 21:00:00 +0000, is 4 days before it arrived, 2027-03-06 09:00:00 +0100: the arrival counts",
      "(carol@example.org): warning: arrived 2027-03-06 09:00:00 +0100, after the deadline: left out",
      "(dave@example.org): warning: arrived 2027-03-01 20:00:00 +0000, replaced by the latest ballot of dave@example.org, arrived 2027-03-01 21:00:00 +0000"], 0),
    ("vote keys: made, mailed, counted, reused, unknown", keyed, ["--keys", "{d}/keys.txt", "--verbose"],
     "2 ballots counted, 5 rejected, 2 replaced",
     ["(dave@example.org): vote key ", " is not on the list of keys: left out",
      "is mistyped: its check character does not match: left out",
      "(frank@example.org): no vote key in its Subject or text: left out",
      "(gina@example.org): two vote keys, ",
      "{d}/hand.txt: a ballot file carries no vote key (mail does): left out",
      "addresses (alice@example.org, carol@example.org): one ballot counts for it; was the key passed on?"], 1),
    ("replies hold no ballot below their header", replies, [], "1 ballot counted, 3 rejected",
     ["(alice@example.org): no ballot attached", "(bob@example.org): no ballot attached",
      "(carol@example.org): no ballot attached"], 1),
    ("ballots pasted as mail programs send them", pasted_as_sent, [], "4 ballots counted, 0 rejected", [], 0),
]
# Lines a row expects on stdout as well.
STDOUT = {"deadline printed with its zone": ["deadline: 2027-03-01 23:59:00 +0100 (2027-03-01 22:59:00 UTC)"],
          "resends are one line": ["senders not authenticated: each mail's From and Date are as its sender wrote them (--authserv-id reads what your server found)"],
          "Received stamps across time zones": ["deadline: 2027-03-01 23:59:00 +0100 (2027-03-01 22:59:00 UTC), judged on each mail's arrival"]}
# And what a row must not print.
ABSENT = {"resends are one line": "replaced by the latest ballot",
          "ballots pasted as mail programs send them": "left out"}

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
    victim = write(os.path.join(d, "victim"), "the organiser's own file\n")
    os.symlink(victim, os.path.join(d, "linked.txt"))
    cases.append(("-o through a link to another file", ["-o", os.path.join(d, "linked.txt"), m, box], victim,
                  f"{d}/linked.txt: is a symbolic link: not written through it (name the file itself)"))
    for what, args, kept, line in cases:
        check_refused(what, [TALLY] + args, 2, line, [kept])
    if os.path.exists(out):
        fail("a refused tally wrote its results")
    # --csv -: standard output is the CSV alone, and the summaries go to stderr.
    code, stdout, err = run([TALLY, "-o", out, "--csv", "-", "--deadline", "2027-03-01 23:59 +0100", m, box])
    if code != 0 or stdout.splitlines()[0] != "category,rank,entry,points,votes,average" or \
            any(line.count(",") != 5 for line in stdout.splitlines()):
        fail(f"--csv -: status {code}, standard output not the CSV alone:\n{stdout}")
    for line in [f"{out}: 1 ballot counted, 0 rejected", "deadline: 2027-03-01 23:59:00 +0100 (2027-03-01 22:59:00 UTC)"]:
        if line not in err.splitlines():
            fail(f"--csv -: stderr lacks [{line}]:\n{err}")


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
    # Links that lead out of the folder: a secret as README.txt, a category of modules from elsewhere.
    secret = write(os.path.join(scratch, "secret.txt"), "the organiser's password\n")
    p = party("links")
    os.remove(os.path.join(p, "README.txt"))
    os.symlink(secret, os.path.join(p, "README.txt"))
    elsewhere = os.path.join(scratch, "elsewhere", "Chip")
    os.makedirs(os.path.dirname(elsewhere))
    os.rename(os.path.join(p, "Chip"), elsewhere)
    os.symlink(elsewhere, os.path.join(p, "Chip"))
    check_refused("pack links leading out", [BALLOT, "pack", p, "-o", p + ".zip"], 1,
                  f"{p}/README.txt: leads out of the folder, to {secret}: not packed", [])
    check_refused("pack a category from elsewhere", [BALLOT, "pack", p, "-o", p + ".zip"], 1,
                  f"{p}/Chip: leads out of the folder, to {elsewhere}: not packed", [])
    if os.path.exists(p + ".zip"):
        fail("pack wrote a zip holding what lies outside the folder")
    zip_link = os.path.join(scratch, "zip-link.zip")
    os.symlink(secret, zip_link)
    check_refused("pack -o through a link", [BALLOT, "pack", d, "-o", zip_link], 2,
                  f"{zip_link}: is a symbolic link: not written through it (name the file itself)", [secret])
    long = party("long", "C" * 250)
    check_refused("pack a path longer than Windows opens", [BALLOT, "pack", long], 1,
                  "characters long; Windows opens at most 259", [])


def keys_receipts(scratch):
    # The report names each ballot's key, and a voter who asks by key is shown its ballots.
    d = os.path.join(scratch, "keys-receipts")
    os.makedirs(d)
    sources = keyed(d)
    key = open(os.path.join(d, "keys.txt")).read().splitlines()[1]
    report = os.path.join(d, "report.csv")
    run([TALLY, "-o", os.path.join(d, "results.txt"), "--keys", os.path.join(d, "keys.txt"), "--report", report, master(d)] + sources)
    rows = [line.split(",") for line in open(report).read().splitlines()]
    if rows[0][:7] != ["source", "voter", "date", "status", "reason", "entries counted", "key"]:
        fail(f"keys: report header {rows[0]}")
    counted = [r for r in rows if "counted" in r and key in r]
    if len(counted) != 1 or "carol@example.org" not in counted[0]:
        fail(f"keys: the counted ballot of {key} is not carol's in the report:\n{open(report).read()}")
    # Keys handed out are never lost to a second run, nor written through a link.
    keys = os.path.join(d, "keys.txt")
    check_refused("keys over a keys file", [BALLOT, "keys", "--count", "3", "-o", keys], 2,
                  f"{keys}: exists: not written over (its keys may be handed out)", [keys])
    os.symlink(keys, os.path.join(d, "keys-link.txt"))
    check_refused("keys through a link", [BALLOT, "keys", "--count", "3", "-o", os.path.join(d, "keys-link.txt")], 2,
                  f"{d}/keys-link.txt: is a symbolic link: not written through", [keys])
    code, out, err = run([TALLY, "--keys", os.path.join(d, "keys.txt"), "--voter", key.lower(), master(d)] + sources)
    if code != 0 or not out.startswith(f"vote key {key}: 2 ballots\n") or f"counted: {sources[0]}" not in out:
        fail(f"keys: --voter {key.lower()}: status {code}\n{out}{err}")
    # Each address that used a key learns what became of its message: alice, whose key carol
    # used later, is told so; carol that hers counted.
    sent = os.path.join(d, "confirmations")
    run([TALLY, "-o", os.path.join(d, "results.txt"), "--keys", keys, "--confirmations", sent, master(d)] + sources)
    first = [line for line in open(keys).read().splitlines() if not line.startswith("#")][0]
    for who, subject, says in [("alice", "not counted", "replaced by a later ballot with your vote key, from another address"),
                               ("carol", "counted", "were counted")]:
        path = os.path.join(sent, f"{who}@example.org.eml")
        text = open(path).read() if os.path.exists(path) else ""
        unfolded = " ".join(text.split())
        if f"Subject: Your votes for Vexomir Party 2027: {subject}\n" not in text or says not in unfolded \
                or f"vote key {first}" not in unfolded:
            fail(f"keys: {who}'s confirmation lacks {subject!r}, {says!r} or its key:\n{text}")


def main():
    scratch = tempfile.mkdtemp(prefix="vexomir-hostile.")
    try:
        for row in ROWS:
            check_row(scratch, *row)
        output_refusals(scratch)
        keys_receipts(scratch)
        pack_refusals(scratch)
    finally:
        shutil.rmtree(scratch)
    print(f"{len(ROWS)} sources and the output refusals: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
