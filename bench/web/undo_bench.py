"""The page's undo history in Debian's headless Chromium at 1 and 10 M
characters, side by side in one run, each page in a browser of its own, their
repeats interleaved: the pages given (this build's, an older one's) and the
bare text area, the first page without its script. Everything is real input
through Chromium's (CDP): a key typed in the middle of the text, its undo with
Ctrl+Z and redo with Ctrl+Shift+Z (in the bare text area Chromium's own), a
mouse click on «Кодировать» and its undo and redo from the button (an older
page's in the text area, where it hears them; in the
bare text area the floor: the text area assigned a text of the same length).
Each figure is the median and the fastest of REPEATS, each from the key or
press to the frame after the text changed: Chromium lays a long text out at
speeds that wander by half from one key to the next. Then the memory: the
renderer's resident size after a forced garbage collection over 30 undo and
redo rounds of a 10 M click and over 1,000 clicks on the sample, beside the
module's; and for this build's page the history's bytes after 20 000 clicks
on a short text and after 30 recorded pastes of 10 M characters each.

Usage: /usr/bin/python3 bench/web/undo_bench.py [--repeats N] [--sizes 1,10] [--parts speed,renderer,history]
       [LABEL=]SITE_DIR [[LABEL=]SITE_DIR...]
"""
import argparse
import contextlib
import os
import pathlib
import re
import shutil
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "web"))
import browser  # noqa: E402

LINE = "Съешь же ещё этих мягких французских булок, да выпей чаю. Ёж! The quick brown fox.\n"

SETUP = """const line = arguments[0], units = arguments[1] * 1048576;
    window.benchBase = line.repeat(Math.ceil(units / line.length)).slice(0, units);
    window.benchOther = line.toUpperCase().repeat(Math.ceil(units / line.length)).slice(0, units);
    mmText.value = benchBase;
    mmText.scrollHeight;"""

# Arms the timing of the next input: from its keydown or pointerdown to the
# frame after the text area's text changed. The first of the two ends the
# other's listening too: one left over would time the next input against an
# older text, which changed long before (a click timed at its press, and the
# click's undo, pressed before the click had shown its text, then waited for
# in vain).
ARM = """window.benchTime = null;
    const before = mmText.value;
    let t0 = 0;
    const changed = () => { const now = mmText.value; return now.length !== before.length || now !== before; };
    const wait = () => {
      if (!changed()) { requestAnimationFrame(wait); return; }
      requestAnimationFrame(() => setTimeout(() => { window.benchTime = performance.now() - t0; }, 0));
    };
    const start = () => {
      window.removeEventListener('keydown', start, true);
      window.removeEventListener('pointerdown', start, true);
      t0 = performance.now();
      setTimeout(wait, 0);
    };
    window.addEventListener('keydown', start, true);
    window.addEventListener('pointerdown', start, true);"""

WAIT = """const done = arguments[arguments.length - 1];
    const end = performance.now() + 60000;
    const poll = () => (window.benchTime !== null ? done(window.benchTime) :
                        performance.now() > end ? done(null) : setTimeout(poll, 5));
    poll();"""

# The floor of a click and its undo: the text area given the other text, the
# focus on a button as after a click (with the focus in it, the text area
# takes twenty times as long to show a new text of 10 M characters).
FLOOR = """const done = arguments[arguments.length - 1];
    btEncode.focus();
    requestAnimationFrame(() => setTimeout(() => {
      const t0 = performance.now();
      const text = mmText.value;
      mmText.value = text === benchOther ? benchBase : benchOther;
      requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0), 0));
    }, 0));"""

CTRL, SHIFT = 2, 8


def key(d, letter, modifiers=0):
    """One real key press through Chromium's input, as a keyboard sends it."""
    code = "Key" + letter.upper()
    down = {"type": "keyDown" if modifiers == 0 else "rawKeyDown", "key": letter, "code": code,
            "windowsVirtualKeyCode": ord(letter.upper()), "modifiers": modifiers}
    if modifiers == 0:
        down["text"] = letter
    d.execute_cdp_cmd("Input.dispatchKeyEvent", down)
    d.execute_cdp_cmd("Input.dispatchKeyEvent", {**down, "type": "keyUp", "text": ""})


