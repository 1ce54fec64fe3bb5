"""The page in Debian's Chromium with real input: start state and layout, the
keyboard order, both directions on the sample, the trim, the step box's rules,
Enter and Space on a button, each field's undo history (keys, context menu,
input method, budget) and the history's walks that every window plays, input
that comes right after a click on a long text, the page on a phone (touch)
and on five screens, the strip at every width and browser font,
in dark mode and forced colours, its status, the copy button, the step in the
address, a 10 MB click, a text too large for the module's memory, the error
box, what a screen reader is told, and the start without the network through
the service worker; and Chromium's profile folder gone after each browser.
Leaves its screenshots in OUT_DIR.

Usage: page_test.py SITE_DIR OUT_DIR [CHECK...]
"""
import base64
import json
import os
import pathlib
import re
import shutil
import sys
import tempfile
import time
import traceback

from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.keys import Keys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(__file__))
import browser  # noqa: E402
import png  # noqa: E402

SAMPLE = "Здесь есть КАК ЗАГЛАВНЫЕ так и строчные\nбуквы, а так же English letters! Вот как!\n"


def shifted(text, encode, step):
    """The test's own oracle: trim the code units 0..32, move А..Я and а..я within their alphabet."""
    kept = text.strip("".join(map(chr, range(33))))
    out = []
    for c in kept:
        for first in (0x410, 0x430):
            if first <= ord(c) < first + 32:
                c = chr(first + (ord(c) - first + (step if encode else -step)) % 32)
                break
        out.append(c)
    return "".join(out)


class Page:
    def __init__(self, driver, url):
        self.d = driver
        self.url = url
        browser.load(driver, url)

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def el(self, id_):
        return self.d.find_element("id", id_)

    def active(self):
        return self.js("return document.activeElement.id")

    def text(self):
        return self.js("return mmText.value")

    def set_text(self, text):
        self.js("mmText.value = arguments[0]", text)

    def step_text(self):
        return self.js("return seN.value")

    def refusals(self):
        return int(self.js("return seN.dataset.refusals || '0'"))

    def keys(self, *keys):
        ActionChains(self.d).send_keys(*keys).perform()

    def chord(self, *modifiers_and_key):
        *modifiers, key = modifiers_and_key
        chain = ActionChains(self.d)
        for m in modifiers:
            chain.key_down(m)
        chain.send_keys(key)
        for m in reversed(modifiers):
            chain.key_up(m)
        chain.perform()

    def click(self, id_):
        ActionChains(self.d).move_to_element(self.el(id_)).click().perform()

    def type_step(self, text):
        """The step box emptied with its own keys, then TEXT typed into it."""
        self.click("seN")
        self.chord(Keys.CONTROL, "a")
        self.keys(Keys.BACKSPACE)
        if text:
            self.keys(text)

    def clicked(self, id_):
        """A real click on a button, waited for until ShiftText has returned."""
        self.js("window.clickDone = false; const b = document.getElementById(arguments[0]);"
                "b.addEventListener('click', (e) => setTimeout(() => { window.clickDone = true; }, 0), {once: true});", id_)
        self.click(id_)
        browser.wait_until(self.d, "return window.clickDone && document.getElementById('Busy').hidden",
                           "the click on %s to end" % id_, timeout=300)

    def dialog_open(self):
        return self.js("return ErrorBox.open")

    def screenshot(self, out, name):
        path = os.path.join(out, name)
        self.d.save_screenshot(path)
        return path


def expect(actual, wanted, what):
    if actual != wanted:
        raise AssertionError("%s: %r, wanted %r" % (what, actual, wanted))


# ---- The checks, each on a page of its own.

def check_start(p, out):
    expect(p.js("return document.title"), "Буквосдвиг", "title")
    expect(p.js("return document.documentElement.lang"), "ru", "lang")
    expect(p.active(), "seN", "focus at start")
    expect(p.js("return [seN.selectionStart, seN.selectionEnd]"), [0, 1], "the step box's text selected")
    expect(p.step_text(), "1", "step box")
    expect(p.text(), SAMPLE, "the sample text")
    for id_, caption in (("Label1", "Сдвигать на"), ("Label2", "символов"), ("btEncode", "Кодировать"),
                         ("btDecode", "Раскодировать")):
        expect(p.el(id_).text, caption, id_)
    expect(p.js("return [btEncode.Tag, btDecode.Tag]"), [1, 0], "the buttons' Tag")
    expect(p.js("return [typeof btEncodeClick, typeof ShiftText]"), ["function", "function"], "the script's names")
    expect([p.js("return seN.getAttribute(arguments[0])", a) for a in ("role", "aria-valuemin", "aria-valuemax",
                                                                      "aria-valuenow")],
           ["spinbutton", "1", "31", "1"], "the step box's role and values")
    p.screenshot(out, "web_start.png")
    # Typing a digit replaces the selected 1.
    p.keys("7")
    expect(p.step_text(), "7", "a digit typed at start")


def layout(p):
    return p.js("""const r = (e) => { const b = e.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; };
        return {panel: r(Panel1), memo: r(mmText), buttons: [r(btEncode), r(btDecode)],
                width: document.documentElement.clientWidth, height: document.documentElement.clientHeight};""")


def check_layout(p, out):
    for size in ((438, 183), (500, 183), (800, 500), (500, 400)):
        browser.set_page_size(p.d, *size)
        browser.wait_until(p.d, "return innerWidth === %d && innerHeight === %d" % size, "the page's new size %r" % (size,),
                           timeout=30)
        box = layout(p)
        expect(box["panel"], [0, 0, box["width"], 41], "the strip at %r" % (size,))
        expect(box["memo"], [0, 41, box["width"], box["height"] - 41], "the text area at %r" % (size,))
        expect([b[0] >= 232 and b[1] == 8 and b[3] == 25 for b in box["buttons"]], [True, True],
               "the buttons at their places at %r: %r" % (size, box["buttons"]))
    p.screenshot(out, "web_resized.png")
    # A browser font of 24 px rather than 16 makes the whole strip half as large again.
    browser.set_page_size(p.d, 800, 400)
    p.d.execute_cdp_cmd("Page.setFontSizes", {"fontSizes": {"standard": 24}})
    browser.wait_until(p.d, "return Panel1.getBoundingClientRect().height !== 41", "the larger font", timeout=10)
    box = layout(p)
    expect((box["panel"][3], [b[0] >= 348 and b[1] == 12 and b[3] == 37.5 for b in box["buttons"]],
            p.js("return parseFloat(getComputedStyle(mmText).fontSize)")),
           (61.5, [True, True], 19.5), "the strip, its buttons and the text with a 24 px font: %r" % box)
    p.screenshot(out, "web_font_24.png")


def check_keyboard_order(p, out):
    order = []
    for _ in range(5):
        p.keys(Keys.TAB)
        order.append(p.active())
    # The copy button in the text area's corner is no stop of the round.
    expect(order, ["btEncode", "btDecode", "mmText", "seN", "btEncode"], "Tab order from the step box")
    p.chord(Keys.SHIFT, Keys.TAB)
    p.chord(Keys.SHIFT, Keys.TAB)
    expect(p.active(), "mmText", "Shift+Tab round from the step box")
    p.keys(Keys.TAB)
    expect((p.active(), p.js("return [seN.selectionStart, seN.selectionEnd]")), ("seN", [0, 1]),
           "the step box's text selected when Tab comes round to it")
    p.keys(Keys.TAB)
    p.chord(Keys.SHIFT, Keys.TAB)
    expect(p.active(), "seN", "Shift+Tab from a button")
    p.chord(Keys.SHIFT, Keys.TAB)
    expect(p.active(), "mmText", "Shift+Tab from the step box")
    p.keys(Keys.TAB)
    # A press on the strip or a label leaves the focus where it is.
    for id_ in ("Label1", "Label2"):
        ActionChains(p.d).move_to_element(p.el(id_)).click().perform()
        expect(p.active(), "seN", "focus after a press on %s" % id_)
    # and between the label and the buttons
    gap = p.js("return (Label2.getBoundingClientRect().right + btEncode.getBoundingClientRect().left) / 2")
    ActionChains(p.d).move_to_element_with_offset(p.el("Panel1"), gap - p.el("Panel1").size["width"] / 2, 0) \
        .click().perform()
    expect(p.active(), "seN", "focus after a press on the strip")


