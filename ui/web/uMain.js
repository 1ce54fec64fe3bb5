// The window of Буквосдвиг as a page: its controls, the click handler
// btEncodeClick and the command ShiftText. Every rule (the shift and its trim,
// StepError, how the step box reads, takes and corrects its text, its limits
// and timing, a button's Tag, the message for a text too large) is the C++ of
// shift/ and step/, compiled into the WebAssembly module below; this script
// only wires the page to it. A classic script, not a module: Chromium loads
// no module script, and fetches no .wasm, from a page opened as a file, so
// the module comes inside this file.
"use strict";

// The module's bytes, base64, put here by the build (make_site.py).
const RulesWasm = "@RULES_WASM_BASE64@";

const Panel1 = document.getElementById("Panel1");
const Label1 = document.getElementById("Label1");
const seN = document.getElementById("seN");
const Label2 = document.getElementById("Label2");
const btEncode = document.getElementById("btEncode");
const btDecode = document.getElementById("btDecode");
const mmText = document.getElementById("mmText");
const btCopy = document.getElementById("btCopy");
const ErrorBox = document.getElementById("ErrorBox");

let rules = null;  // the module's exports, once it is instantiated
const utf16 = new TextDecoder("utf-16le");
const utf8 = new TextDecoder("utf-8");

// A text of the page in the module's memory, for one call; null when the
// memory cannot grow to hold it.
function Place(text, at = rules.TextBuffer(text.length)) {
  if (at === 0 && text.length > 0) return null;
  const units = new Uint16Array(rules.memory.buffer, at, text.length);
  for (let i = 0; i < text.length; ++i) units[i] = text.charCodeAt(i);
  return at;
}

// The step box's texts go into room kept from the start, so that the box
// works on however full the module's memory is; a longer one (pasted) is
// placed for its call.
const ScratchUnits = 256;
let scratch = 0;

// Calls fn(pointer, length, ...) for the texts in the module's memory.
function WithTexts(texts, fn) {
  const total = texts.reduce((sum, text) => sum + text.length, 0);
  const own = total > ScratchUnits ? rules.TextBuffer(total) : scratch;
  if (own === 0) throw new RangeError("the module's memory is full");
  try {
    const placed = [];
    let at = own;
    for (const text of texts) {
      placed.push(Place(text, at), text.length);
      at += 2 * text.length;
    }
    return fn(...placed);
  } finally {
    if (own !== scratch) rules.FreeText(own);
  }
}

function Utf8At(at, length) { return utf8.decode(new Uint8Array(rules.memory.buffer, at, length)); }

function StepError(Step) {
  const at = rules.StepErrorOf(Step);
  if (at === 0) return null;
  const bytes = new Uint8Array(rules.memory.buffer, at);
  return Utf8At(at, bytes.indexOf(0));
}

function TextTooLargeMessage() { return Utf8At(rules.TextTooLargeMessage(), rules.TextTooLargeMessageLength()); }

// ---- The error box: modal, "OK" both its default and its cancel button.

// A press beside the box, on the page it keeps out of reach, focuses the box
// itself; the focus goes back to its one button.
ErrorBox.addEventListener("focusin", (event) => {
  if (event.target === ErrorBox) document.getElementById("ErrorOk").focus();
});

function ShowError(message) {
  document.getElementById("ErrorMessage").textContent = message;
  return new Promise((resolve) => {
    ErrorBox.addEventListener("close", () => resolve(), { once: true });
    ErrorBox.showModal();
    document.getElementById("ErrorOk").focus();
  });
}

// ---- The text area: a click's replacement as one step that Ctrl+Z takes
// back. Setting a text area's text empties the browser's own undo history
// (and its editing command takes seconds for a text of 100 kB), so the page
// keeps the last click itself: the text before it and the text it gave.
// Typing, before and after, is the browser's to undo.

let lastClick = null;  // {before, after, undone}

function ShowTop() {
  mmText.setSelectionRange(0, 0);
  mmText.scrollTop = 0;
}

function ReplaceText(before, after) {
  mmText.value = after;
  ShowTop();
  lastClick = { before, after, undone: false };
}

// Whether the area still holds what the last click gave (or, undone, what it
// had before), so that the undo key means the click.
function UndoClick() {
  if (!lastClick || lastClick.undone || mmText.value !== lastClick.after) return false;
  mmText.value = lastClick.before;
  ShowTop();
  lastClick.undone = true;
  return true;
}

