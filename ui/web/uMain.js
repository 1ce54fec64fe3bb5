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

// ---- The text area: a click's replacement, shown from the top.

function ShowTop() {
  mmText.setSelectionRange(0, 0);
  mmText.scrollTop = 0;
}

// The click's result in the area, and the click as a step of the area's
// history (the module kept both texts while it shifted).
function ReplaceText(before, after) {
  const h = HistoryOf(mmText);
  StillKnown(h);
  ForgetCommand();
  mmText.value = after;
  ShowTop();
  rules.RecordClick(h.history, performance.now());
  Recorded(h);
  h.handed = [before, after];
}

// ---- Each field's own undo history. The step box and the text area each
// keep theirs in the module (edit_history/): every change of a field's text
// is recorded there as the edit it was (typing and deleting joined into
// words, a paste, a cut, a drop or what an input method committed a step of
// its own, a click a step holding both its texts), and Ctrl+Z, Ctrl+Shift+Z,
// Ctrl+Y and the context menu's Undo and Redo go through it. Chromium's own
// undo is never let act: it keeps one history for the whole page, so that it
// would undo the other field's edit and move the focus there, and setting a
// text area's text leaves the history it kept of that area stale.

const EditKinds = { Typing: 0, Deleting: 1, Other: 2, Click: 3 };

// For each field: the module's history, the text as last recorded, the
// selection then (a caret moved since ends the step), the selection when
// the change under way began, whether an input method or a drag is under
// way (each recorded as one step once it ends), when the last key was
// pressed and the selection it found, the two texts of the latest click as
// they were handed to the browser, and whether the next selection change is
// the one of the change last recorded.
const fieldHistories = new Map();
// Each field's record of its history, by the history's address in the module.
const historyRecords = new Map();
// A change of a field that the page makes itself, not one to record.
let applying = false;

function HistoryOf(field) { return fieldHistories.get(field); }

// The module's history asks this before it gives a step: whether the field
// of `history` holds, from `offset` on, the `units` code units at `at`. It
// asks only within StepHistory, once StillKnown has found the field's text
// the one recorded, which is read here rather than the field's value: each
// reading of a long text area's value costs a copy of its text. A long text
// is compared where it lies, not decoded into a second string.
function FieldHolds(history, offset, at, units) {
  const text = historyRecords.get(history).known;
  if (offset + units > text.length) return 0;
  if (units <= ScratchUnits) return text.substr(offset, units) === TextAt(at, units) ? 1 : 0;
  const held = new Uint16Array(rules.memory.buffer, at, units);
  for (let i = 0; i < units; ++i) {
    if (text.charCodeAt(offset + i) !== held[i]) return 0;
  }
  return 1;
}

function Selection(field) { return [field.selectionStart, field.selectionEnd]; }

// A change that the page did not see (a script's) empties the history rather
// than let an undo write a wrong text.
function StillKnown(h) {
  const text = h.field.value;
  if (text === h.known) return;
  ForgetCommand();
  rules.ClearHistory(h.history);
  h.known = text;
  h.handed = [];
}

// The field's text and selection as now recorded; a caller that has them
// gives them, as reading either back costs a millisecond or two in a long
// text. The selection change that comes with the change recorded is
// announced after it, and not read again (WatchCaretUnlessOwn); the
// selection a key found before the change is the field's no longer.
function Recorded(h, text = h.field.value, selection = Selection(h.field)) {
  h.known = text;
  h.caret = selection;
  h.pending = null;
  h.keySelection = null;
  h.ownSelectionChange = true;
}

function KindOfInput(inputType) {
  if (inputType === "insertText" || inputType === "insertLineBreak") return EditKinds.Typing;
  if (inputType === "deleteContentBackward" || inputType === "deleteContentForward") return EditKinds.Deleting;
  return EditKinds.Other;
}

// How far two texts agree from their start, and from their end, up to `most`.
function SamePrefix(a, b, from, most) {
  let n = from;
  while (n < most && a.charCodeAt(n) === b.charCodeAt(n)) ++n;
  return n;
}
function SameSuffix(a, b, from, most) {
  let n = from;
  while (n < most && a.charCodeAt(a.length - 1 - n) === b.charCodeAt(b.length - 1 - n)) ++n;
  return n;
}