def check_both_directions(p, out):
    p.clicked("btEncode")
    expect(p.text(), shifted(SAMPLE, True, 1), "«Кодировать» by 1 on the sample")
    expect(p.active(), "btEncode", "focus after the click")
    p.clicked("btDecode")
    expect(p.text(), SAMPLE.rstrip("\n"), "«Раскодировать» by 1 after it")
    p.type_step("31")
    p.clicked("btEncode")
    expect(p.text(), shifted(SAMPLE, False, 1), "forward by 31 is back by 1")
    p.screenshot(out, "web_encoded.png")


def check_trim(p, out):
    rows = [("blanks around", " \t\n  abc Я\n\n \n", "abc А"), ("only blanks", "  \n \t\n", ""),
            ("control characters", "\x01\x1f text\x02", "text")]
    for name, text, wanted in rows:
        p.set_text(text)
        p.clicked("btEncode")
        expect(p.text(), wanted, "trim, %s" % name)
    # An empty area is left untouched: the caret where it was.
    p.set_text("")
    p.clicked("btDecode")
    expect(p.text(), "", "an empty area")


def check_step_box_typed(p, out):
    before = p.refusals()
    p.keys("a")
    expect((p.step_text(), p.refusals()), ("1", before + 1), "a letter typed")
    p.keys(Keys.ENTER)
    expect((p.step_text(), p.refusals()), ("1", before + 2), "Enter in the step box")
    separator = p.js("return DecimalSeparator")
    other = "," if separator == "." else "."
    p.keys(Keys.END, "+-" + separator + other + "2")
    expect(p.step_text(), "1+-" + separator + "2", "digits, signs and the decimal separator")
    expect(p.refusals(), before + 3, "refusals, %r among them" % other)
    expect(p.js("return seN.getAttribute('aria-valuenow')"), "1", "a text that is no number reads as 1")


def check_step_box_paste(p, out):
    # "$1F" copied from the text area with the browser's own keys and pasted into the box.
    p.set_text("$1F")
    p.click("mmText")
    p.chord(Keys.CONTROL, "a")
    p.chord(Keys.CONTROL, "c")
    before = p.refusals()
    p.click("seN")
    p.chord(Keys.CONTROL, "a")
    p.chord(Keys.CONTROL, "v")
    expect((p.step_text(), p.refusals()), ("$1F", before), "«$1F» pasted, not filtered")
    expect(p.js("return seN.getAttribute('aria-valuenow')"), "31", "«$1F» reads as 31")
    p.set_text(SAMPLE)
    p.clicked("btEncode")
    expect(p.step_text(), "$1F", "the box keeps the pasted text")
    expect(p.text(), shifted(SAMPLE, True, 31), "a click by the pasted 31")


def check_step_box_leaving(p, out):
    for typed, wanted in (("0", "1"), ("40", "31"), ("-5", "1"), ("17", "17"), ("", ""), ("abc", "")):
        p.type_step(typed)
        p.keys(Keys.TAB)
        expect(p.active(), "btEncode", "Tab out of the box")
        expect(p.step_text(), wanted, "leaving the box with %r" % typed)
    # Left empty it reads as 1, and a click shifts by 1.
    p.keys(Keys.ENTER)
    expect(p.text(), shifted(SAMPLE, True, 1), "a click with the box empty")


def check_step_box_arrows(p, out):
    rows = [("5", Keys.ARROW_UP, "6"), ("5", Keys.ARROW_DOWN, "4"), ("31", Keys.ARROW_UP, "31"),
            ("1", Keys.ARROW_DOWN, "1"), ("", Keys.ARROW_UP, "2"), ("40", Keys.ARROW_DOWN, "31"),
            ("$10", Keys.ARROW_UP, "17")]
    for typed, key, wanted in rows:
        p.type_step(typed.lstrip("$"))
        if typed.startswith("$"):  # "$" cannot be typed: it comes as a paste would
            p.js("seN.value = arguments[0]; seN.setSelectionRange(1, 1)", typed)
        p.keys(key)
        expect(p.step_text(), wanted, "%r then %s" % (typed, "Up" if key == Keys.ARROW_UP else "Down"))
        expect(p.js("return [seN.selectionStart, seN.selectionEnd]"), [0, len(wanted)], "selected after an arrow")


def check_step_box_wheel(p, out):
    p.type_step("5")
    origin = ScrollOrigin.from_element(p.el("seN"))
    ActionChains(p.d).scroll_from_origin(origin, 0, -100).perform()
    browser.wait_until(p.d, "return seN.value === '6'", "a notch up to step the box to 6", timeout=30)
    ActionChains(p.d).scroll_from_origin(origin, 0, 100).perform()
    ActionChains(p.d).scroll_from_origin(origin, 0, 100).perform()
    browser.wait_until(p.d, "return seN.value === '4'", "two notches down to step the box to 4", timeout=30)
    # A box without the focus lets the wheel go on.
    p.click("btEncode")
    ActionChains(p.d).scroll_from_origin(origin, 0, -100).perform()
    time.sleep(0.5)
    expect(p.step_text(), "4", "the wheel over a box without the focus")


def check_spin_buttons(p, out):
    p.type_step("5")
    p.click("mmText")
    # A press on a spin button moves the focus into the box and steps once.
    up = p.d.find_element("css selector", ".spin-up")
    down = p.d.find_element("css selector", ".spin-down")
    ActionChains(p.d).move_to_element(up).click().perform()
    expect((p.active(), p.step_text()), ("seN", "6"), "a click on the up button from the text area")
    ActionChains(p.d).move_to_element(down).click().perform()
    expect(p.step_text(), "5", "a click on the down button")
    # Held: the steps' times after the press, which timers can only make late.
    p.type_step("1")
    p.js("""window.stepTimes = []; const t0 = {at: 0};
        document.addEventListener('pointerdown', () => { t0.at = performance.now(); }, {once: true, capture: true});
        new MutationObserver((records) => { for (const r of records) stepTimes.push(performance.now() - t0.at); })
            .observe(seN, {attributes: true, attributeFilter: ['aria-valuenow']});""")
    ActionChains(p.d).move_to_element(up).click_and_hold().pause(1.2).release().perform()
    times = p.js("return window.stepTimes")
    steps = int(p.step_text()) - 1
    # Each repeat is timed from the one before, so the k-th comes no earlier
    # than 400 + 100 (k - 1) ms after the press, however late any one is.
    if not (len(times) == steps and steps >= 3 and times[0] < 200 and
            all(t >= 400 + 100 * k - 2 for k, t in enumerate(times[1:]))):
        raise AssertionError("a spin button held 1.2 s from 1: %d steps at %r ms; wanted one at once, "
                             "the next after 400 ms and then every 100 ms" % (steps, [round(t) for t in times]))
    # Held at the top, it stays at 31.
    p.type_step("30")
    ActionChains(p.d).move_to_element(up).click_and_hold().pause(0.8).release().perform()
    expect(p.step_text(), "31", "held up at 30")


def check_button_keys(p, out):
    p.keys(Keys.TAB)
    expect(p.active(), "btEncode", "Tab to «Кодировать»")
    p.keys(Keys.ENTER)
    browser.wait_until(p.d, "return mmText.value === arguments[0]".replace("arguments[0]", json.dumps(
        shifted(SAMPLE, True, 1))), "Enter on «Кодировать» to shift the sample", timeout=30)
    p.keys(Keys.TAB)
    p.keys(Keys.SPACE)
    browser.wait_until(p.d, "return mmText.value === %s" % json.dumps(SAMPLE.rstrip("\n")),
                       "Space on «Раскодировать» to shift it back", timeout=30)


# ---- Each field's undo history, undone and redone with real keys, the
# context menu's commands and an input method.

UNDO = (Keys.CONTROL, "z")
REDO_KEYS = {"Ctrl+Shift+Z": (Keys.CONTROL, Keys.SHIFT, "z"), "Ctrl+Y": (Keys.CONTROL, "y")}