function RedoClick() {
  if (!lastClick || !lastClick.undone || mmText.value !== lastClick.before) return false;
  mmText.value = lastClick.after;
  ShowTop();
  lastClick.undone = false;
  return true;
}

// The letter of a shortcut as the browser's own shortcuts take it: the Latin
// letter the key types, or on a layout without one (Russian, say) the letter
// at that place on a US keyboard.
function ShortcutLetter(event) {
  if (/^[a-z]$/i.test(event.key)) return event.key.toLowerCase();
  return { KeyZ: "z", KeyY: "y" }[event.code] || "";
}

function IsUndoKey(event) {
  return (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && ShortcutLetter(event) === "z";
}

function IsRedoKey(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return false;
  const letter = ShortcutLetter(event);
  return (event.shiftKey && letter === "z") || (!event.shiftKey && letter === "y");
}

mmText.addEventListener("keydown", (event) => {
  if ((IsUndoKey(event) && UndoClick()) || (IsRedoKey(event) && RedoClick())) event.preventDefault();
});
// The context menu's Undo and Redo.
mmText.addEventListener("beforeinput", (event) => {
  if ((event.inputType === "historyUndo" && UndoClick()) || (event.inputType === "historyRedo" && RedoClick()))
    event.preventDefault();
});

// On a button, which keeps the focus after its click, the keys act on the text area.
function ButtonKeys(event) {
  const undo = IsUndoKey(event);
  if (!undo && !IsRedoKey(event)) return;
  event.preventDefault();
  if (undo ? UndoClick() : RedoClick()) return;
  const button = event.currentTarget;
  mmText.focus({ preventScroll: true });
  document.execCommand(undo ? "undo" : "redo");
  button.focus({ preventScroll: true });
}

// The Tab order runs round: step box, the two buttons, text area, the copy
// button in the text area's corner, step box.
function IsTab(event, shift) {
  return event.key === "Tab" && event.shiftKey === shift && !event.ctrlKey && !event.altKey && !event.metaKey;
}
btCopy.addEventListener("keydown", (event) => {
  if (!IsTab(event, false)) return;
  event.preventDefault();
  seN.focus();
  seN.select();  // as Tab into a text field selects its text
});
seN.addEventListener("keydown", (event) => {
  if (!IsTab(event, true)) return;
  event.preventDefault();
  btCopy.focus();
});

// ---- The step box: a text field with two spin buttons of the page's own.

// The characters of the user's decimal separator, which may be typed.
const DecimalSeparator = (() => {
  const part = new Intl.NumberFormat(navigator.languages).formatToParts(1.5).find((p) => p.type === "decimal");
  return part ? part.value : ".";
})();

function ValueOf(text) { return WithTexts([text], (at, n) => rules.ValueOf(at, n)); }

function MayBeTyped(typed) {
  return WithTexts([typed, DecimalSeparator], (at, n, sep, m) => rules.MayBeTyped(at, n, sep, m) !== 0);
}

function ShowValue() { seN.setAttribute("aria-valuenow", String(ValueOf(seN.value))); }

function StepBy(steps) {
  seN.value = String(WithTexts([seN.value], (at, n) => rules.Stepped(at, n, steps)));
  seN.select();
  ShowValue();
}

// How many typed keys the box has refused, on the box for the tests, which cannot hear the beep.
function Refuse() {
  seN.dataset.refusals = String(Number(seN.dataset.refusals || 0) + 1);
  Beep();
}

let audio = null;
function Beep() {
  try {
    audio = audio || new AudioContext();
    const tone = audio.createOscillator();
    const level = audio.createGain();
    level.gain.value = 0.1;
    tone.frequency.value = 880;
    tone.connect(level).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.08);
  } catch {
    // No sound to be had: the input is refused all the same.
  }
}

seN.addEventListener("keydown", (event) => {
  if (event.isComposing) return;
  if ((event.key === "ArrowUp" || event.key === "ArrowDown") && !event.altKey && !event.ctrlKey && !event.metaKey) {
    event.preventDefault();
    StepBy(event.key === "ArrowUp" ? 1 : -1);
  } else if (event.key === "Enter") {
    // Refused like a letter, as the carriage return it types.
    event.preventDefault();
    if (!MayBeTyped("\r")) Refuse();
  }
});