def press(d, element_id):
    """A real mouse click at the element's centre."""
    x, y = d.execute_script("const b = document.getElementById(arguments[0]).getBoundingClientRect();"
                            "return [b.left + b.width / 2, b.top + b.height / 2]", element_id)
    for kind in ("mousePressed", "mouseReleased"):
        d.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                        "clickCount": 1})


def timed(d, act):
    d.execute_script(ARM)
    act()
    took = d.execute_async_script(WAIT)
    if took is None:
        raise AssertionError("the text did not change within a minute")
    return took


class Page:
    def __init__(self, label, folder, bare=False):
        self.label, self.folder, self.bare = label, folder, bare
        self.stack = contextlib.ExitStack()
        self.d = self.stack.enter_context(browser.chromium(800, 600))
        browser.load(self.d, pathlib.Path(folder, "index.html").as_uri()) if not bare else \
            self.d.get(pathlib.Path(folder, "index.html").as_uri())

    def close(self):
        self.stack.close()

    def typing_round(self, times):
        d = self.d
        d.execute_script("mmText.focus(); const at = Math.floor(mmText.value.length / 2);"
                         "mmText.setSelectionRange(at, at)")
        times["key"].append(timed(d, lambda: key(d, "x")))
        times["undo of a key"].append(timed(d, lambda: key(d, "z", CTRL)))
        times["redo of a key"].append(timed(d, lambda: key(d, "z", CTRL | SHIFT)))

    def click_round(self, times):
        d = self.d
        if self.bare:
            times["click"].append(d.execute_async_script(FLOOR))
            times["undo of a click"].append(d.execute_async_script(FLOOR))
            times["redo of a click"].append(d.execute_async_script(FLOOR))
            d.execute_async_script(FLOOR)
            return
        times["click"].append(timed(d, lambda: press(d, "btEncode")))
        if not d.execute_script("return typeof FieldOfFocus === 'function'"):
            d.execute_script("mmText.focus()")  # an older page hears Ctrl+Z in the text area alone
        times["undo of a click"].append(timed(d, lambda: key(d, "z", CTRL)))
        times["redo of a click"].append(timed(d, lambda: key(d, "z", CTRL | SHIFT)))
        timed(d, lambda: key(d, "z", CTRL))  # each click from the same text


MEASURES = ["key", "undo of a key", "redo of a key", "click", "undo of a click", "redo of a click"]


def bare_site(site, into):
    """The first page's text area and strip without its script: the browser's text area alone."""
    page = pathlib.Path(site, "index.html").read_text(encoding="utf-8")
    pathlib.Path(into, "index.html").write_text(re.sub(r"<script[^>]*></script>\n?", "", page), encoding="utf-8")
    shutil.copy(os.path.join(site, "style.css"), into)
    return into


def speed(pages, repeats, sizes):
    print("size  %-16s %s" % ("measure", "  ".join("%-22s" % p.label for p in pages)))
    for size in sizes:
        times = {p.label: {m: [] for m in MEASURES} for p in pages}
        for p in pages:
            p.d.execute_script(SETUP, LINE, size)
        for _ in range(repeats):
            for p in pages:
                p.typing_round(times[p.label])
            for p in pages:
                p.click_round(times[p.label])
        bare = times[pages[-1].label]
        for m in MEASURES:
            cells = []
            for p in pages:
                t = times[p.label][m]
                cells.append("%5.0f / %-5.0f (%4.2f)" % (statistics.median(t), min(t),
                                                          statistics.median(t) / statistics.median(bare[m])))
            print("%2d M  %-16s %s" % (size, m, "  ".join("%-22s" % c for c in cells)), flush=True)
    print("(ms, median / fastest, and the median's ratio to the bare text area's: Chromium's own undo and redo of "
          "the key, the floor of the click)")


def renderer_mib(d):
    d.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
    return browser.renderer_rss(d) / 2 ** 20


def module_mb(d):
    return d.execute_script("return typeof rules === 'object' && rules ? rules.memory.buffer.byteLength / 1048576 : 0")