def menu_command(p, command):
    """The context menu opened on the text area, and its entry COMMAND ("Undo"
    or "Redo") chosen: the editing command the menu runs, sent with a key
    that is no shortcut. Returns whether the menu had the entry enabled."""
    ActionChains(p.d).context_click(p.el("mmText")).perform()
    enabled = p.js("return document.queryCommandEnabled(arguments[0])", command.lower())
    key = {"type": "rawKeyDown", "key": "F13", "code": "F13", "windowsVirtualKeyCode": 124, "commands": [command]}
    p.d.execute_cdp_cmd("Input.dispatchKeyEvent", key)
    p.d.execute_cdp_cmd("Input.dispatchKeyEvent", {**key, "type": "keyUp", "commands": []})
    return enabled


def paste(p, text):
    """TEXT copied with the browser's own keys from a field outside the page's
    histories, then pasted with Ctrl+V where the focus was."""
    back = p.active()
    p.js("const c = document.createElement('textarea'); c.id = 'clip'; c.value = arguments[0];"
         "document.body.append(c); c.focus(); c.select();", text)
    p.chord(Keys.CONTROL, "c")
    p.js("document.getElementById('clip').remove(); document.getElementById(arguments[0]).focus()", back)
    p.chord(Keys.CONTROL, "v")


def to_area(p, key):
    p.click("mmText")
    p.chord(Keys.CONTROL, key)


def walk(p):
    """Clicks, typing, pastes and a step change; every text the area shows, in order."""
    texts = []
    p.set_text("  Я ёж\n\n")
    texts.append(p.text())
    p.clicked("btEncode")
    texts.append(p.text())
    to_area(p, Keys.END)
    p.keys("xy ")
    texts.append(p.text())
    p.clicked("btEncode")
    texts.append(p.text())
    to_area(p, Keys.HOME)
    paste(p, "Щука,\n")
    texts.append(p.text())
    p.type_step("3")
    p.clicked("btDecode")
    texts.append(p.text())
    to_area(p, Keys.END)
    p.keys(Keys.BACKSPACE)
    texts.append(p.text())
    to_area(p, Keys.HOME)
    p.chord(Keys.CONTROL, "a")
    paste(p, "\t новый\u00A0текст \n")
    texts.append(p.text())
    p.clicked("btEncode")
    texts.append(p.text())
    first = shifted("  Я ёж\n\n", True, 1)
    second = shifted(first + "xy ", True, 1)
    third = shifted("Щука,\n" + second, False, 3)
    expect(texts, ["  Я ёж\n\n", first, first + "xy ", second, "Щука,\n" + second, third, third[:-1],
                   "\t новый\u00A0текст \n", shifted("\t новый\u00A0текст \n", True, 3)], "the walk's texts")
    return texts


def check_undo(p, out):
    """The whole walk undone back to its first text and redone to its last,
    exact at every step, from the area, from either button and from the
    context menu, the focus where it was and the step box untouched."""
    rows = [("mmText", "Ctrl+Shift+Z"), ("mmText", "Ctrl+Y"), ("btEncode", "Ctrl+Shift+Z"), ("btDecode", "Ctrl+Y"),
            ("menu", None)]
    for way, redo in rows:
        p = Page(p.d, p.url)
        texts = walk(p)
        row = "%s, %s" % (way, redo or "Undo and Redo")

        def step(back):
            before = p.text()
            if way == "menu":
                enabled = menu_command(p, "Undo" if back else "Redo")
                focus = "mmText"
            else:
                p.js("document.getElementById(arguments[0]).focus()", way)
                p.chord(*(UNDO if back else REDO_KEYS[redo]))
                enabled, focus = None, way
            expect((p.active(), p.step_text()), (focus, "3"), "%s: the focus and the step box" % row)
            return p.text() != before, enabled

        for at in range(len(texts) - 1, 0, -1):
            changed, enabled = step(True)
            expect((changed, p.text()), (True, texts[at - 1]), "%s: undo to text %d" % (row, at - 1))
            if enabled is not None:
                expect(enabled, True, "%s: the menu's Undo before text %d" % (row, at - 1))
        expect(step(True)[0], False, "%s: the history ends at the first text" % row)
        for at in range(1, len(texts)):
            changed, enabled = step(False)
            expect((changed, p.text()), (True, texts[at]), "%s: redo to text %d" % (row, at))
            if enabled is not None:
                expect(enabled, True, "%s: the menu's Redo before text %d" % (row, at))
        changed, enabled = step(False)
        expect((changed, enabled), (False, False if way == "menu" else None), "%s: nothing to redo at the end" % row)
    p.screenshot(out, "web_undo.png")


# ---- The history's walks (tests/history_walks.txt), which every window
# plays: each a check of its own, the area's whole text compared after every
# action.

WALKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "history_walks.txt")
WALK_KEYS = {"Left": (Keys.LEFT,), "Right": (Keys.RIGHT,), "End": (Keys.END,), "Ctrl+End": (Keys.CONTROL, Keys.END),
             "Ctrl+A": (Keys.CONTROL, "a"), "Ctrl+C": (Keys.CONTROL, "c"), "BackSpace": (Keys.BACKSPACE,),
             "Delete": (Keys.DELETE,)}