// The edit that made `after` of `before`. The change starts no later than the
// selection before it or after it, and ends no earlier; those bounds are
// checked (10 ms at 10 M characters, where a key in the text area costs a
// second) and the texts scanned only where they fail. The offset stays at
// the caret, so that typing a letter after the same letter continues the word.
function EditBetween(before, after, selectionBefore, selectionAfter) {
  const most = Math.min(before.length, after.length);
  let prefix = Math.min(most, selectionBefore[0], selectionAfter[0]);
  let suffix = Math.max(0, Math.min(most - prefix, before.length - selectionBefore[1], after.length - selectionAfter[1]));
  if (before.slice(0, prefix) !== after.slice(0, prefix) ||
      before.slice(before.length - suffix) !== after.slice(after.length - suffix)) {
    prefix = SamePrefix(before, after, 0, most);
    suffix = 0;
  }
  suffix = SameSuffix(before, after, suffix, most - prefix);
  prefix = SamePrefix(before, after, prefix, most - suffix);
  return { offset: prefix, removed: before.slice(prefix, before.length - suffix),
           inserted: after.slice(prefix, after.length - suffix) };
}

// The edit as a step of the field's history; a change the module's memory
// cannot hold empties it.
function Record(h, edit, kind) {
  if (edit.removed.length === 0 && edit.inserted.length === 0) return;
  // A key's change at the time it was pressed: in a long text the browser
  // takes longer for a key than the pause that ends a word.
  const at = h.keyTime !== null ? h.keyTime : performance.now();
  h.keyTime = null;
  try {
    WithTexts([edit.removed, edit.inserted], (removed, m, inserted, n) =>
      rules.RecordEdit(h.history, edit.offset, removed, m, inserted, n, kind, at));
  } catch (failure) {
    if (!(failure instanceof RangeError)) throw failure;
    rules.ClearHistory(h.history);
  }
}

// What the field's text went through since it was last recorded, as one step.
function RecordChange(h, kind) {
  const text = h.field.value;
  const selection = Selection(h.field);
  const edit = EditBetween(h.known, text, h.pending || [0, h.known.length], selection);
  h.dragged = false;
  Record(h, edit, kind);
  Recorded(h, text, selection);
}

// A text that the page writes into a field itself (a step of the spin
// buttons, the box's correction on leaving), as a step of its own.
function SetFieldText(field, text) {
  const h = HistoryOf(field);
  if (!h) {
    field.value = text;
    return;
  }
  StillKnown(h);
  ForgetCommand();
  h.pending = null;
  field.value = text;
  RecordChange(h, EditKinds.Other);
}

function CaretMovedFrom(h, now) { return !h.caret || now[0] !== h.caret[0] || now[1] !== h.caret[1]; }

function BeginChange(h) {
  StillKnown(h);
  // A key's change begins with the selection its key found, which nothing
  // has moved since.
  const now = h.keySelection || Selection(h.field);
  h.keySelection = null;
  if (CaretMovedFrom(h, now)) rules.EndStep(h.history);
  h.pending = now;
}

// A caret move ends the step of typing, also one that comes back to where the
// typing ended before the next key (Left then Right, Ctrl+A then Ctrl+End):
// so the selection is looked at on every key, press and selection change the
// field hears, not only at its next edit. The page's own edits and the
// browser's typing leave the selection where the last record put it.
function WatchCaret(h) {
  if (applying || h.composing || h.dragged) return null;
  const now = Selection(h.field);
  if (CaretMovedFrom(h, now)) rules.EndStep(h.history);
  return now;
}

// The selection change of a change just recorded, announced after it: the
// record holds that selection, and every key and press that comes before the
// announcement reads the selection anyway.
function WatchCaretUnlessOwn(h) {
  if (h.ownSelectionChange) h.ownSelectionChange = false;
  else WatchCaret(h);
}

