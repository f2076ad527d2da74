#!/usr/bin/env python3
"""The prize-giving page in a real browser: Debian's headless Chromium, driven through its
DevTools pipe. A 53-entry count's page is opened at 1920 x 1080; arrow keys and clicks reveal
the ranks from last to first (the DOM is read after each, and every step must fit the screen
with the footer under no card), screenshots are kept at the first, a middle and the last step,
no request leaves the file over the whole walk, its security policy is the one written, and
with scripts off every rank shows, as in the reference picture next to this test."""
import base64
import json
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

TALLY = os.environ["TALLY"]
SHOTS = os.environ.get("SHOTS_DIR") or tempfile.mkdtemp(prefix="vexomir-page-shots.")
os.makedirs(SHOTS, exist_ok=True)
failures = []


def fail(what):
    print("FAIL:", what, file=sys.stderr)
    failures.append(what)


def block(name, marks):
    """One category block exactly as the program writes it."""
    rule = "-" * (len(name) + 13)
    lines = ["- Category %s -" % name, "", rule]
    lines += ["%-32s%s" % (entry + ":", mark) for entry, mark in marks]
    lines += [rule, "", "", ""]
    return "".join(line + "\r\n" for line in lines)


# Categories of 20, 20, 10 and 3 entries; 30 voters whose scores make shared ranks, and
# nobody votes in the last category.
CATEGORIES = [("Tracked music", 20), ("Chip", 20), ("Oldskool", 10), ("Silent", 3)]
VOTERS = 30
POLICY = "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'"
REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference-no-script.png")


def score(voter, category, entry):
    """0 for no vote; entries 4 and 5 tie, as do others, and entry 3 has no votes."""
    if entry == 3 or category == 3:
        return 0
    if entry == 5:
        entry = 4
    return 1 + (entry * 7 + category * 3) % 9 + voter % 2


def entry_name(c, e):
    return "c%d-entry%02d.mod" % (c, e)