def read_walks():
    """The walks by name, each a list of (action, argument, text)."""
    walks = {}
    actions = None
    unescape = lambda s: re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n" else m.group(1), s)  # noqa: E731
    with open(WALKS, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if fields[0] == "walk":
                actions = walks.setdefault(fields[1], [])
            else:
                action, argument, text = fields
                actions.append((action, unescape(argument), unescape(text)))
    return walks


def play_walk(p, name, actions):
    p.set_text("")
    p.click("mmText")
    for n, (action, argument, wanted) in enumerate(actions, 1):
        if action == "type":
            p.keys(*[Keys.ENTER if c == "\n" else c for c in argument])
        elif action == "paste":
            paste(p, argument)
        elif action == "pause":
            time.sleep(0.8)  # longer than the pause that ends a step of typing
        elif action == "key":
            p.chord(*WALK_KEYS[argument])
        elif action == "step":
            p.click("seN")
            p.chord(Keys.CONTROL, "a")
            p.keys(argument)
        elif action in ("encode", "decode"):
            p.clicked("btEncode" if action == "encode" else "btDecode")
        elif action == "area":
            to_area(p, Keys.END)
        elif action in ("undo", "redo"):
            p.chord(*(UNDO if action == "undo" else REDO_KEYS["Ctrl+Shift+Z"]))
        else:
            raise AssertionError("no such action in the walks: %r" % action)
        expect(p.text(), wanted, "walk %s, action %d (%s %r)" % (name, n, action, argument))


def walk_checks():
    """One check a walk, named walk_NAME."""
    def check(name, actions):
        def play(p, out):
            play_walk(p, name, actions)
        play.__name__ = "check_walk_" + name
        return play
    return [check(name, actions) for name, actions in read_walks().items()]


def check_undo_words(p, out):
    """Typing grouped into words, BackSpace and Delete runs into one step
    each, a pause or a caret move ending a step; every text an undo gives."""
    def pause():
        time.sleep(0.8)  # longer than the pause that ends a step of typing
    rows = [("a word and its blanks, the next word", ["ab  cd"], ["ab  ", ""]),
            ("a pause in a word", ["ab", pause, "cd"], ["ab", ""]),
            ("a caret move", ["ab", Keys.LEFT, "c"], ["ab", ""]),
            ("Enter ends a word", ["ab", Keys.ENTER, "cd"], ["ab\n", ""]),
            ("a BackSpace run", ["abcd ef", pause, Keys.BACKSPACE * 4], ["abcd ef", "abcd ", ""]),
            ("a Delete run", ["abcd", Keys.HOME, pause, Keys.DELETE * 3], ["abcd", ""]),
            ("Ctrl+BackSpace", ["ab cd", pause, (Keys.CONTROL, Keys.BACKSPACE)], ["ab cd", "ab ", ""])]
    for name, actions, undone in rows:
        p.set_text("")
        p.click("mmText")
        for action in actions:
            if callable(action):
                action()
            elif isinstance(action, tuple):
                p.chord(*action)
            else:
                p.keys(action)
        got = []
        for _ in undone:
            p.chord(*UNDO)
            got.append(p.text())
        expect(got, undone, "Ctrl+Z after %s" % name)
        p.chord(*UNDO)
        expect(p.text(), "", "%s: nothing more to undo" % name)


def check_undo_keys(p, out):
    """A key's undo and redo over and over, with typing, the step box, the
    buttons, the menu and a click between them: the text and the caret exact
    after each, and the area's text never written whole for a key's undo or
    redo (a click's undo writes it)."""
    p.js("""window.areaWrites = 0;
        const own = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value');
        Object.defineProperty(mmText, 'value', {configurable: true, get() { return own.get.call(this); },
                                                set(text) { areaWrites += 1; own.set.call(this, text); }});""")
    rows = [("one key", ["x", "undo", "redo", "undo", "redo Ctrl+Y", "undo", "redo"]),
            ("typing between", ["x", "undo", "y", "undo", "redo", "undo"]),
            ("the step box between", ["x", "undo", "step", "redo", "undo", "redo"]),
            ("BackSpace", ["BackSpace", "undo", "redo", "undo", "redo"]),
            ("from the buttons", ["x", "undo btEncode", "redo btDecode", "undo btEncode", "redo mmText"]),
            ("the menu", ["x", "undo menu", "redo menu", "undo", "redo", "undo menu"]),
            ("a click between", ["x", "undo", "redo", "click", "undo", "undo", "redo"])]
    for name, actions in rows:
        p.js("mmText.value = arguments[0]; mmText.focus(); mmText.setSelectionRange(12, 12); seN.value = '1'",
             SAMPLE)
        text, caret, step_box = SAMPLE, 12, "1"
        done, undone = [], []  # each step: the text and caret before it, after it, and whether it is a click
        for action in actions:
            what, _, way = action.partition(" ")
            p.js("areaWrites = 0")
            writes = None
            if what in ("undo", "redo"):
                if way == "menu":
                    menu_command(p, what.capitalize())
                else:  # WAY: where the focus is (the text area if not named), or the redo key
                    focus = way if way in ("btEncode", "btDecode") else "mmText"
                    p.js("document.getElementById(arguments[0]).focus()", focus)
                    p.chord(*(UNDO if what == "undo" else REDO_KEYS.get(way, REDO_KEYS["Ctrl+Shift+Z"])))
                step = (done if what == "undo" else undone).pop()
                (undone if what == "undo" else done).append(step)
                text, caret = step[0] if what == "undo" else step[1]
                writes = 1 if step[2] else 0
            elif what == "step":
                p.type_step("5")
                p.js("mmText.focus()")
                step_box = "5"
            elif what == "click":
                p.clicked("btEncode")
                done.append(((text, 0), (shifted(text, True, 1), 0), True))  # a click shows the top either way
                undone.clear()
                text, caret = done[-1][1]
            else:
                p.js("mmText.focus()")
                p.keys(Keys.BACKSPACE if what == "BackSpace" else what)
                after = (text[:caret - 1] + text[caret:], caret - 1) if what == "BackSpace" else \
                    (text[:caret] + what + text[caret:], caret + 1)
                done.append(((text, caret), after, False))
                undone.clear()
                text, caret = after
            got = p.js("return [mmText.value, mmText.selectionStart, mmText.selectionEnd, seN.value, areaWrites]")
            expect(got[:4], [text, caret, caret, step_box],
                   "%s: the text, the caret and the step box after %s" % (name, action))
            if writes is not None:
                expect(got[4], writes, "%s: the area's text written whole by %s" % (name, action))
    p.screenshot(out, "web_undo_keys.png")


def check_undo_fields(p, out):
    """The step box and the text area each undo only their own edits, the focus staying put."""
    p.type_step("17")
    to_area(p, Keys.END)
    p.keys("x")
    for n in (1, 2):
        p.chord(*UNDO)
        expect((p.text(), p.step_text(), p.active()), (SAMPLE, "17", "mmText"), "Ctrl+Z %d in the text area" % n)
    p.click("seN")
    # The box's own edits (its text erased, «17» typed) back to its first text, and no further.
    for wanted in ("", "1", "1"):
        p.chord(*UNDO)
        expect((p.step_text(), p.text(), p.active()), (wanted, SAMPLE, "seN"), "Ctrl+Z in the step box")
    for wanted in ("", "17", "17"):
        p.chord(*REDO_KEYS["Ctrl+Y"])
        expect((p.step_text(), p.text(), p.active()), (wanted, SAMPLE, "seN"), "Ctrl+Y in the step box")
    # A paste after a click's undo is what redo gives back, not the click.
    p.set_text("")
    p.click("mmText")
    paste(p, "абв")
    p.clicked("btEncode")
    expect(p.text(), shifted("абв", True, 17), "a click on «абв»")
    p.click("mmText")
    p.chord(*UNDO)
    expect(p.text(), "абв", "the click undone")
    paste(p, "где")
    pasted = p.text()
    p.chord(*UNDO)
    expect(p.text(), "абв", "the paste undone")
    p.chord(*REDO_KEYS["Ctrl+Shift+Z"])
    expect(p.text(), pasted, "the paste redone")
    p.chord(*REDO_KEYS["Ctrl+Shift+Z"])
    expect(p.text(), pasted, "nothing more to redo")


def compose(p, *updates):
    """An input method's composition, each text of UPDATES shown in turn, the last one committed."""
    for text in updates[:-1]:
        p.d.execute_cdp_cmd("Input.imeSetComposition", {"text": text, "selectionStart": len(text),
                                                        "selectionEnd": len(text)})
    p.d.execute_cdp_cmd("Input.insertText", {"text": updates[-1]})


def check_undo_input_method(p, out):
    """What an input method commits is one step however many texts it showed,
    undone before the click before it; the step box's edit in between stays."""
    p.set_text("Я")
    p.clicked("btEncode")
    to_area(p, Keys.END)
    compose(p, "н", "ни", "日本", "日本語")
    compose(p, "х", "хо")
    expect(p.text(), "А日本語хо", "two compositions committed")
    p.type_step("5")
    to_area(p, Keys.END)
    for wanted in ("А日本語", "А", "Я"):
        p.chord(*UNDO)
        expect((p.text(), p.step_text()), (wanted, "5"), "Ctrl+Z after the compositions")
    for wanted in ("А", "А日本語", "А日本語хо"):
        p.chord(*REDO_KEYS["Ctrl+Shift+Z"])
        expect(p.text(), wanted, "Ctrl+Shift+Z")


def check_undo_drag(p, out):
    """A word dragged with the pointer to the end of its line is one step:
    Ctrl+Z puts it back, Ctrl+Shift+Z moves it again, and the step box's
    edit before it stays."""
    p.set_text("abc def ghi")
    p.type_step("4")
    p.click("mmText")
    p.chord(Keys.CONTROL, Keys.HOME)
    p.keys(Keys.RIGHT * 4)
    ActionChains(p.d).key_down(Keys.SHIFT).send_keys(Keys.RIGHT * 3).key_up(Keys.SHIFT).perform()
    expect(p.js("return [mmText.selectionStart, mmText.selectionEnd]"), [4, 7], "«def» selected")
    # Where the selected word and the line's end are, from the area's font.
    at = p.js("""const style = getComputedStyle(mmText), box = mmText.getBoundingClientRect();
        const measure = document.createElement('canvas').getContext('2d');
        measure.font = style.font;
        const left = box.left + mmText.clientLeft + parseFloat(style.paddingLeft);
        const top = box.top + mmText.clientTop + parseFloat(style.paddingTop);
        const middle = top + (parseFloat(style.lineHeight) || 16) / 2;
        return [left + measure.measureText('abc d').width, left + measure.measureText('abc def ghi').width + 8, middle,
                box.left + box.width / 2, box.top + box.height / 2];""")
    word, end, line, centre_x, centre_y = at
    area = p.el("mmText")
    ActionChains(p.d).move_to_element_with_offset(area, int(word - centre_x), int(line - centre_y)).click_and_hold() \
        .move_by_offset(4, 0).move_by_offset(int(end - word) - 4, 0).release().perform()
    dragged = p.text()
    expect((dragged.replace(" ", ""), dragged.endswith("def")), ("abcghidef", True), "the word dragged to the end")
    for keys, wanted, what in ((UNDO, "abc def ghi", "Ctrl+Z after the drag"),
                               (REDO_KEYS["Ctrl+Shift+Z"], dragged, "Ctrl+Shift+Z"),
                               (UNDO, "abc def ghi", "Ctrl+Z again"), (UNDO, "abc def ghi", "nothing more to undo")):
        p.chord(*keys)
        expect((p.text(), p.step_text()), (wanted, "4"), what)


def check_undo_menu(p, out):
    """The context menu's Undo and Redo enabled by the page's history: after
    a click, after its undo and at either end."""
    expect(menu_command(p, "Undo"), False, "the menu's Undo on the start text")
    p.clicked("btEncode")
    expect(menu_command(p, "Redo"), False, "the menu's Redo after a click")
    expect(menu_command(p, "Undo"), True, "the menu's Undo after a click")
    expect((p.text(), p.active()), (SAMPLE, "mmText"), "the click undone from the menu")
    expect(menu_command(p, "Undo"), False, "the menu's Undo with nothing before")
    expect(menu_command(p, "Redo"), True, "the menu's Redo after the undo")
    expect(p.text(), shifted(SAMPLE, True, 1), "the click redone from the menu")
    p.screenshot(out, "web_undo_menu.png")


def check_undo_budget(p, out):
    """Clicks on a text of 2 M characters, each a step of 8 MiB: Ctrl+Z goes
    back as many clicks as the budget holds, each exact, and stops there."""
    units = 1 << 21
    budget = p.js("return rules.HistoryBudgetBytes()")
    kept = (budget - 1) // (4 * units)
    clicks = kept + 3
    p.set_text(("Съешь же ещё этих мягких булок. " * (units // 32 + 1))[:units - 1] + "Я")
    for _ in range(clicks):
        p.clicked("btEncode")
    expect(p.js("return rules.HistoryBytes(HistoryOf(mmText).history) <= arguments[0]", budget), True,
           "the history within its budget")
    p.js("window.kept = mmText.value")
    undone = 0
    for _ in range(clicks):
        p.js("window.before = mmText.value; btEncode.focus()")
        p.chord(*UNDO)
        if not p.js("return mmText.value !== window.before"):
            break
        undone += 1
    expect(undone, kept, "clicks undone of %d, with %d MiB for the history" % (clicks, budget >> 20))
    # The text those undos gave, against the same clicks shifted back.
    same = p.js("""let text = window.kept;
        for (let i = 0; i < arguments[0]; ++i) text = Shifted(text, false, 1);
        rules.DropClick();
        return text === mmText.value""", undone)
    expect(same, True, "the text after %d undos is the text %d clicks back" % (undone, undone))


def check_10_mb(p, out):
    line = "Съешь же ещё этих мягких французских булок, да выпей чаю. Ёж!\n"
    count = 10 * 2 ** 20 // len(line)
    p.js("mmText.value = arguments[0].repeat(arguments[1])", line, count)
    # The cursor over each control while the click works: what the pointer finds at its centre.
    p.js("""window.busyCursors = null;
        new MutationObserver((records, observer) => {
          observer.disconnect();
          busyCursors = ['mmText', 'btEncode', 'btDecode', 'seN', 'Label1'].map((id) => {
            const at = document.getElementById(id).getBoundingClientRect();
            return getComputedStyle(document.elementFromPoint(at.x + at.width / 2, at.y + at.height / 2)).cursor;
          });
        }).observe(document.getElementById('Busy'), {attributes: true, attributeFilter: ['hidden']});""")
    started = time.monotonic()
    p.clicked("btEncode")
    seconds = time.monotonic() - started
    expect(p.js("return busyCursors"), ["progress"] * 5, "the cursor over the controls during a 10 MB click")
    ok = p.js("return mmText.value === (arguments[0].repeat(arguments[1] - 1) + arguments[2])",
              shifted(line, True, 1) + "\n", count, shifted(line, True, 1))
    expect(ok, True, "10 MB shifted by 1")
    p.chord(Keys.CONTROL, "z")
    expect(p.js("return mmText.value.length"), len(line) * count, "Ctrl+Z after a 10 MB click")
    print("  a 10 MB click took %.1f s here" % seconds)


def check_input_during_click(p, out):
    """Keys, a copy and a press that come right after a click on a 2 MB text,
    before it has shifted it, wait for it and then act on its result, in
    order. The frame that shows the busy cursor is held back until the keys
    are in, as on a slow machine, where it comes after them."""
    line = "Съешь же ещё этих мягких французских булок, да выпей чаю. Ёж!\n"
    count = 2 * 2 ** 20 // len(line)
    hold = "window.Painted = () => new Promise((resolve) => { window.releaseFrame = resolve; });"
    release = "window.releaseFrame()"
    wait = "return document.getElementById('Busy').hidden && !mmText.hasAttribute('aria-busy')"
    p.js("mmText.value = arguments[0].repeat(arguments[1])", line, count)
    p.js(hold)
    p.keys(Keys.TAB)
    expect(p.active(), "btEncode", "Tab to «Кодировать»")
    # Space clicks, two Tabs reach the text area, and the letters go at its end.
    ActionChains(p.d).send_keys(Keys.SPACE, Keys.TAB, Keys.TAB).key_down(Keys.CONTROL).send_keys(Keys.END) \
        .key_up(Keys.CONTROL).send_keys("Жж").perform()
    p.js(release)
    browser.wait_until(p.d, wait, "the click to end", timeout=300)
    after = shifted(line * count, True, 1)
    expect(p.js("return mmText.value === arguments[0]", after + "Жж"), True,
           "the letters typed right after the click come after the shifted text")
    expect(p.active(), "mmText", "the focus after the keys")
    # A click with the mouse, then at once the whole text copied and pasted
    # at its end: what was copied is the click's result.
    p.set_text(line * count)
    p.js(hold)
    ActionChains(p.d).move_to_element(p.el("btDecode")).click().send_keys(Keys.TAB).key_down(Keys.CONTROL) \
        .send_keys("a").send_keys("c").send_keys(Keys.END).send_keys("v").key_up(Keys.CONTROL).perform()
    p.js(release)
    browser.wait_until(p.d, wait, "the click to end", timeout=300)
    back = shifted(line * count, False, 1)
    expect(p.js("return mmText.value === arguments[0] + arguments[0]", back), True,
           "a copy taken right after the click, pasted at the end: the click's result twice")
    # A press on the busy layer: the click ends, the press is refused with the beep and the focus stays.
    p.set_text(line * count)
    p.js(hold)
    p.click("btEncode")
    ActionChains(p.d).move_to_element(p.el("mmText")).click().perform()
    p.js(release)
    browser.wait_until(p.d, wait, "the click to end", timeout=300)
    expect((p.js("return mmText.value === arguments[0]", after), p.active(),
            p.js("return document.getElementById('Busy').dataset.refusals")),
           (True, "btEncode", "1"), "a press during the click: its text, the focus and the beep")


def check_error_box(p, out):
    p.set_text("  blanks kept  \n")
    p.js("ShiftText(true, 0)")
    expect(p.dialog_open(), True, "the box for step 0")
    expect(p.el("ErrorCaption").text, "Error", "its caption")
    expect(p.el("ErrorMessage").text, "Значение шага должно быть от 1 до 31!", "its message")
    expect(p.active(), "ErrorOk", "focus on OK")
    p.screenshot(out, "web_error.png")
    # The page is out of reach while it is open.
    ActionChains(p.d).move_to_element(p.el("btEncode")).click().perform()
    expect((p.dialog_open(), p.text()), (True, "  blanks kept  \n"), "a press on «Кодировать» behind the box")
    for close, what in ((lambda: p.keys(Keys.ENTER), "Enter"), (lambda: p.keys(Keys.ESCAPE), "Esc"),
                        (lambda: p.click("ErrorOk"), "OK")):
        close()
        browser.wait_until(p.d, "return !ErrorBox.open", "%s to close the box" % what, timeout=30)
        expect(p.text(), "  blanks kept  \n", "the text after the box, closed by %s" % what)
        p.js("ShiftText(false, 32)")
        expect(p.dialog_open(), True, "the box for step 32")
    p.keys(Keys.ESCAPE)


def check_too_large(p, out):
    # The module's memory filled through its own allocator, as a text too
    # large for it would: the click is refused with the message, the text kept.
    p.set_text(SAMPLE)
    p.js("""window.filled = []; for (let size = 1 << 28; size >= 2; size >>= 1)
              for (;;) { const at = rules.TextBuffer(size / 2); if (!at) break; filled.push(at); }""")
    p.clicked("btEncode")
    expect(p.dialog_open(), True, "the box for a text the memory cannot hold")
    expect(p.el("ErrorMessage").text, "Текст слишком велик, чтобы его сдвинуть: на это не хватит памяти. Текст не изменён.",
           "its message")
    p.screenshot(out, "web_too_large.png")
    p.keys(Keys.ENTER)
    expect((p.dialog_open(), p.text()), (False, SAMPLE), "the text after a refused click")
    p.js("for (const at of filled) rules.FreeText(at)")
    p.clicked("btEncode")
    expect(p.text(), shifted(SAMPLE, True, 1), "a click once the memory is free again")


def check_screen_reader(p, out):
    """What the accessibility tree tells for each control, from Chromium's DevTools."""
    nodes = p.d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    told = {}
    for node in nodes:
        role = node.get("role", {}).get("value")
        name = node.get("name", {}).get("value", "")
        if role in ("spinbutton", "button", "textbox", "group", "StaticText", "RootWebArea", "main"):
            props = {q["name"]: q["value"].get("value") for q in node.get("properties", [])}
            desc = node.get("description", {}).get("value", "")
            value = node.get("value", {}).get("value", "")
            told.setdefault(role, []).append((name, desc, str(value)[:20],
                                              {k: props[k] for k in ("valuemin", "valuemax", "focusable")
                                               if k in props}))
    for role, rows in sorted(told.items()):
        for row in rows:
            print("  %-12s %r" % (role, row))
    names = {(role, row[0]) for role, rows in told.items() for row in rows}
    for wanted in (("spinbutton", "Сдвигать на"), ("button", "Кодировать"), ("button", "Раскодировать"),
                   ("textbox", "Текст"), ("group", "Сдвиг"), ("RootWebArea", "Буквосдвиг")):
        if wanted not in names:
            raise AssertionError("the accessibility tree has no %s named %r: %r" % (wanted + (told,)))
    spin = [row for row in told["spinbutton"] if row[0] == "Сдвигать на"][0]
    expect(spin[1], "символов, от 1 до 31", "the step box's description")
    # The error box: an alert dialog named by its caption, described by its message.
    p.js("ShiftText(true, 0)")
    nodes = p.d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    boxes = [(node.get("name", {}).get("value"), node.get("description", {}).get("value"))
             for node in nodes if node.get("role", {}).get("value") == "alertdialog" and not node.get("ignored")]
    print("  alertdialog  %r" % boxes)
    expect(boxes, [("Error", "Значение шага должно быть от 1 до 31!")], "the error box for a screen reader")


# ---- The page as a phone, a tablet and a desktop show it.

# Every control of the page, and the ones a finger presses.
CONTROLS = ["#Label1", "#seN", ".spin-up", ".spin-down", "#Label2", "#btEncode", "#btDecode", "#About", "#mmText",
            "#btCopy"]
TOUCH_TARGETS = [".spin-edit", ".spin-up", ".spin-down", "#btEncode", "#btDecode", "#btCopy"]
ABOUT = "Шифр Цезаря: сдвигает русские буквы текста по алфавиту на заданное число мест, вперёд или назад."


def emulate(p, width, height, mobile):
    """The page as a device of WIDTH x HEIGHT CSS pixels shows it; a mobile one takes touch."""
    p.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                        {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
    p.d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": mobile, "maxTouchPoints": 5})
    browser.wait_until(p.d, "return innerWidth === %d && innerHeight === %d" % (width, height),
                       "the page at %dx%d" % (width, height), timeout=30)


def boxes(p, selectors):
    return p.js("""return arguments[0].map((s) => { const b = document.querySelector(s).getBoundingClientRect();
        return [b.left, b.top, b.right, b.bottom]; })""", selectors)


def out_of_reach(p, scrolled=False, controls=CONTROLS):
    """The CONTROLS not wholly inside the viewport (SCROLLED: once the page is
    scrolled to each) and, where they show, not what a press at their centre
    reaches, or cut off by the strip."""
    return p.js("""const w = document.documentElement.clientWidth, h = document.documentElement.clientHeight;
        return arguments[0].filter((s) => {
          const e = document.querySelector(s);
          if (!e) return true;
          if (arguments[1]) e.scrollIntoView({block: 'nearest'});
          const strip = Panel1.getBoundingClientRect();
          const b = e.getBoundingClientRect();
          if (b.width === 0 || b.left < 0 || b.top < 0 || b.right > w + 0.5 || b.bottom > h + 0.5) return true;
          if (Panel1.contains(e) && (b.right > strip.right + 0.5 || b.bottom > strip.bottom + 0.5)) return true;
          const hit = document.elementFromPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2);
          return !(hit && (hit === e || e.contains(hit) || (s === '#About' && hit === Panel1)));
        });""", controls, scrolled)


def tap(p, selector):
    """A real touch: a finger down and up at the element's centre."""
    finger = PointerInput(interaction.POINTER_TOUCH, "finger")
    actions = ActionBuilder(p.d, mouse=finger)
    actions.pointer_action.move_to(p.d.find_element("css selector", selector)).pointer_down().pause(0.05).pointer_up()
    actions.perform()


def check_phone(p, out):
    emulate(p, 360, 640, True)
    expect(out_of_reach(p), [], "controls out of the viewport or out of reach at 360 px")
    small = [(s, round(b[2] - b[0]), round(b[3] - b[1])) for s, b in zip(TOUCH_TARGETS, boxes(p, TOUCH_TARGETS))
             if b[2] - b[0] < 44 or b[3] - b[1] < 44]
    expect(small, [], "touch targets smaller than 44 x 44 px")
    step, enc, dec, memo, strip = boxes(p, [".step-group", "#btEncode", "#btDecode", "#mmText", "#Panel1"])
    expect((step[3] <= enc[1], enc[1] == dec[1], dec[2] - enc[0] >= 360 - 2 * 8 - 1),
           (True, True, True), "the step group above the two buttons at full width: %r %r %r" % (step, enc, dec))
    expect((memo[1] >= strip[3], memo[3], memo[2] - memo[0]), (True, 640, 360), "the text area taking the rest")
    expect(p.js("return seN.inputMode"), "numeric", "the step box's keyboard")
    p.screenshot(out, "web_phone.png")
    # Fingers: the up spin button twice, then «Раскодировать», then copy.
    tap(p, ".spin-up")
    tap(p, ".spin-up")
    expect((p.step_text(), p.active()), ("3", "seN"), "two taps on the up button")
    tap(p, "#btDecode")
    browser.wait_until(p.d, "return mmText.value === %s" % json.dumps(shifted(SAMPLE, False, 3)),
                       "a tap on «Раскодировать» to shift the sample back by 3", timeout=30)
    tap(p, ".spin-down")
    expect(p.step_text(), "2", "a tap on the down button")
    tap(p, "#btEncode")
    browser.wait_until(p.d, "return mmText.value === %s" % json.dumps(shifted(shifted(SAMPLE, False, 3), True, 2)),
                       "a tap on «Кодировать» to shift it by 2", timeout=30)
    tap(p, "#btCopy")
    browser.wait_until(p.d, "return btCopy.textContent === 'Скопировано'", "a tap on the copy button", timeout=30)


def check_screens(p, out):
    """A phone, another, a tablet, a laptop, a desktop, the laptop zoomed to 400 %: every control in view
    and reachable, what the page does said whole (or, at 400 %, left out), a screenshot of each."""
    for width, height, mobile in ((360, 640, True), (375, 667, True), (768, 1024, True), (1366, 768, False),
                                  (1920, 1080, False), (341, 192, False)):
        emulate(p, width, height, mobile)
        p.screenshot(out, "web_%dx%d.png" % (width, height))
        # The last, 1366 x 768 at 400 %, is too short for it all: the page
        # scrolls, and leaves out what the page does for the text's room.
        short = height < 300
        expect(out_of_reach(p, scrolled=short, controls=[c for c in CONTROLS if not (short and c == "#About")]), [],
               "controls out of the viewport or out of reach at %dx%d" % (width, height))
        expect(p.js("""const e = document.getElementById('About');
                       return e.scrollHeight <= e.clientHeight + 1 ? e.textContent : 'cut: ' + e.textContent"""),
               ABOUT, "what the page does, whole, at %dx%d" % (width, height))


STRIP_FAULTS = """const strip = Panel1.getBoundingClientRect();
    const inside = (b) => b.left >= strip.left - 0.5 && b.right <= strip.right + 0.5 && b.top >= strip.top - 0.5 &&
                          b.bottom <= strip.bottom + 0.5;
    const faults = [];
    for (const id of ['Label1', 'Label2', 'btEncode', 'btDecode']) {
      const e = document.getElementById(id), box = e.getBoundingClientRect(), style = getComputedStyle(e);
      const caption = document.createRange();
      caption.selectNodeContents(e);
      const room = box.width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) -
                   parseFloat(style.borderLeftWidth) - parseFloat(style.borderRightWidth);
      const width = caption.getBoundingClientRect().width, lines = caption.getClientRects().length;
      if (width > room + 0.5 || lines > 1)
        faults.push(`${id}: ${width.toFixed(1)} px of caption in ${room.toFixed(1)}` + (lines > 1 ? ` on ${lines} lines` : ''));
      if (!inside(box)) faults.push(`${id} outside the strip`);
    }
    if (!inside(document.querySelector('.spin-edit').getBoundingClientRect())) faults.push('the step box outside the strip');
    const about = document.getElementById('About'), shown = about.getBoundingClientRect();
    if (shown.width > 0 && (about.scrollHeight > about.clientHeight + 1 || about.scrollWidth > about.clientWidth + 1))
      faults.push('what the page does, cut');
    if (shown.width > 0 && !inside(shown)) faults.push('what the page does, outside the strip');
    return faults;"""


def check_strip_sizes(p, out):
    """Every width from 320 to 1920 px (in steps of 6) at every browser font
    from 12 to 32 px: each caption inside its control, each control inside the
    strip, what the page does whole or left out; at 400 % zoom a line of
    the text area in the first screen. About 40 s."""
    faults = []
    for font in range(12, 33):
        p.d.execute_cdp_cmd("Page.setFontSizes", {"fontSizes": {"standard": font}})
        for width in list(range(320, 1920, 6)) + [438, 1920]:
            p.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": width, "height": 600, "deviceScaleFactor": 1, "mobile": False})
            faults += ["%d px font at %d px: %s" % (font, width, f) for f in p.js(STRIP_FAULTS)]
            if font == 24 and width == 438:
                p.screenshot(out, "web_font_24_438.png")
    p.d.execute_cdp_cmd("Page.setFontSizes", {"fontSizes": {"standard": 16}})
    # 1280 x 720, 1366 x 768 and 1280 x 1024 at 400 %.
    for width, height in ((320, 180), (341, 192), (320, 256)):
        emulate(p, width, height, False)
        p.screenshot(out, "web_%dx%d.png" % (width, height))
        lines = p.js("""const style = getComputedStyle(mmText);
            return (innerHeight - mmText.getBoundingClientRect().top - mmText.clientTop - parseFloat(style.paddingTop)) /
                   parseFloat(style.lineHeight || style.fontSize);""")
        if lines < 1:
            faults.append("at %dx%d (400 %% zoom) %.1f lines of the text area in the first screen" % (width, height, lines))
    expect(faults[:20], [], "the strip's faults (%d in all)" % len(faults))


def clip(p, selector, margin=0):
    """The pixels of the element's box on the screen, MARGIN more on each side."""
    left, top, right, bottom = boxes(p, [selector])[0]
    shot = p.d.execute_cdp_cmd("Page.captureScreenshot", {"format": "png", "clip": {
        "x": left - margin, "y": top - margin, "width": right - left + 2 * margin,
        "height": bottom - top + 2 * margin, "scale": 1}})
    return png.pixels(base64.b64decode(shot["data"]))


def arrow_rows(p, selector):
    """How many pixels of each row of a spin button stand out from its face
    (its commonest colour), over the rows where some but not all do (a row
    all of one colour is an edge)."""
    width, _, rows = clip(p, selector)
    colours = {}
    for row in rows:
        for c in row:
            colours[c] = colours.get(c, 0) + 1
    face = max(colours, key=colours.get)
    counts = [sum(1 for c in row if png.contrast(c, face) >= 2) for row in rows]
    return [n for n in counts if 0 < n < width]


def media(p, **features):
    p.d.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [
        {"name": name.replace("_", "-"), "value": value} for name, value in features.items()]})


def check_colours(p, out):
    """In light and dark mode and in forced colours, the buttons have an edge
    that stands out from the strip (3 : 1) and the spin arrows are arrows, an
    up one widening downwards and a down one narrowing."""
    browser.set_page_size(p.d, 800, 300)
    failures = []
    for scheme, forced in (("light", "none"), ("dark", "none"), ("light", "active"), ("dark", "active")):
        media(p, prefers_color_scheme=scheme, forced_colors=forced)
        what = "%s%s" % (scheme, ", forced colours" if forced == "active" else "")
        for button in ("#btEncode", "#btDecode"):
            _, height, rows = clip(p, button, 3)
            strip, edge = rows[height // 2][0], rows[height // 2][3]
            if png.contrast(strip, edge) < 3:
                failures.append("%s in %s: its edge %r against the strip %r, %.2f : 1" % (
                    button, what, edge, strip, png.contrast(strip, edge)))
        up, down = arrow_rows(p, ".spin-up"), arrow_rows(p, ".spin-down")
        if not (len(up) >= 2 and up[0] < up[-1] and len(down) >= 2 and down[0] > down[-1]):
            failures.append("the spin arrows in %s, pixels a row: up %r, down %r" % (what, up, down))
        p.screenshot(out, "web_colours_%s%s.png" % (scheme, "_forced" if forced == "active" else ""))
    if failures:
        raise AssertionError("; ".join(failures))


def status(p):
    return p.js("return document.querySelector('[role=status]')?.textContent.trim() ?? null")


def check_status(p, out):
    """A polite live region says what each click did, a screen reader hears
    the text area busy while a long click works, and a text too large is said."""
    nodes = p.d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    live = [{q["name"]: q["value"].get("value") for q in n.get("properties", [])}.get("live")
            for n in nodes if n.get("role", {}).get("value") == "status"]
    expect(live, ["polite"], "the page's live region")
    for button, wanted in (("btEncode", "Текст закодирован, сдвиг на 1."), ("btDecode", "Текст раскодирован, сдвиг на 1."),
                           ("btDecode", "Текст раскодирован, сдвиг на 1.")):
        before = p.js("return document.querySelector('[role=status]').textContent")
        p.clicked(button)
        expect(status(p), wanted, "the status after a click on %s" % button)
        if p.js("return document.querySelector('[role=status]').textContent") == before:
            raise AssertionError("the same status again is no change, and is not heard again")
    p.set_text("no Russian letters")
    p.clicked("btEncode")
    expect(status(p), "Текст не изменился.", "the status after a click that changed nothing")
    p.type_step("3")
    p.set_text("б" * 200000)
    p.js("window.Painted = () => new Promise((resolve) => { window.releaseFrame = resolve; });")
    p.click("btEncode")
    busy = [n for n in p.d.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
            if n.get("name", {}).get("value") == "Текст"
            and any(q["name"] == "busy" and q["value"].get("value") for q in n.get("properties", []))]
    expect(len(busy), 1, "the text area busy for a screen reader while a long click works")
    p.js("window.releaseFrame()")
    browser.wait_until(p.d, "return mmText.value[0] === 'д' && !mmText.hasAttribute('aria-busy')", "the click")
    expect(status(p), "Текст закодирован, сдвиг на 3.", "the status after the long click")
    p.set_text(SAMPLE)
    p.js("""window.filled = []; for (let size = 1 << 28; size >= 2; size >>= 1)
              for (;;) { const at = rules.TextBuffer(size / 2); if (!at) break; filled.push(at); }""")
    p.clicked("btEncode")
    expect(status(p), "Текст слишком велик, чтобы его сдвинуть: на это не хватит памяти. Текст не изменён.",
           "the status for a text too large")
    p.keys(Keys.ENTER)


def check_copy(p, out):
    """The copy button puts the text area's whole text on the clipboard, says
    so on itself and to a screen reader; what it copied is pasted back."""
    p.clicked("btEncode")
    p.click("btCopy")
    browser.wait_until(p.d, "return btCopy.textContent === 'Скопировано'", "the copy button's feedback", timeout=30)
    expect((status(p), p.active()), ("Текст скопирован.", "btEncode"), "the status, and the focus left where it was")
    p.screenshot(out, "web_copied.png")
    p.click("mmText")
    p.chord(Keys.CONTROL, Keys.END)
    p.chord(Keys.CONTROL, "v")
    expect(p.text(), shifted(SAMPLE, True, 1) * 2, "the copied text pasted at the end")
    browser.wait_until(p.d, "return btCopy.textContent === 'Копировать'", "the copy button's caption back", timeout=30)
    # Focused as a screen reader focuses it: Enter copies, Tab goes on round.
    p.set_text("пусто")
    p.js("btCopy.focus()")
    p.keys(Keys.ENTER)
    browser.wait_until(p.d, "return btCopy.textContent === 'Скопировано'", "Enter on the copy button", timeout=30)
    p.keys(Keys.TAB)
    expect(p.active(), "seN", "Tab from the copy button")
    p.click("mmText")
    p.chord(Keys.CONTROL, "a")
    p.chord(Keys.CONTROL, "v")
    expect(p.text(), "пусто", "what Enter copied")


def check_address(site, out):
    """#step=N opens the page with that step, held within the limits; the
    step set in the box is written back into the address."""
    url = pathlib.Path(site, "index.html").as_uri()
    with browser.chromium() as d:
        for fragment, wanted in (("#step=5", "5"), ("#step=40", "31"), ("#step=abc", "1"), ("#step=%2431", "31"),
                                 ("#other", "1")):
            p = Page(d, url + fragment)
            expect((p.step_text(), p.js("return seN.getAttribute('aria-valuenow')"), p.active()),
                   (wanted, wanted, "seN"), "the step box opened with %s" % fragment)
            d.get("about:blank")
        p = Page(d, url + "#step=5")
        p.keys(Keys.ENTER)
        p.clicked("btEncode")
        expect(p.text(), shifted(SAMPLE, True, 5), "a click with the step from the address")
        hash_ = lambda: p.js("return location.hash")  # noqa: E731
        entries = p.js("return history.length")
        p.type_step("7")
        expect(hash_(), "#step=7", "the address after 7 typed")
        p.keys(Keys.ARROW_UP)
        expect(hash_(), "#step=8", "the address after Up")
        p.type_step("40")
        expect(hash_(), "#step=4", "the address while the box holds 40 (its 4 typed first)")
        p.keys(Keys.TAB)
        expect(hash_(), "#step=31", "the address once the box is left with 40")
        expect(p.js("return history.length"), entries, "the history: the address replaced, not added to")
        p.js("location.hash = '#step=12'")  # as the address edited by hand
        browser.wait_until(d, "return seN.value === '12'", "the step from the edited address", timeout=30)


CHECKS = [check_start, check_layout, check_keyboard_order, check_both_directions, check_trim, check_step_box_typed,
          check_step_box_paste, check_step_box_leaving, check_step_box_arrows, check_step_box_wheel,
          check_spin_buttons, check_button_keys, check_strip_sizes, check_undo, check_undo_words, check_undo_keys, check_undo_fields, check_undo_input_method,
          check_undo_drag, check_undo_menu, check_undo_budget, check_input_during_click, check_phone, check_screens,
          check_colours, check_status, check_copy, check_error_box, check_too_large, check_10_mb,
          check_screen_reader]


def check_offline(site, out):
    """Served on 127.0.0.1, the page's service worker keeps its files: with the
    server stopped, a reload starts the page, and it is installable."""
    server = browser.Server(site)
    url = server.start()
    with browser.chromium() as d:
        browser.load(d, url)
        # Nothing but the page's own files is fetched, and no .wasm at all.
        fetched = d.execute_script("return performance.getEntriesByType('resource').map((e) => e.name)")
        expect([u for u in fetched if not u.startswith(url) or u.endswith(".wasm")], [],
               "requests beyond the page's files")
        if not any(u.endswith("uMain.js") for u in fetched):
            raise AssertionError("the page's requests were not recorded: %r" % fetched)
        browser.wait_until(d, "return navigator.serviceWorker.controller === null ? "
                              "(navigator.serviceWorker.ready.then(() => location.reload()), false) : true",
                           "the service worker to take over the page", timeout=120)
        browser.wait_until(d, "return document.documentElement.dataset.ready === 'true'", "the page to start again")
        errors = d.execute_cdp_cmd("Page.getInstallabilityErrors", {}).get("installabilityErrors", [])
        expect(errors, [], "installability errors")
        server.stop()
        d.refresh()
        browser.wait_until(d, "return document.documentElement.dataset.ready === 'true'",
                           "the page to start with the server stopped")
        p = Page.__new__(Page)
        p.d = d
        expect((p.js("return document.title"), p.active(), p.text()), ("Буквосдвиг", "seN", SAMPLE),
               "the start without the server")
        p.clicked("btEncode")
        expect(p.text(), shifted(SAMPLE, True, 1), "a click without the server")
        for name in ("manifest.webmanifest", "icon-192.png", "icon-512.png", "icon.svg", "style.css"):
            expect(d.execute_async_script("fetch(arguments[0]).then((r) => arguments[1](r.status), "
                                          "() => arguments[1](0))", name), 200, "%s without the server" % name)
        p.screenshot(out, "web_offline.png")


def check_profile(site, out):
    """Chromium opened and closed again and again on the served page, which
    writes into its storage: each time its profile folder is gone after it."""
    server = browser.Server(site)
    url = server.start()
    for _ in range(8):
        with browser.chromium() as d:
            browser.load(d, url)
            d.execute_script("localStorage.setItem('text', mmText.value.repeat(1000)); indexedDB.open('kept')")
        expect(os.listdir(tempfile.gettempdir()), [], "what Chromium left in the temporary folder")
    server.stop()


def main():
    site, out = os.path.abspath(sys.argv[1]), sys.argv[2]
    wanted = sys.argv[3:]
    pathlib.Path(out).mkdir(parents=True, exist_ok=True)
    url = pathlib.Path(site, "index.html").as_uri()
    failed = []
    # Chromium's profiles in a folder of this run's own, which must be empty after each check.
    tempfile.tempdir = tempfile.mkdtemp(prefix="bukvosdvig-page-test-")
    for check in CHECKS + walk_checks() + [check_address, check_offline, check_profile]:
        name = check.__name__[len("check_"):]
        if wanted and name not in wanted:
            continue
        started = time.monotonic()
        try:
            if check in (check_address, check_offline, check_profile):
                check(site, out)
            else:
                with browser.chromium() as d:
                    check(Page(d, url), out)
            expect(os.listdir(tempfile.tempdir), [], "what Chromium left in the temporary folder")
            print("ok   %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
        except (AssertionError, WebDriverException) as e:
            failed.append(name)
            print("FAIL %s: %s" % (name, e), flush=True)
            traceback.print_exc()
    shutil.rmtree(tempfile.tempdir, ignore_errors=True)
    if failed:
        print("failed: %s" % " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