function WatchEdits(field) {
  const h = { field, history: rules.NewHistory(), known: field.value, caret: Selection(field), pending: null,
              composing: false, dragged: false, keyTime: null, keySelection: null, handed: [],
              ownSelectionChange: false };
  fieldHistories.set(field, h);
  historyRecords.set(h.history, h);
  // A key the page has handled before the field hears it (an undo or redo,
  // a refused key, Tab) moves no caret of its own, and an undo recorded the
  // selection it left.
  field.addEventListener("keydown", (event) => {
    h.keySelection = null;
    if (!event.defaultPrevented) {
      h.ownSelectionChange = false;
      h.keySelection = WatchCaret(h);
    }
    h.keyTime = event.timeStamp;
  });
  field.addEventListener("keyup", (event) => {
    h.keySelection = null;
    if (!IsUndoKey(event) && !IsRedoKey(event)) WatchCaret(h);
    h.keyTime = null;
  });
  field.addEventListener("pointerdown", () => {
    h.ownSelectionChange = false;
    h.keySelection = null;
    WatchCaret(h);
  });
  for (const type of ["pointerup", "select"])
    field.addEventListener(type, () => WatchCaret(h));
  field.addEventListener("selectionchange", () => WatchCaretUnlessOwn(h));
  field.addEventListener("beforeinput", (event) => {
    if (applying || event.defaultPrevented || h.composing || h.dragged || event.inputType.startsWith("history")) return;
    BeginChange(h);
  });
  field.addEventListener("input", (event) => {
    if (applying || h.composing || event.isComposing) return;
    // A drag within the field removes the text, then drops it: one step.
    if (event.inputType === "deleteByDrag") h.dragged = true;
    else RecordChange(h, h.dragged ? EditKinds.Other : KindOfInput(event.inputType));
  });
  // A drag out of the field is its removal alone.
  field.addEventListener("dragend", () => {
    if (h.dragged) RecordChange(h, EditKinds.Other);
  });
  field.addEventListener("compositionstart", () => {
    if (applying) return;
    BeginChange(h);
    h.composing = true;
  });
  field.addEventListener("compositionend", () => {
    if (!h.composing) return;
    h.composing = false;
    RecordChange(h, EditKinds.Other);
  });
  field.addEventListener("blur", () => {
    if (!applying) rules.EndStep(h.history);
  });
}

// The text of the module's memory at `at`, lone surrogates and all.
function TextAt(at, length) {
  const units = new Uint16Array(rules.memory.buffer, at, length);
  if (!rules.HasLoneSurrogate(at, length)) return utf16.decode(units);
  let text = "";
  for (let i = 0; i < units.length; i += 8192) text += String.fromCharCode(...units.subarray(i, i + 8192));
  return text;
}

// An edit up to this length goes into the text area as the browser's own
// editing command, which costs what a key costs there (90 ms at 10 M
// characters); a longer one, or one of the whole text, is assigned, as the
// command takes seconds for 100 000 characters and the assignment lays the
// whole text out again (2 s at 10 M).
const CommandUnits = 16384;

// The page's last command in the text area while it is the latest step of the
// browser's own history, which nothing else has touched since: the edit it
// made (or, once the browser has undone the command, the edit of that undo),
// and whether the browser has undone it. The edit's inverse, the page's next
// step either way, is then the browser's undo (or redo) of the command, which
// costs what the browser's own undo costs, less than a new command. Every
// other edit of the page forgets it (ForgetCommand).
let lastCommand = null;

function ForgetCommand() { lastCommand = null; }

// The user's edits, in either field, go onto the browser's history above it.
document.addEventListener("input", () => {
  if (!applying) ForgetCommand();
}, true);

// A unit that BackSpace deletes on its own: a letter, digit, punctuation
// mark, blank or line break, not a mark, joiner or selector, which BackSpace
// may take together with what comes before it.
const DeletedAlone = /^[\p{L}\p{N}\p{P}\p{Zs}\n\t]$/u;

