"""The page's undo history in Debian's headless Chromium at 1 and 10 M
characters, side by side in one run: a key typed into the text area, whose
every change the page records, against the same key with the page's
recording kept out (the bare text area); the page's undo and redo of that
key against Chromium's own undo and redo of the bare key; a click against
its undo and redo. Each figure is the median and the fastest of REPEATS,
interleaved, each until the frame after it: Chromium lays a long text out at
speeds that wander by half from one key to the next. Then the memory: the
module's and the history's bytes over 50 undo and redo rounds of a 10 M
click, after 20 000 clicks on a short text and after 30 recorded pastes of
10 M characters each.

Usage: /usr/bin/python3 bench/web/undo_bench.py SITE_DIR [REPEATS]
"""
import os
import pathlib
import statistics
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "web"))
import browser  # noqa: E402

LINE = "Съешь же ещё этих мягких французских булок, да выпей чаю. Ёж! The quick brown fox.\n"

SETUP = """const line = arguments[0], units = arguments[1] * 1048576;
    mmText.value = line.repeat(Math.ceil(units / line.length)).slice(0, units);
    mmText.scrollHeight;"""

# Arms the timing of the next key: from its keydown to the frame after its
# change. BARE: the page's recording and routing kept out of the key, the
# text area as the browser alone has it.
ARM = """const bare = arguments[0];
    mmText.focus();
    window.keyTime = null;
    window.addEventListener('keydown', () => {
      const t0 = performance.now();
      applying = bare;
      mmText.addEventListener('input', () => requestAnimationFrame(() => setTimeout(() => {
        applying = false;
        window.keyTime = performance.now() - t0;
      }, 0)), {once: true});
    }, {once: true, capture: true});"""

WAIT = """const done = arguments[arguments.length - 1];
    const poll = () => (window.keyTime !== null ? done(window.keyTime) : setTimeout(poll, 5));
    poll();"""

# An undo or redo of the key, each as its shortcut would run it: the page's
# through its history, or Chromium's own of the bare key (the page's routing
# let through); both from a script, so that neither has a key's dispatch.
UNDO = """const done = arguments[arguments.length - 1];
    const [command, own] = arguments;
    requestAnimationFrame(() => setTimeout(() => {
      const t0 = performance.now();
      if (own) {
        if (!StepHistory(mmText, command === 'undo')) throw new Error('nothing to ' + command);
      } else {
        applying = true;
        menuBusy = true;
        document.execCommand(command);
        menuBusy = false;
      }
      requestAnimationFrame(() => setTimeout(() => {
        applying = false;
        done(performance.now() - t0);
      }, 0));
    }, 0));"""


def key(d, letter, modifiers=0):
    """One real key press through Chromium's input (CDP), as a keyboard sends it."""
    code = "Key" + letter.upper()
    down = {"type": "keyDown" if modifiers == 0 else "rawKeyDown", "key": letter, "code": code,
            "windowsVirtualKeyCode": ord(letter.upper()), "modifiers": modifiers}
    if modifiers == 0:
        down["text"] = letter
    d.execute_cdp_cmd("Input.dispatchKeyEvent", down)
    d.execute_cdp_cmd("Input.dispatchKeyEvent", {**down, "type": "keyUp", "text": ""})


def timed_key(d, letter, modifiers=0, bare=False):
    d.execute_script(ARM, bare)
    key(d, letter, modifiers)
    return d.execute_async_script(WAIT)


def typing_rounds(d, repeats):
    """Per round, in the middle of the text: a key with the page's recording
    and its undo and redo through the page's history, then a key without it
    and Chromium's own undo and redo of it."""
    times = {name: [] for name in ("key page", "key bare", "undo page", "undo bare", "redo page", "redo bare")}
    for _ in range(repeats):
        d.execute_script("mmText.focus(); const at = Math.floor(mmText.value.length / 2);"
                         "mmText.setSelectionRange(at, at)")
        times["key page"].append(timed_key(d, "x"))
        times["undo page"].append(d.execute_async_script(UNDO, "undo", True))
        times["redo page"].append(d.execute_async_script(UNDO, "redo", True))
        times["key bare"].append(timed_key(d, "x", bare=True))
        times["undo bare"].append(d.execute_async_script(UNDO, "undo", False))
        times["redo bare"].append(d.execute_async_script(UNDO, "redo", False))
    return times


CLICK = """const done = arguments[arguments.length - 1];
    const kind = arguments[0];
    requestAnimationFrame(() => setTimeout(async () => {
      const t0 = performance.now();
      if (kind === 'click') await btEncodeClick({currentTarget: btEncode});
      else if (!StepHistory(mmText, kind === 'undo')) throw new Error('no ' + kind);
      mmText.scrollHeight;
      requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0), 0));
    }, 0));"""


def click_rounds(d, repeats):
    times = {name: [] for name in ("click", "undo", "redo")}
    for _ in range(repeats):
        times["click"].append(d.execute_async_script(CLICK, "click"))
        times["undo"].append(d.execute_async_script(CLICK, "undo"))
        times["redo"].append(d.execute_async_script(CLICK, "redo"))
        d.execute_async_script(CLICK, "undo")  # each click from the same text
    return times


ROWS = [("a key", "key page", "key bare", "the key without the page's recording"),
        ("undo of the key", "undo page", "undo bare", "Chromium's own undo of it"),
        ("redo of the key", "redo page", "redo bare", "Chromium's own redo of it"),
        ("undo of a click", "undo", "click", "the click"),
        ("redo of a click", "redo", "click", "the click")]


def speed(site, repeats):
    url = pathlib.Path(site, "index.html").as_uri()
    print("size  %-16s %-22s %-38s %s" % ("", "page ms median/fastest", "beside ms median/fastest", "ratio"))
    with browser.chromium(800, 600) as d:
        browser.load(d, url)
        for size in (1, 10):
            d.execute_script(SETUP, LINE, size)
            times = typing_rounds(d, repeats)
            times.update(click_rounds(d, repeats))
            for what, page, beside, name in ROWS:
                a, b = times[page], times[beside]
                print("%2d M  %-16s %6.0f / %-13.0f %6.0f / %-6.0f %-23s %.2f / %.2f" % (
                    size, what, statistics.median(a), min(a), statistics.median(b), min(b), name,
                    statistics.median(a) / statistics.median(b), min(a) / min(b)), flush=True)


MEMORY = "return [rules.memory.buffer.byteLength, rules.HistoryBytes(HistoryOf(mmText).history)]"


def mb(pair):
    return "module %.0f MB, history %.1f MB" % (pair[0] / 2 ** 20, pair[1] / 2 ** 20)


def memory(site):
    url = pathlib.Path(site, "index.html").as_uri()
    with browser.chromium(800, 600) as d:
        browser.load(d, url)
        d.execute_script("mmText.value = arguments[0].repeat(Math.ceil(10485760 / arguments[0].length))"
                         ".slice(0, 10485760)", LINE)
        d.execute_async_script("btEncodeClick({currentTarget: btEncode}).then(arguments[0])")
        rounds = []
        for _ in range(50):
            d.execute_script("StepHistory(mmText, true); StepHistory(mmText, false)")
            rounds.append(d.execute_script(MEMORY))
        print("50 undo and redo rounds of a 10 M click: after the 1st %s, after the 50th %s" % (mb(rounds[0]),
                                                                                              mb(rounds[-1])))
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
    site = os.path.abspath(sys.argv[1])
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    started = time.monotonic()
    speed(site, repeats)
    memory(site)
    print("(%.0f s)" % (time.monotonic() - started))


if __name__ == "__main__":
    main()