def renderer_memory(pages):
    print("renderer MiB after a forced GC (module MB)")
    for p in pages:
        d = p.d
        d.execute_script(SETUP, LINE, 10)
        d.execute_script("mmText.focus()")
        if p.bare:
            d.execute_async_script(FLOOR)
        else:
            timed(d, lambda: press(d, "btEncode"))
            if not d.execute_script("return typeof FieldOfFocus === 'function'"):
                d.execute_script("mmText.focus()")
        seen = ["after the click %.0f (%.0f)" % (renderer_mib(d), module_mb(d))]
        for n in range(1, 31):
            if p.bare:
                d.execute_async_script(FLOOR)
                d.execute_async_script(FLOOR)
            else:
                timed(d, lambda: key(d, "z", CTRL))
                timed(d, lambda: key(d, "z", CTRL | SHIFT))
            if n in (1, 10, 30):
                seen.append("%d: %.0f (%.0f)" % (n, renderer_mib(d), module_mb(d)))
        print("  %-22s 10 M click, undo and redo rounds: %s" % (p.label, ", ".join(seen)), flush=True)
    for p in pages:
        if p.bare:
            continue
        d = p.d
        d.execute_script("mmText.value = arguments[0]; mmText.focus()", LINE * 2)
        seen = []
        for n in range(1, 1001):
            press(d, "btEncode" if n % 2 else "btDecode")
            if n in (10, 100, 1000):
                browser.wait_until(d, "return document.getElementById('Busy').hidden", "the clicks")
                seen.append("%d: %.0f (%.0f)" % (n, renderer_mib(d), module_mb(d)))
        print("  %-22s clicks on two lines: %s" % (p.label, ", ".join(seen)), flush=True)


MEMORY = "return [rules.memory.buffer.byteLength, rules.HistoryBytes(HistoryOf(mmText).history)]"


def mb(pair):
    return "module %.0f MB, history %.1f MB" % (pair[0] / 2 ** 20, pair[1] / 2 ** 20)


def history_memory(site):
    """The history's own bytes, through the page's functions (this build's page only)."""
    url = pathlib.Path(site, "index.html").as_uri()
    with browser.chromium(800, 600) as d:
        browser.load(d, url)
        d.execute_async_script("""const done = arguments[0];
            (async () => { for (let i = 0; i < 20000; ++i) await btEncodeClick({currentTarget: i % 2 ? btDecode : btEncode}); })()
              .then(done)""")
        print("20 000 clicks on the sample: %s" % mb(d.execute_script(MEMORY)))
    with browser.chromium(800, 600) as d:
        browser.load(d, url)
        budget = d.execute_script("return rules.HistoryBudgetBytes()")
        # Recorded as the input handler records a paste of 10 M characters at the end of the text.
        d.execute_script("""window.pasted = arguments[0].repeat(Math.ceil(10485760 / arguments[0].length))
                              .slice(0, 10485760);""", LINE)
        for _ in range(30):
            d.execute_script("""const h = HistoryOf(mmText);
                Record(h, {offset: h.known.length, removed: '', inserted: pasted}, EditKinds.Other);""")
        print("30 pastes of 10 M characters recorded: %s (budget %.0f MiB)" % (mb(d.execute_script(MEMORY)),
                                                                                 budget / 2 ** 20))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--sizes", default="1,10")
    parser.add_argument("--parts", default="speed,renderer,history", help="which of speed, renderer, history")
    parser.add_argument("sites", nargs="+")
    args = parser.parse_args()
    named = [s.split("=", 1) if "=" in s else ["page %d" % (n + 1), s] for n, s in enumerate(args.sites)]
    labels = [label for label, _ in named]
    sites = [os.path.abspath(s) for _, s in named]
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="bukvosdvig-bare-") as bare:
        pages = [Page(label, s) for label, s in zip(labels, sites)] + [Page("bare", bare_site(sites[0], bare), True)]
        try:
            if "speed" in args.parts:
                speed(pages, args.repeats, [int(s) for s in args.sizes.split(",")])
            if "renderer" in args.parts:
                renderer_memory(pages)
        finally:
            for p in pages:
                p.close()
    if "history" in args.parts:
        history_memory(sites[0])
    print("(%.0f s)" % (time.monotonic() - started))


if __name__ == "__main__":
    main()