// The edit as the browser's editing command, in the focused text area. A
// change of the selection costs a third of the command in a long text (the
// browser tells the rest of itself where the selection lies), so none is made
// where the caret already fits: a unit before the caret goes by BackSpace, a
// text at the caret is inserted there. Those two are undone and redone by the
// browser with the caret as the page's history leaves it, so they are kept in
// lastCommand.
function EditByCommand(field, offset, removed, inserted) {
  const last = lastCommand;
  lastCommand = null;
  if (last && last.offset === offset && last.removed === inserted && last.inserted === removed) {
    document.execCommand(last.undone ? "redo" : "undo");
    lastCommand = { offset, removed, inserted, undone: !last.undone };
    return;
  }
  const [start, end] = Selection(field);
  const caret = start === end;
  const byBackSpace = caret && start === offset + 1 && inserted.length === 0 && DeletedAlone.test(removed);
  const atCaret = caret && start === offset && removed.length === 0;
  // A selection set, even set again as it is, ends the browser's step of
  // typing, so that the command is a step of its own there.
  if (byBackSpace || atCaret) field.setSelectionRange(start, end);
  else field.setSelectionRange(offset, offset + removed.length);
  if (inserted.length > 0) document.execCommand("insertText", false, inserted);
  else document.execCommand("delete");
  if (byBackSpace || atCaret) lastCommand = { offset, removed, inserted, undone: false };
}

// The edit applied to the field, the focus left where it was; the field's
// text after it and the caret it leaves.
function Apply(field, text, offset, removed, inserted) {
  const whole = offset === 0 && removed.length === text.length;
  if (field === mmText && !whole && inserted.length <= CommandUnits) {
    const focused = document.activeElement;
    applying = true;
    try {
      if (focused !== field) field.focus({ preventScroll: true });
      EditByCommand(field, offset, removed, inserted);
    } finally {
      if (focused !== field && focused) focused.focus({ preventScroll: true });
      applying = false;
    }
    // The command touches the selection alone: the text around it stays.
    const now = field.value;
    if (now.length === text.length - removed.length + inserted.length && now.substr(offset, inserted.length) === inserted)
      return [now, offset + inserted.length];
  }
  ForgetCommand();
  field.value = text.slice(0, offset) + inserted + text.slice(offset + removed.length);
  if (whole && field === mmText) {
    ShowTop();
    return [field.value, 0];
  }
  field.setSelectionRange(offset + inserted.length, offset + inserted.length);
  return [field.value, offset + inserted.length];
}

// The same text as one the browser was handed for the latest click, that
// string itself: the browser then keeps the text it has, where a new string
// of 10 M characters is a new copy of 20 MB in the renderer on every undo.
function Handed(h, text) {
  if (text.length < ScratchUnits) return text;
  return h.handed.find((kept) => kept === text) || text;
}

