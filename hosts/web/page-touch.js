// Touch for the page (kestran-page.js): a tap on the picture is a left
// click there, a long press a right click; on the start-up notice and the
// screens that wait for a key a tap is a key. A touch device gets a row of
// the keys the shell uses as buttons, and one that brings up the device's
// own keyboard (typing into a field out of sight, passed on as keys).
"use strict";
(function () {
  const host = window.kestranPage;
  const { post, kind } = host;
  const box = document.getElementById("box");
  const keysRow = document.getElementById("keys");
  const typing = document.getElementById("typing");
  const longPressMs = 500;
  const dragPixels = 10;  // CSS pixels a finger may wander and still tap

  // --- Taps and long presses ------------------------------------------------
  let touch = null;  // the finger down: where, and what it has become
  box.addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "touch" || touch) return;
    event.preventDefault();
    host.startAudio();
    showKeys();
    box.setPointerCapture(event.pointerId);
    touch = { id: event.pointerId, x: event.clientX, y: event.clientY, spot: host.pictureSpot(event), right: false };
    if (host.tapAsKey()) {
      touch.key = true;
      return;
    }
    post({ kind: kind.pointerMove, ...touch.spot });
    touch.timer = setTimeout(() => {
      touch.right = true;
      post({ kind: kind.pointerButton, ...touch.spot, button: 1, down: true });
    }, longPressMs);
  });
  box.addEventListener("pointermove", (event) => {
    if (!touch || event.pointerId !== touch.id || touch.key) return;
    if (Math.hypot(event.clientX - touch.x, event.clientY - touch.y) < dragPixels && !touch.moved) return;
    // A finger drawn over the picture takes the pointer along.
    touch.moved = true;
    clearTimeout(touch.timer);
    touch.spot = host.pictureSpot(event);
    post({ kind: kind.pointerMove, ...touch.spot });
  });
  function lift(event, cancelled) {
    if (!touch || event.pointerId !== touch.id) return;
    clearTimeout(touch.timer);
    const ended = touch;
    touch = null;
    if (ended.key) return;
    if (ended.right) {
      post({ kind: kind.pointerButton, ...ended.spot, button: 1, down: false });
    } else if (!cancelled && !ended.moved) {
      post({ kind: kind.pointerButton, ...ended.spot, button: 0, down: true });
      post({ kind: kind.pointerButton, ...ended.spot, button: 0, down: false });
    }
  }
  box.addEventListener("pointerup", (event) => lift(event, false));
  box.addEventListener("pointercancel", (event) => lift(event, true));

  // --- The on-screen keys -----------------------------------------------------
  // [shown, accessible name, KeyboardEvent.code, KeyboardEvent.key, with Alt]
  const keys = [
    ["Esc", "Esc", "Escape", "Escape"], ["Enter", "Enter", "Enter", "Enter"], ["F1", "F1", "F1", "F1"],
    ["Tab", "Tab", "Tab", "Tab"], ["PgUp", "PgUp", "PageUp", "PageUp"], ["PgDn", "PgDn", "PageDown", "PageDown"],
    ["←", "Left arrow", "ArrowLeft", "ArrowLeft"], ["↑", "Up arrow", "ArrowUp", "ArrowUp"],
    ["↓", "Down arrow", "ArrowDown", "ArrowDown"], ["→", "Right arrow", "ArrowRight", "ArrowRight"],
    ["Home", "Home", "Home", "Home"], ["End", "End", "End", "End"],
    ["Alt+W", "Alt+W, new wallpaper", "KeyW", "w", true], ["Alt+S", "Alt+S, show the wallpapers", "KeyS", "s", true],
    ["Alt+F", "Alt+F, fixed paper", "KeyF", "f", true], ["Alt+R", "Alt+R, random paper", "KeyR", "r", true],
    ["Alt+C", "Alt+C, calendar", "KeyC", "c", true], ["Alt+N", "Alt+N, calculator", "KeyN", "n", true],
  ];
  const alt = 4;
  function press(code, key, withAlt) {
    host.startAudio();
    if (withAlt) post({ kind: kind.keyDown, modifiers: alt, text: "AltLeft\nAlt" });
    post({ kind: kind.keyDown, modifiers: withAlt ? alt : 0, text: code + "\n" + key });
    post({ kind: kind.keyUp, modifiers: withAlt ? alt : 0, text: code + "\n" + key });
    if (withAlt) post({ kind: kind.keyUp, modifiers: 0, text: "AltLeft\nAlt" });
  }
  function button(shown, name, action) {
    const element = document.createElement("button");
    element.type = "button";
    element.textContent = shown;
    if (name !== shown) element.setAttribute("aria-label", name);
    element.title = name;
    // The buttons never take the focus: the device's keyboard stays up, and
    // the keys go on reaching the shell.
    element.addEventListener("pointerdown", (event) => event.preventDefault());
    element.addEventListener("mousedown", (event) => event.preventDefault());
    element.addEventListener("click", action);
    keysRow.appendChild(element);
    return element;
  }
  for (const [shown, name, code, key, withAlt] of keys) button(shown, name, () => press(code, key, withAlt));
  button("Keyboard", "Keyboard: bring up the device's own, for passwords and the calculator", () => {
    if (document.activeElement === typing) {
      typing.blur();
    } else {
      typing.focus({ preventScroll: true });
    }
  }).id = "keyboard";

  function showKeys() {
    if (!keysRow.hidden) return;
    keysRow.hidden = false;
    window.dispatchEvent(new Event("resize"));
  }
  if (window.matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0 ||
      new URLSearchParams(location.search).get("keys") === "1") {
    showKeys();
  }

  // --- The device's own keyboard ----------------------------------------------
  // A key the keyboard names is passed on as it is; what a touch keyboard
  // only types (its keys "Unidentified") comes as the field's input.
  const named = { Enter: "Enter", Backspace: "Backspace", Escape: "Escape", Tab: "Tab", ArrowUp: "ArrowUp",
                  ArrowDown: "ArrowDown", ArrowLeft: "ArrowLeft", ArrowRight: "ArrowRight", Home: "Home", End: "End",
                  PageUp: "PageUp", PageDown: "PageDown", Delete: "Delete" };
  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
  }
  function passedOn(event) {
    return event.key in named || [...event.key].length === 1 || /^F\d+$/.test(event.key) || event.key === "Alt";
  }
  typing.addEventListener("keydown", (event) => {
    if (event.isComposing || !passedOn(event)) return;
    event.preventDefault();
    host.startAudio();
    const code = event.code || named[event.key] || "";
    post({ kind: kind.keyDown, modifiers: modifiers(event), text: code + "\n" + event.key });
  });
  typing.addEventListener("keyup", (event) => {
    if (event.isComposing || !passedOn(event)) return;
    const code = event.code || named[event.key] || "";
    post({ kind: kind.keyUp, modifiers: modifiers(event), text: code + "\n" + event.key });
  });
  typing.addEventListener("input", (event) => {
    if (event.inputType === "deleteContentBackward") {
      press("Backspace", "Backspace", false);
    } else if (event.inputType === "insertLineBreak") {
      press("Enter", "Enter", false);
    } else if (event.data) {
      for (const character of event.data) press("", character, false);
    }
    typing.value = "";
  });
})();