// What is typed, and what an input method commits, goes by the box's rule;
// what is pasted, dropped or cut does not.
seN.addEventListener("beforeinput", (event) => {
  const typed = event.inputType === "insertText" || event.inputType === "insertReplacementText";
  if (typed && event.data !== null && !MayBeTyped(event.data)) {
    event.preventDefault();
    Refuse();
  }
});
let beforeComposing = null;
seN.addEventListener("compositionstart", () => {
  beforeComposing = { value: seN.value, start: seN.selectionStart, end: seN.selectionEnd };
});
seN.addEventListener("compositionend", (event) => {
  const before = beforeComposing;
  beforeComposing = null;
  if (before && event.data && !MayBeTyped(event.data)) {
    seN.value = before.value;
    seN.setSelectionRange(before.start, before.end);
    Refuse();
  }
  ShowValue();
});
seN.addEventListener("input", ShowValue);

// Leaving the box brings a number outside the limits to the nearer one. The
// page losing the focus to another window is not leaving it, unless the
// focus comes back to another control.
let awayWithWindow = false;
function CorrectOnLeaving() {
  const corrected = WithTexts([seN.value], (at, n) => (rules.CorrectionOnLeaving(at, n) ? rules.CorrectedValue() : null));
  if (corrected !== null) seN.value = String(corrected);
  ShowValue();
}
seN.addEventListener("blur", () => {
  wheel = 0;
  if (document.hasFocus()) CorrectOnLeaving();
  else awayWithWindow = true;
});
document.addEventListener("focusin", (event) => {
  if (!awayWithWindow) return;
  awayWithWindow = false;
  if (event.target !== seN) CorrectOnLeaving();
});

// The wheel steps the box while it has the focus, one step a notch; a box
// without the focus lets the wheel go on.
let wheel = 0;
function WheelSteps(event) {
  if (typeof event.wheelDeltaY === "number" && event.wheelDeltaY !== 0) return event.wheelDeltaY / 120;
  if (event.deltaMode === WheelEvent.DOM_DELTA_LINE) return -event.deltaY / 3;
  if (event.deltaMode === WheelEvent.DOM_DELTA_PAGE) return -event.deltaY;
  return -event.deltaY / 100;
}
seN.parentElement.addEventListener("wheel", (event) => {
  if (document.activeElement !== seN) return;
  event.preventDefault();
  wheel += WheelSteps(event);
  const steps = Math.trunc(wheel);
  wheel -= steps;
  if (steps !== 0) StepBy(steps);
}, { passive: false });

// A spin button steps once when pressed, and while held after RepeatDelayMs
// every RepeatIntervalMs, pausing while the pointer is off it. The press
// moves the focus into the box.
let held = null;  // {button, steps, timer, over}
function Release() {
  if (!held) return;
  clearTimeout(held.timer);
  held.button.classList.remove("held");
  held = null;
}
function Repeat() {
  if (!held) return;
  held.timer = setTimeout(Repeat, rules.RepeatIntervalMs());
  if (held.over) StepBy(held.steps);
}
for (const button of document.querySelectorAll(".spin-buttons > span")) {
  button.addEventListener("pointerdown", (event) => {
    event.preventDefault();  // the press goes into the box, not to the page
    if (event.button !== 0 || !rules) return;
    seN.focus();
    if (document.activeElement !== seN) return;
    Release();
    button.setPointerCapture(event.pointerId);
    held = { button, steps: Number(button.dataset.steps), timer: 0, over: true };
    button.classList.add("held");
    StepBy(held.steps);
    held.timer = setTimeout(Repeat, rules.RepeatDelayMs());
  });
  button.addEventListener("pointermove", (event) => {
    if (!held || held.button !== button) return;
    const box = button.getBoundingClientRect();
    held.over = event.clientX >= box.left && event.clientX < box.right && event.clientY >= box.top &&
                event.clientY < box.bottom;
  });
  button.addEventListener("pointerup", Release);
  button.addEventListener("pointercancel", Release);
  button.addEventListener("lostpointercapture", Release);
}

// The strip itself takes no focus: a press on it or on a label leaves the
// focus where it is.
Panel1.addEventListener("mousedown", (event) => {
  if (!event.target.closest("input, button")) event.preventDefault();
});

