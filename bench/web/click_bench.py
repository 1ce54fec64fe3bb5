"""The page's click in Debian's headless Chromium at 1, 10 and 50 MB (M UTF-16
code units) against the browser's own floor, side by side in one run: the
floor reads the text area and assigns it a text of the same length (the
click's own result, made beforehand), the click is btEncodeClick; both until
the text area's new layout is done. "own" is the click's own part alone: the
text written into the module's memory, trimmed and shifted there, read back;
"busy" the frame the click waits for to show its busy cursor. Chromium's
layout of one text wanders between two speeds from one run to the next, so
each figure is given as the median and the fastest of REPEATS. Also what the
module holds after a click, and the time to the first paint from a cold and a
warm cache. Given more than one page's folder (two builds, say), it times them
side by side in one run, a browser for each, their repeats interleaved.

Usage: /usr/bin/python3 bench/web/click_bench.py [--repeats N] [--sizes 1,10,50] SITE_DIR [SITE_DIR...]
"""
import argparse
import contextlib
import os
import pathlib
import statistics
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "web"))
import browser  # noqa: E402

LINE = "Съешь же ещё этих мягких французских булок, да выпей чаю. Ёж! The quick brown fox.\n"

SETUP = """const done = arguments[arguments.length - 1];
    window.benchBase = arguments[0].repeat(Math.ceil(arguments[1] * 1048576 / arguments[0].length))
                                   .slice(0, arguments[1] * 1048576);
    mmText.value = benchBase;
    btEncodeClick({currentTarget: btEncode}).then(() => {
      window.benchResult = mmText.value;
      mmText.value = benchBase; mmText.scrollHeight;
      done(benchResult.length);
    });"""

# Each run starts from the base text, laid out, after a frame.
RUN = """const done = arguments[arguments.length - 1];
    const kind = arguments[0];
    mmText.value = benchBase; mmText.scrollHeight;
    requestAnimationFrame(() => setTimeout(async () => {
      const t0 = performance.now();
      if (kind === 'floor') {
        const text = mmText.value;
        if (text.length !== benchBase.length) throw new Error('not read');
        mmText.value = benchResult;
      } else if (kind === 'same') {
        mmText.value = mmText.value;
      } else if (kind === 'busy') {
        // What the page shows while a click works, as it shows it.
        const busy = document.getElementById('Busy');
        const show = typeof ShowBusy === 'function' ? ShowBusy : (on) => { busy.hidden = !on; };
        show(true);
        await Painted();
        show(false);
        done(performance.now() - t0);
        return;
      } else if (kind === 'own') {
        if (Shifted(mmText.value, true, 1) !== benchResult) throw new Error('another shift');
        done(performance.now() - t0);
        return;
      } else {
        await btEncodeClick({currentTarget: btEncode});
      }
      mmText.scrollHeight;
      const t = performance.now() - t0;
      if (kind !== 'same' && mmText.value !== benchResult) throw new Error(kind + ' gave another text');
      done(t);
    }, 0));"""


def click_table(sites, repeats, sizes):
    print("size   floor ms      click ms      click / floor      own ms  busy ms  (same-text assignment ms)")
    print("       median fastest  median fastest  median fastest")
    kinds = ("floor", "click", "same", "own", "busy")
    with contextlib.ExitStack() as stack:
        drivers = [stack.enter_context(browser.chromium(800, 600)) for _ in sites]
        for d, site in zip(drivers, sites):
            browser.load(d, pathlib.Path(site, "index.html").as_uri())
        for mb in sizes:
            for d in drivers:
                d.execute_async_script(SETUP, LINE, mb)
            times = [{kind: [] for kind in kinds} for _ in sites]
            for _ in range(repeats):
                for d, own in zip(drivers, times):
                    for kind in kinds:
                        own[kind].append(d.execute_async_script(RUN, kind))
            for site, own in zip(sites, times):
                median = {kind: statistics.median(own[kind]) for kind in kinds}
                fastest = {kind: min(own[kind]) for kind in kinds}
                print("%2d MB  %6.0f %6.0f   %6.0f %6.0f    %5.2f %5.2f    %6.0f  %6.0f   (%.1f)%s" % (
                    mb, median["floor"], fastest["floor"], median["click"], fastest["click"],
                    median["click"] / median["floor"], fastest["click"] / fastest["floor"],
                    median["own"], median["busy"], median["same"], "  " + site if len(sites) > 1 else ""),
                      flush=True)
            for d in drivers:
                d.execute_script("benchBase = null; benchResult = null; mmText.value = '';")
    for site in sites:
        with browser.chromium(800, 600) as d:
            browser.load(d, pathlib.Path(site, "index.html").as_uri())
            d.execute_async_script(SETUP, LINE, 10)
            memory(d, site if len(sites) > 1 else "")


def memory(d, label):
    """The module's memory after a 10 MB click (it grows to the largest text
    shifted and never shrinks, and holds the history), and the time of
    Ctrl+Z's undo of the click."""
    d.execute_script("mmText.value = benchBase; benchBase = null; benchResult = null;")
    d.execute_async_script("const done = arguments[0]; btEncodeClick({currentTarget: btEncode}).then(() => done())")
    wasm = d.execute_script("return rules.memory.buffer.byteLength")
    undo = d.execute_script("const t0 = performance.now(); StepHistory(mmText, true); mmText.scrollHeight;"
                            "return performance.now() - t0")
    print("        after a 10 MB click the module's memory is %.0f MB; its undo takes %.0f ms  %s" % (
        wasm / 2 ** 20, undo, label))


FIRST_PAINT = """return performance.getEntriesByType('paint')
    .filter((e) => e.name === 'first-contentful-paint').map((e) => e.startTime)[0] || null"""


def first_paint(site, label):
    """First contentful paint: cold (a new profile, first visit), warm (the
    same browser again, its cache and service worker filled)."""
    server = browser.Server(site)
    url = server.start()
    rows = []
    try:
        for _ in range(3):
            with browser.chromium() as d:
                browser.load(d, url)
                cold = browser.wait_until(d, FIRST_PAINT, "the first paint")
                browser.wait_until(d, "return navigator.serviceWorker.controller !== null || "
                                      "(navigator.serviceWorker.ready.then(() => location.reload()), false)",
                                   "the service worker", timeout=120)
                browser.wait_until(d, "return document.documentElement.dataset.ready === 'true'", "the page")
                d.get("about:blank")
                browser.load(d, url)
                warm = browser.wait_until(d, FIRST_PAINT, "the first paint")
                d.get("about:blank")
                browser.load(d, pathlib.Path(site, "index.html").as_uri())
                file = browser.wait_until(d, FIRST_PAINT, "the first paint")
                rows.append((cold, warm, file))
    finally:
        server.stop()
    cold, warm, file = (statistics.median(r[i] for r in rows) for i in range(3))
    print("first contentful paint (median of 3): cold %.0f ms, warm (service worker) %.0f ms, from file:// %.0f ms  %s"
          % (cold, warm, file, label))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--sizes", default="1,10,50", help="M characters, comma-separated")
    parser.add_argument("sites", nargs="+", metavar="SITE_DIR")
    args = parser.parse_args()
    sites = [os.path.abspath(site) for site in args.sites]
    started = time.monotonic()
    click_table(sites, args.repeats, [int(mb) for mb in args.sizes.split(",")])
    for site in sites:
        first_paint(site, site if len(sites) > 1 else "")
    print("(%.0f s)" % (time.monotonic() - started))


if __name__ == "__main__":
    main()