// One step back (or forward) in the field's history; whether there was one.
function StepHistory(field, back) {
  const h = HistoryOf(field);
  if (!h || h.composing) return false;
  StillKnown(h);
  if (!(back ? rules.UndoEdit(h.history) : rules.RedoEdit(h.history))) return false;
  // The history gave the step only where the text holds what it removes
  // (FieldHolds), so that part is read from the text, not decoded again.
  const offset = rules.GivenOffset();
  const text = h.known;  // the field's, as StillKnown found
  const removed = text.substr(offset, rules.GivenRemovedLength());
  const inserted = Handed(h, TextAt(rules.GivenInserted(), rules.GivenInsertedLength()));
  const [now, caret] = Apply(field, text, offset, removed, inserted);
  Recorded(h, now, [caret, caret]);
  if (field === seN) ShowValue();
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

// The field a key or the context menu means: the focused one, and from a
// button, which keeps the focus after its click, the text area.
function FieldOfFocus() {
  const at = document.activeElement;
  if (at === seN) return seN;
  if (at === mmText || at === btEncode || at === btDecode) return mmText;
  return null;
}

document.addEventListener("keydown", (event) => {
  const undo = IsUndoKey(event);
  if (event.isComposing || (!undo && !IsRedoKey(event))) return;
  const field = FieldOfFocus();
  if (!field || !rules) return;
  event.preventDefault();
  StepHistory(field, undo);
}, true);

// The context menu's Undo and Redo, and any other way the browser's own
// commands come (Alt+BackSpace where that is undo).
let menuBusy = false;
document.addEventListener("beforeinput", (event) => {
  if ((event.inputType !== "historyUndo" && event.inputType !== "historyRedo") || menuBusy || applying) return;
  event.preventDefault();
  const field = FieldOfFocus();
  if (field && rules) StepHistory(field, event.inputType === "historyUndo");
}, true);

// Chromium's context menu enables its Undo and Redo by the browser's own
// history of the page, which a click leaves empty or stale. As the menu
// opens, a hidden field of the page's own is given one edit to undo when the
// field's history has a step back, and one to redo when it has a step
// forward; the next menu removes it, and its edits with it.
let menuStandIn = null;
function OfferToMenu(field) {
  if (menuStandIn) menuStandIn.remove();
  menuStandIn = null;
  const h = HistoryOf(field);
  const undo = rules.CanUndo(h.history) !== 0;
  const redo = rules.CanRedo(h.history) !== 0;
  if (!undo && !redo) return;
  const standIn = document.createElement("textarea");
  standIn.tabIndex = -1;
  standIn.setAttribute("aria-hidden", "true");
  standIn.style.cssText = "position: fixed; left: 0; top: 0; width: 1px; height: 1px; opacity: 0; pointer-events: none";
  document.body.append(standIn);
  ForgetCommand();  // the stand-in's edits go onto the browser's history
  applying = true;
  menuBusy = true;
  try {
    standIn.focus({ preventScroll: true });
    if (undo) document.execCommand("insertText", false, "u");
    if (redo) {
      standIn.setSelectionRange(0, 0);  // a step apart from the one to undo
      document.execCommand("insertText", false, "r");
      document.execCommand("undo");
    }
  } finally {
    field.focus({ preventScroll: true });
    applying = false;
    menuBusy = false;
  }
  menuStandIn = standIn;
}
document.addEventListener("contextmenu", (event) => {
  if (rules && (event.target === seN || event.target === mmText)) OfferToMenu(event.target);
});

// The Tab order runs round: step box, the two buttons, text area, step box.
// The copy button stays out of it, so that the keyboard goes round as in the
// two windows (Ctrl+A and Ctrl+C copy from the text area); a finger, the
// mouse or a screen reader presses it, and the focus stays where it was.
mmText.addEventListener("keydown", (event) => {
  if (event.key === "Tab" && !event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey) {
    event.preventDefault();
    seN.focus();
    seN.select();  // as Tab into a text field selects its text
  }
});
seN.addEventListener("keydown", (event) => {
  if (event.key === "Tab" && event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey) {
    event.preventDefault();
    mmText.focus();
  }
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
  SetFieldText(seN, String(WithTexts([seN.value], (at, n) => rules.Stepped(at, n, steps))));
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
  if (corrected !== null) SetFieldText(seN, String(corrected));
  ShowValue();
}
seN.addEventListener("blur", () => {
  if (applying) return;  // the page's own edit elsewhere, the focus back at once
  wheel = 0;
  if (document.hasFocus()) CorrectOnLeaving();
  else awayWithWindow = true;
});
document.addEventListener("focusin", (event) => {
  if (!awayWithWindow || applying) return;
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
    rules.DropClick();
    Announce(TextTooLargeMessage());
    return ShowError(TextTooLargeMessage());
  }
  if (result !== text) ReplaceText(text, result);
  rules.DropClick();  // the texts kept for a click that changed nothing
  AnnounceClick(Encode, Step, result !== text);
  return null;
}

// The text trimmed and shifted where it lies in the module's memory, read
// back from there, both texts kept for the click's step; null when the memory
// cannot hold them.
function Shifted(text, Encode, Step) {
  const at = Place(text);
  if (at === null) return null;
  try {
    if (!rules.KeepClick(at, text.length)) return null;
    const first = rules.ShiftInPlace(at, text.length, Encode ? 1 : 0, Step);
    rules.KeepResult(at + 2 * first, rules.KeptLength());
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

btCopy.addEventListener("mousedown", (event) => event.preventDefault());
btCopy.addEventListener("keydown", (event) => {
  // Focused by a screen reader: Tab goes on round the page's order.
  if (event.key !== "Tab" || event.ctrlKey || event.altKey || event.metaKey) return;
  event.preventDefault();
  if (event.shiftKey) {
    mmText.focus();
  } else {
    seN.focus();
    seN.select();
  }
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
    env: { emscripten_notify_memory_growth() {}, FieldHolds },
    wasi_snapshot_preview1: {
      proc_exit(code) { throw new Error(`the rules stopped (${code})`); },
    },
  });
  rules = instance.exports;
  rules._initialize();
  scratch = rules.TextBuffer(ScratchUnits);
  WatchEdits(seN);
  WatchEdits(mmText);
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