// ---- The buttons and the click.

// A button takes the focus when it is pressed, before its click, on every
// browser (Safari leaves it elsewhere).
for (const button of [btEncode, btDecode]) {
  button.Tag = Number(button.dataset.tag);
  button.addEventListener("pointerdown", (event) => {
    if (event.button === 0) button.focus();
  });
  button.addEventListener("click", btEncodeClick);
  button.addEventListener("keydown", ButtonKeys);
}

function btEncodeClick(event) {
  if (!rules) return Promise.resolve();
  const Step = ValueOf(seN.value);
  const Sender = event.currentTarget;
  const Encode = rules.EncodeOf(Sender.Tag | 0) !== 0;
  return ShiftText(Encode, Step);
}

// Waits for the busy cursor to be drawn.
function Painted() { return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))); }

async function ShiftText(Encode, Step) {
  FinishPendingClick();  // a click that comes while another waits follows it
  const error = StepError(Step);
  if (error !== null) {
    await ShowError(error);
    return;
  }
  if (mmText.value.length < rules.BusyTextLength()) {
    await ShiftNow(Encode, Step);
    return;
  }
  ShowBusy(true);
  await new Promise((resolve) => {
    const work = () => resolve(ShiftNow(Encode, Step));
    pendingClick = work;
    Painted().then(() => {
      if (pendingClick === work) FinishPendingClick();
    });
  });
}

// Reads, shifts and replaces the text at once; the error box's promise when
// the text is too large, else null.
function ShiftNow(Encode, Step) {
  let result;
  let text;
  try {
    text = mmText.value;
    result = Shifted(text, Encode, Step);
  } catch (failure) {
    // The module's memory could not hold the text, or the browser a copy of
    // it: the area has not been touched.
    if (!(failure instanceof RangeError)) throw failure;
    result = null;
  } finally {
    ShowBusy(false);
  }
  if (result === null) {
    Announce(TextTooLargeMessage());
    return ShowError(TextTooLargeMessage());
  }
  if (result !== text) ReplaceText(text, result);
  AnnounceClick(Encode, Step, result !== text);
  return null;
}

// The text trimmed and shifted where it lies in the module's memory, read
// back from there; null when the memory cannot hold it.
function Shifted(text, Encode, Step) {
  const at = Place(text);
  if (at === null) return null;
  try {
    const first = rules.ShiftInPlace(at, text.length, Encode ? 1 : 0, Step);
    const kept = new Uint16Array(rules.memory.buffer, at + 2 * first, rules.KeptLength());
    // The decoder would turn a lone surrogate into U+FFFD; the shift keeps it.
    if (text.isWellFormed ? text.isWellFormed() : false) return utf16.decode(kept);
    let result = "";
    for (let i = 0; i < kept.length; i += 8192) result += String.fromCharCode(...kept.subarray(i, i + 8192));
    return result;
  } finally {
    rules.FreeText(at);
  }
}

// ---- Input during a click. A long text's click first waits a frame, for
// the busy cursor to show; a key, paste or press in that frame would act on
// the text about to be replaced. As in the two windows, where input waits
// until a click has ended, the click is finished first, at once, and the
// input then acts on its result. A press on the busy layer, whose target is
// gone from under it, is refused with the beep.

let pendingClick = null;  // the waiting click's work, until it is done

function FinishPendingClick() {
  const work = pendingClick;
  pendingClick = null;
  if (work) work();
}

for (const type of ["keydown", "beforeinput", "paste", "cut", "copy", "drop", "compositionstart", "contextmenu"])
  window.addEventListener(type, FinishPendingClick, { capture: true });

const Busy = document.getElementById("Busy");
function PressOnBusy(event) {
  event.preventDefault();  // the focus stays where it is
  if (event.type !== "pointerdown") return;
  FinishPendingClick();
  // Counted on the layer for the tests, which cannot hear the beep.
  Busy.dataset.refusals = String(Number(Busy.dataset.refusals || 0) + 1);
  Beep();
}
Busy.addEventListener("pointerdown", PressOnBusy);
Busy.addEventListener("mousedown", PressOnBusy);