work = tempfile.mkdtemp(prefix="vexomir-page.")
try:
    master = os.path.join(work, "vote.txt")
    with open(master, "w", newline="") as f:
        f.write("".join(block(name, [(entry_name(c, e), "[x]") for e in range(n)])
                        for c, (name, n) in enumerate(CATEGORIES)))
    os.mkdir(os.path.join(work, "ballots"))
    for v in range(VOTERS):
        with open(os.path.join(work, "ballots", "v%02d.txt" % v), "w", newline="") as f:
            f.write("".join(block(name, [(entry_name(c, e), "[%s]" % (score(v, c, e) or "x"))
                                         for e in range(n)])
                            for c, (name, n) in enumerate(CATEGORIES)))
    # Names the page must show as text, not as markup.
    tricky = "<b>Bold</b> & \"Quotes\""
    # A title of many lines would make its card taller than the screen.
    long_title = " ".join("Longwinded%02d" % i for i in range(60))
    titles = {(1, 0): tricky + " by Dj <Blip>", (0, 7): long_title + " by Verbose"}
    entries = os.path.join(work, "entries.txt")
    with open(entries, "w") as f:
        f.write("Chip\t%s\t%s\tDj <Blip>\n" % (entry_name(1, 0), tricky))
        f.write("Tracked music\t%s\t%s\tVerbose\n" % (entry_name(0, 7), long_title))
    page = os.path.join(work, "results.html")
    run = subprocess.run([TALLY, "--entries", entries, "--competition", "Party & Co",
                          "--html", page, "-o", os.path.join(work, "results.txt"), master,
                          os.path.join(work, "ballots")],
                         capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    if run.returncode != 0:
        fail("vexomir-tally exit status %d: %s" % (run.returncode, run.stderr))
        sys.exit(1)
    size = os.path.getsize(page)
    if size >= 200 * 1024:
        fail("the page of 50 entries is %d bytes, not under 200 KB" % size)

    # The ranks each category should show, best first: points, equal points share a rank.
    expected = []
    for c, (name, n) in enumerate(CATEGORIES):
        points = {e: sum(score(v, c, e) for v in range(VOTERS)) for e in range(n)}
        votes = {e: sum(1 for v in range(VOTERS) if score(v, c, e)) for e in range(n)}
        order = sorted(range(n), key=lambda e: (-points[e], -votes[e], entry_name(c, e)))
        ranks = []
        for i, e in enumerate(order):
            ranks.append(0 if not any(votes.values())
                         else ranks[-1] if i and points[e] == points[order[i - 1]] else i + 1)
        shown = [titles.get((c, e), entry_name(c, e)) for e in order]
        expected.append((name, [str(r) for r in ranks], shown))
    steps = [(c, k) for c, (_, n) in enumerate(CATEGORIES) for k in range(n + 1)]

    class Browser:
        """Chromium with its DevTools protocol on fds 3 and 4, messages ending in NUL."""

        def __init__(self, profile):
            to_child, self.commands = os.pipe()
            self.answers, from_child = os.pipe()
            flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + profile, "--remote-debugging-pipe",
                     "--window-size=1920,1080", "--hide-scrollbars"]
            if os.geteuid() == 0:
                flags.append("--no-sandbox")  # Chromium refuses its sandbox to root

            def pipes():  # in the child: its ends on 3 and 4, ours closed
                high_in, high_out = os.dup(to_child), os.dup(from_child)
                for fd in (to_child, from_child, self.commands, self.answers):
                    os.close(fd)
                os.dup2(high_in, 3)
                os.dup2(high_out, 4)
                for fd in (high_in, high_out):
                    if fd > 4:
                        os.close(fd)

            self.process = subprocess.Popen(["chromium"] + flags + ["about:blank"],
                                            preexec_fn=pipes, close_fds=False,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(to_child)
            os.close(from_child)
            self.buffer = b""
            self.next_id = 0
            self.events = []
            self.session = None

        def send(self, method, params=None, session=True):
            self.next_id += 1
            message = {"id": self.next_id, "method": method, "params": params or {}}
            if session and self.session:
                message["sessionId"] = self.session
            os.write(self.commands, json.dumps(message).encode() + b"\0")
            answer = self.wait(lambda m: m.get("id") == self.next_id, method)
            if "error" in answer:
                raise RuntimeError("%s: %s" % (method, answer["error"]))
            return answer.get("result", {})

        def wait(self, found, what, seconds=60):
            """The first message `found` accepts; every event on the way is kept."""
            deadline = time.monotonic() + seconds
            while True:
                while b"\0" in self.buffer:
                    raw, self.buffer = self.buffer.split(b"\0", 1)
                    message = json.loads(raw)
                    if "method" in message:
                        self.events.append(message)
                    if found(message):
                        return message
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([self.answers], [], [], left)[0]:
                    raise RuntimeError("no answer from Chromium within %d s: %s" % (seconds, what))
                chunk = os.read(self.answers, 1 << 20)
                if not chunk:
                    raise RuntimeError("Chromium closed its pipe while waiting for " + what)
                self.buffer += chunk

        def open_tab(self):
            target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)
            attached = self.send("Target.attachToTarget",
                                 {"targetId": target["targetId"], "flatten": True}, session=False)
            self.session = attached["sessionId"]
            for domain in ("Page", "Network", "Runtime"):
                self.send(domain + ".enable")
            self.send("Emulation.setDeviceMetricsOverride",
                      {"width": 1920, "height": 1080, "deviceScaleFactor": 1, "mobile": False})

        def load(self, url):
            """Loads the page; the events before it stay, for a watch over many steps."""
            self.send("Page.navigate", {"url": url})
            self.wait(lambda m: m.get("method") == "Page.loadEventFired", "load of " + url)

        def requests(self, since=0):
            """Every request the tab asked for from the event `since` on."""
            return [e["params"]["request"]["url"] for e in self.events[since:]
                    if e.get("method") == "Network.requestWillBeSent"]

        def wait_request(self, prefix, seconds=20):
            """Waits for a request starting with prefix; False when none came in time."""
            match = lambda m: (m.get("method") == "Network.requestWillBeSent"
                               and m["params"]["request"]["url"].startswith(prefix))
            if any(match(e) for e in self.events):
                return True
            try:
                self.wait(match, "a request for " + prefix, seconds)
                return True
            except RuntimeError:
                return False

        def evaluate(self, expression):
            result = self.send("Runtime.evaluate", {"expression": expression,
                                                    "returnByValue": True})
            if "exceptionDetails" in result:
                raise RuntimeError("page script failed: %s" % result["exceptionDetails"])
            return result["result"].get("value")

        def key(self, name, code):
            for kind in ("keyDown", "keyUp"):
                self.send("Input.dispatchKeyEvent", {"type": kind, "key": name, "code": name,
                                                     "windowsVirtualKeyCode": code})

        def click(self):
            for kind in ("mousePressed", "mouseReleased"):
                self.send("Input.dispatchMouseEvent", {"type": kind, "x": 960, "y": 700,
                                                       "button": "left", "clickCount": 1})

        def screenshot(self, path):
            shot = self.send("Page.captureScreenshot", {"format": "png"})
            data = base64.b64decode(shot["data"])
            with open(path, "wb") as f:
                f.write(data)
            return data

        def close(self):
            try:
                self.send("Browser.close", session=False)
                self.process.wait(timeout=30)
            except Exception:
                self.process.kill()
                self.process.wait()

    STATE = """JSON.stringify({
      step: document.body.getAttribute('data-step'),
      shown: [...document.querySelectorAll('section')].filter(s => getComputedStyle(s).display != 'none')
               .map(s => s.querySelector('h2').textContent),
      ranks: [...document.querySelectorAll('li')].filter(l => l.offsetParent && getComputedStyle(l).visibility == 'visible')
               .map(l => l.dataset.rank),
      current: [...document.querySelectorAll('li.current')].map(l => l.querySelector('.name').firstChild.textContent)})"""

    # Where the shown cards and the footer are, and whether the page scrolls.
    LAYOUT = """JSON.stringify({
      cards: [...document.querySelectorAll('li')].filter(l => l.offsetParent && getComputedStyle(l).visibility == 'visible')
               .map(l => { const r = l.getBoundingClientRect(); return [r.top, r.bottom, r.left, r.right]; }),
      footer: (f => getComputedStyle(f).display == 'none' ? null : f.getBoundingClientRect().top)(document.querySelector('footer')),
      width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight,
      notes: [...document.querySelectorAll('.note')].filter(n => n.offsetParent).map(n => n.getBoundingClientRect().bottom)})"""

    def check_step(browser, at, what):
        """The step's cards: the one just revealed on top, then those revealed before it, as
        many as fit (at least 4 at 1080 lines), all within the screen and above the footer."""
        state = json.loads(browser.evaluate(STATE))
        layout = json.loads(browser.evaluate(LAYOUT))
        c, k = steps[at]
        name, ranks, order = expected[c]
        first = len(ranks) - k
        shown = len(state["ranks"])
        want = {"step": str(at), "shown": [name], "ranks": [str(r) for r in ranks[first:first + shown]],
                "current": [order[first]] if k else []}
        if state != want or shown > k or shown < min(k, 4):
            fail("%s (step %d): the page shows %s, expected %s (at least %d cards)"
                 % (what, at, state, want, min(k, 4)))
        footer = layout["footer"]
        if footer is None or footer > 1080 or layout["height"] > 1080 or layout["width"] > 1920:
            fail("%s (step %d): the page does not fit 1920 x 1080: %s" % (what, at, layout))
            return
        for top, bottom, left, right in layout["cards"]:
            if top < 0 or bottom > footer or left < 0 or right > 1920:
                fail("%s (step %d): a card at %s, beyond the screen or under the footer at %s"
                     % (what, at, (top, bottom, left, right), footer))
        for bottom in layout["notes"]:
            if bottom > footer:
                fail("%s (step %d): a note ends at %s, under the footer at %s" % (what, at, bottom, footer))

    def pixels(png):
        """Width, height and the RGB rows of an 8-bit RGB or RGBA PNG."""
        width, height, depth, kind = struct.unpack(">IIBB", png[16:26])
        chunks, at = b"", 8
        while at < len(png):
            length, name = struct.unpack(">I4s", png[at:at + 8])
            if name == b"IDAT":
                chunks += png[at + 8:at + 8 + length]
            at += 12 + length
        raw, channels = zlib.decompress(chunks), {2: 3, 6: 4}[kind]
        stride, rows, previous = width * channels, [], bytearray(width * channels)
        for y in range(height):
            line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
            kind_of_filter, row = line[0], bytearray(line[1:])
            for i in range(stride):
                a = row[i - channels] if i >= channels else 0
                b, cc = previous[i], previous[i - channels] if i >= channels else 0
                if kind_of_filter == 1: row[i] = (row[i] + a) & 255
                elif kind_of_filter == 2: row[i] = (row[i] + b) & 255
                elif kind_of_filter == 3: row[i] = (row[i] + (a + b) // 2) & 255
                elif kind_of_filter == 4:
                    p = a + b - cc
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - cc)
                    row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else cc)) & 255
            rows.append(bytes(row))
            previous = row
        return width, height, channels, rows

    def gold_pixels(png):
        """Pixels in the ranks' gold, the colour that grows with every rank revealed."""
        width, height, channels, rows = pixels(png)
        if (width, height) != (1920, 1080):
            fail("screenshot is %dx%d, not 1920x1080" % (width, height))
        count = 0
        for row in rows:
            for x in range(0, width * channels, channels * 2):
                r, g, b = row[x], row[x + 1], row[x + 2]
                count += r > 230 and 190 < g < 230 and b < 110
        return count

    profile = tempfile.mkdtemp(prefix="vexomir-chromium.")
    browser = Browser(profile)
    try:
        browser.send("Target.setDiscoverTargets", {"discover": False}, session=False)
        browser.open_tab()

        # The request watch sees a page's request for another file, also one made after the
        # load, so its silence below means something.
        control = os.path.join(work, "control.html")
        with open(control, "w") as f:
            f.write('<!DOCTYPE html><img src="http://127.0.0.1:9/remote.png"><script>'
                    'addEventListener("load", () => setTimeout(() => '
                    '{ new Image().src = "http://127.0.0.1:9/late.png"; }, 50));</script>')
        browser.load("file://" + control)
        for wanted in ("http://127.0.0.1:9/remote.png", "http://127.0.0.1:9/late.png"):
            if not browser.wait_request(wanted):
                fail("the request watch missed the control page's %s: %s" % (wanted, browser.requests()))

        url = "file://" + page
        watch_from = len(browser.events)  # the watch runs from here to the end of the walk
        browser.load(url)
        policy = browser.evaluate(
            "(m => m && m.content)(document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]'))")
        if policy != POLICY:
            fail("the page's security policy is %r, not %r" % (policy, POLICY))
        names = browser.evaluate("JSON.stringify([...document.querySelectorAll('li .name')].map(n => n.firstChild.textContent))")
        if tricky + " by Dj <Blip>" not in json.loads(names):
            fail("the entries file's title is not shown as text: %s" % names)

        last, middle = len(steps) - 1, len(steps) // 2
        first_shot = browser.screenshot(os.path.join(SHOTS, "first.png"))
        check_step(browser, 0, "at the start")
        shots = {}
        for at in range(1, len(steps)):
            if at % 3 == 0:
                browser.click()
            else:
                browser.key("ArrowRight", 39)
            check_step(browser, at, "after a key press or click")
            if at in (middle, last):
                shots[at] = browser.screenshot(
                    os.path.join(SHOTS, "middle.png" if at == middle else "last.png"))
        browser.key("ArrowRight", 39)
        check_step(browser, last, "a key past the last step")
        for back in range(3):
            browser.key("ArrowLeft", 37)
            check_step(browser, last - back - 1, "back with the left arrow")
        browser.key("Home", 36)
        check_step(browser, 0, "Home")

        # Ranks revealed add gold on the screen: the start has none of it in its list, the
        # middle step some, the last step a full category's worth.
        gold = [gold_pixels(first_shot), gold_pixels(shots[middle]), gold_pixels(shots[last])]
        if not gold[1] > gold[0] or not gold[2] > gold[0]:
            fail("the screenshots do not show the ranks appearing (gold pixels %s)" % gold)

        # Scripts off: every category and every rank is on the page, in rank order.
        browser.send("Emulation.setScriptExecutionDisabled", {"value": True})
        browser.load(url)
        state = json.loads(browser.evaluate(STATE))
        all_ranks = [str(r) for _, ranks, _ in expected for r in ranks]
        want = {"step": None, "shown": [name for name, _, _ in expected], "ranks": all_ranks,
                "current": []}
        if state != want:
            fail("with scripts off the page shows %s, expected %s" % (state, want))
        shot = browser.screenshot(os.path.join(SHOTS, "no-script.png"))
        if os.environ.get("VEXOMIR_REGENERATE_REFERENCE") == "1":
            shutil.copyfile(os.path.join(SHOTS, "no-script.png"), REFERENCE)
        with open(REFERENCE, "rb") as f:
            reference = pixels(f.read())
        taken = pixels(shot)
        if taken[:3] != reference[:3]:
            fail("the scripts-off screenshot is %dx%d, its reference %dx%d"
                 % (taken[0], taken[1], reference[0], reference[1]))
        else:
            differ = sum(a != b for a, b in zip(taken[3], reference[3]))
            if differ:
                fail("the scripts-off screenshot differs from %s in %d of %d rows (see %s)"
                     % (REFERENCE, differ, taken[1], os.path.join(SHOTS, "no-script.png")))

        # Over the whole walk the page asked for nothing but itself (loaded twice).
        browser.evaluate("1")  # every event sent before this answer has been read
        seen = browser.requests(watch_from)
        if seen != [url, url]:
            fail("the page asked for more than itself: %s" % seen)
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d check(s) failed" % len(failures), file=sys.stderr)
    sys.exit(1)
print("all checks passed; screenshots in", SHOTS)