// The busy cursor over the page, and the text area busy for a screen reader.
function ShowBusy(busy) {
  Busy.hidden = !busy;
  if (busy) mmText.setAttribute("aria-busy", "true");
  else mmText.removeAttribute("aria-busy");
}

// ---- What a click or a copy did, told politely to a screen reader.

const Status = document.getElementById("Status");
function Announce(message) {
  // The same message twice is a change all the same, so that it is heard again.
  Status.textContent = Status.textContent === message ? message + "\u00a0" : message;
}

function AnnounceClick(Encode, Step, changed) {
  if (!changed) Announce("Текст не изменился.");
  else Announce(`Текст ${Encode ? "закодирован" : "раскодирован"}, сдвиг на ${Step}.`);
}

// ---- The copy button: the text area's whole text to the clipboard. Nothing
// leaves the page but through the clipboard.

let copiedTimer = 0;
async function btCopyClick() {
  FinishPendingClick();
  const text = mmText.value;
  let copied = false;
  try {
    await navigator.clipboard.writeText(text);
    copied = true;
  } catch {
    copied = CopyBySelection();
  }
  Announce(copied ? "Текст скопирован." : "Текст не удалось скопировать.");
  btCopy.textContent = copied ? "Скопировано" : "Не скопировано";
  clearTimeout(copiedTimer);
  copiedTimer = setTimeout(() => { btCopy.textContent = "Копировать"; }, 2000);
}

// Where the page may not write the clipboard itself (served over plain http):
// the browser's own copy of the text area's text, its selection kept.
function CopyBySelection() {
  const { selectionStart, selectionEnd, selectionDirection, scrollTop } = mmText;
  const focused = document.activeElement;
  mmText.focus({ preventScroll: true });
  mmText.select();
  let copied = false;
  try {
    copied = document.execCommand("copy");
  } catch {
    copied = false;
  }
  mmText.setSelectionRange(selectionStart, selectionEnd, selectionDirection);
  mmText.scrollTop = scrollTop;
  if (focused) focused.focus({ preventScroll: true });
  return copied;
}

btCopy.addEventListener("pointerdown", (event) => {
  if (event.button === 0) btCopy.focus();
});
btCopy.addEventListener("click", btCopyClick);

// ---- The step in the page's address: #step=N opens the page with that
// step (held within the limits, as the spin buttons hold it), and the box's
// step, once within them, is written back there for a link.

function StepFromAddress() {
  const match = /^#step=(.*)$/.exec(location.hash);
  if (!match) return;
  let typed;
  try {
    typed = decodeURIComponent(match[1]);
  } catch {
    typed = "";
  }
  seN.value = String(WithTexts([typed.slice(0, ScratchUnits)], (at, n) => rules.Stepped(at, n, 0)));
  ShowValue();
}

function StepToAddress() {
  const step = ValueOf(seN.value);
  const fragment = `#step=${step}`;
  if (StepError(step) === null && location.hash !== fragment) history.replaceState(history.state, "", fragment);
}

window.addEventListener("hashchange", () => {
  if (!rules) return;
  StepFromAddress();
});

// ---- Start: the module, then the step box focused with its text selected.

async function Start() {
  const bytes = Uint8Array.from(atob(RulesWasm), (c) => c.charCodeAt(0));
  const { instance } = await WebAssembly.instantiate(bytes, {
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: {
      proc_exit(code) { throw new Error(`the rules stopped (${code})`); },
    },
  });
  rules = instance.exports;
  rules._initialize();
  scratch = rules.TextBuffer(ScratchUnits);
  seN.setAttribute("aria-valuemin", String(rules.MinValue()));
  seN.setAttribute("aria-valuemax", String(rules.MaxValue()));
  document.getElementById("seNHint").textContent = `символов, от ${rules.MinValue()} до ${rules.MaxValue()}`;
  ShowValue();
  StepFromAddress();
  new MutationObserver(StepToAddress).observe(seN, { attributes: true, attributeFilter: ["aria-valuenow"] });
  if (document.activeElement === document.body || document.activeElement === null) {
    seN.focus();
    seN.select();
  }
  document.documentElement.dataset.ready = "true";
}
Start();

// Served over https or from localhost, the service worker keeps every file
// for a start without the network. A page opened as a file has none.
if ("serviceWorker" in navigator && location.protocol !== "file:") {
  navigator.serviceWorker.register("sw.js").catch(() => {});
}
