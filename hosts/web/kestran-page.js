// The page around Kestran: the canvas and the pointer over it, the keyboard
// and the mouse as events for the web host (hosts/web/page_link.cpp), sound
// through WebAudio, the user's own menu files, and the wallpaper choice kept
// in the browser's storage (IndexedDB) for the next visit.
"use strict";
(function () {
  const kind = { keyDown: 0, keyUp: 1, pointerMove: 2, pointerButton: 3, blur: 4, shot: 5, restart: 6 };
  const demoDrive = "/drive";
  // PAPER.ICN's largest: 32,767 records and a spare byte (a menu's is smaller).
  const largestFile = 32767 * 555 + 1;
  const ownDrive = "/own";
  const store = "/store";
  const params = new URLSearchParams(location.search);
  const screen = document.getElementById("screen");
  const pointer = document.getElementById("pointer");
  const box = document.getElementById("box");
  const stage = document.getElementById("stage");
  const status = document.getElementById("status");
  const textScreen = document.getElementById("text");
  const context = screen.getContext("2d");
  const pointerContext = pointer.getContext("2d");

  // What the tests read (tests/web/): the shots taken, the tapes recorded,
  // when the first picture came.
  const kestran = (window.kestran = {
    firstPictureMs: null, mode: null, text: "", pictures: 0, shots: {}, tapes: [], statusText: "", paperSaves: 0,
  });

  // --- Events for the host ------------------------------------------------
  const events = [];
  let wakeUp = null;
  let timer = 0;
  function post(event) {
    events.push(event);
    if (wakeUp) {
      const wake = wakeUp;
      wakeUp = null;
      clearTimeout(timer);
      wake();
    }
  }

  // --- The picture ----------------------------------------------------------
  let image = null;
  let pointerSprite = null;
  let pointerAt = null;
  function fit() {
    // A whole number of device pixels for each of the picture's, as large as fits.
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min((stage.clientWidth * ratio) / 640, (stage.clientHeight * ratio) / 480)));
    const width = (640 * scale) / ratio;
    box.style.width = width + "px";
    box.style.height = (480 * scale) / ratio + "px";
    for (const canvas of [screen, pointer]) {
      canvas.style.width = width + "px";
      canvas.style.height = (canvas.height * scale) / ratio + "px";
    }
  }
  window.addEventListener("resize", fit);

  function drawPointer() {
    pointerContext.clearRect(0, 0, pointer.width, pointer.height);
    if (pointerAt && pointerSprite) pointerContext.putImageData(pointerSprite, pointerAt.x, pointerAt.y);
  }

  // --- Sound ----------------------------------------------------------------
  let audio = null;
  let oscillator = null;
  function startAudio() {
    if (audio) {
      if (audio.state === "suspended") audio.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (Context) audio = new Context();
  }
  function beep(hertz, seconds) {
    if (!audio) return null;
    const wave = audio.createOscillator();
    const gain = audio.createGain();
    wave.type = "square";
    wave.frequency.value = hertz;
    gain.gain.value = 0.06;
    wave.connect(gain).connect(audio.destination);
    wave.start();
    if (seconds) wave.stop(audio.currentTime + seconds);
    return wave;
  }

  // --- Files ----------------------------------------------------------------
  // The drive is the demo's or the user's own files, never a folder an
  // address names (?drive=/ would show the page's whole file system).
  let drive = demoDrive;
  function fileSystem() { return window.Module && Module.FS; }
  function keepPaper(path) {
    // Only the demo's choice is kept: the user's own files go with the page.
    const FS = fileSystem();
    if (!FS || path !== demoDrive + "/PAPER.ICN") return;
    FS.writeFile(store + "/PAPER.ICN", FS.readFile(path));
    FS.syncfs(false, (error) => {
      if (!error) kestran.paperSaves += 1;
    });
  }
  async function useFiles(files) {
    const FS = fileSystem();
    if (!FS || files.length === 0) return;
    const chosen = Array.from(files);
    // A name is one file's name in the drive's folder: never a path (../MAIN.MNU
    // would land outside it), never more bytes than the largest menu file or
    // PAPER.ICN of use, which would only sit in memory.
    for (const file of chosen) {
      if (!/^[^/\\\u0000-\u001f\u007f]+$/.test(file.name) || file.name === "." || file.name === "..") {
        showStatus("A dropped file's name cannot be used: " + JSON.stringify(file.name).slice(0, 80));
        return;
      }
      if (file.size > largestFile) {
        showStatus(file.name.slice(0, 80) + " is larger than any menu file or PAPER.ICN (" + largestFile + " bytes)");
        return;
      }
    }
    const menus = chosen.filter((file) => /\.mnu$/i.test(file.name));
    if (menus.length === 0 && !chosen.some((file) => /^paper\.icn$/i.test(file.name))) {
      showStatus("Drop a menu file (.MNU), its sub-menus and PAPER.ICN.");
      return;
    }
    if (menus.length > 0 && drive !== ownDrive) {
      // A new set of files: the last one's go.
      try {
        for (const name of FS.readdir(ownDrive)) if (name !== "." && name !== "..") FS.unlink(ownDrive + "/" + name);
      } catch (error) {
        FS.mkdir(ownDrive);
      }
    }
    const target = menus.length > 0 ? ownDrive : drive;
    for (const file of chosen) FS.writeFile(target + "/" + file.name, new Uint8Array(await file.arrayBuffer()));
    let menu = "";
    if (menus.length > 0) {
      const main = menus.find((file) => /^main\.mnu$/i.test(file.name)) || menus[0];
      menu = "C:\\" + main.name;
    }
    drive = target;
    showStatus(menu ? "Your menu: " + menu.slice(3) : "Your PAPER.ICN");
    post({ kind: kind.restart, text: target + "\n" + menu });
  }
  function showStatus(text) {
    kestran.statusText = text;
    status.textContent = text;
  }

  // --- The host's side ------------------------------------------------------
  const page = {
    wait(ms, wake) {
      if (events.length > 0) {
        wake();
        return;
      }
      wakeUp = wake;
      // A timer takes whole milliseconds and drops the fraction: rounded up,
      // so that it never wakes the host before its time only to wait again.
      timer = setTimeout(() => {
        wakeUp = null;
        wake();
      }, Math.max(0, Math.ceil(ms)));
    },
    takeEvent() { return events.shift() || null; },
    showPicture(heap, address, width, height, top, rows) {
      if (screen.width !== width || screen.height !== height) {
        screen.width = pointer.width = width;
        screen.height = pointer.height = height;
        image = null;
        fit();
        drawPointer();
      }
      if (!image || image.data.buffer !== heap.buffer || image.address !== address) {
        image = new ImageData(new Uint8ClampedArray(heap.buffer, address, width * height * 4), width, height);
        image.address = address;
      }
      context.putImageData(image, 0, 0, 0, top, width, rows);
      kestran.mode = height === 480 ? "graphics" : "text";
      if (kestran.mode === "graphics") textScreen.textContent = "";
      kestran.pictures += 1;
      if (kestran.firstPictureMs === null) {
        kestran.firstPictureMs = performance.now();
        showStatus("");
      }
    },
    showText(text) {
      kestran.text = text;
      textScreen.textContent = text;
    },
    setPointer(bytes, width, height) {
      pointerSprite = new ImageData(new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, width * height * 4), width, height);
    },
    showPointer(shown, x, y) {
      pointerAt = shown ? { x, y } : null;
      drawPointer();
    },
    tone(hertz) {
      if (oscillator) oscillator.stop();
      oscillator = beep(hertz, 0);
    },
    silence() {
      if (oscillator) oscillator.stop();
      oscillator = null;
    },
    bell() { beep(896, 0.15); },
    showStatus,
    shotTaken(name) {
      kestran.shots[name] = context.getImageData(0, 0, screen.width, screen.height);
      const waiting = shotsWaiting.get(name);
      shotsWaiting.delete(name);
      if (waiting) waiting();
    },
    recordedTape(run, text) { kestran.tapes[run] = text; },
    paperWritten: keepPaper,
    setting(name) {
      if (name === "drive") return drive;
      return params.has(name) ? params.get(name) : null;
    },
  };

  // For tests: a shot taken where the shell next waits, as a tape's `shot`.
  const shotsWaiting = new Map();
  kestran.shot = (name) =>
    new Promise((resolve) => {
      shotsWaiting.set(name, resolve);
      post({ kind: kind.shot, text: name });
    });
  // How many pixels of a shot differ from a picture at `url` (a headless shot), and the first.
  kestran.compareShot = async (name, url) => {
    const shot = kestran.shots[name];
    if (!shot) return { error: "no shot " + name };
    const response = await fetch(url);
    if (!response.ok) return { error: url + ": " + response.status };
    const bitmap = await createImageBitmap(await response.blob(), { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    if (bitmap.width !== shot.width || bitmap.height !== shot.height) {
      return { error: `sizes differ: ${shot.width}x${shot.height} shown, ${bitmap.width}x${bitmap.height} expected` };
    }
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const offscreen = canvas.getContext("2d");
    offscreen.drawImage(bitmap, 0, 0);
    const expected = offscreen.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let differing = 0;
    let first = null;
    for (let i = 0; i < expected.length; i += 4) {
      if (expected[i] !== shot.data[i] || expected[i + 1] !== shot.data[i + 1] || expected[i + 2] !== shot.data[i + 2]) {
        if (!first) first = { x: (i / 4) % shot.width, y: Math.floor(i / 4 / shot.width) };
        differing += 1;
      }
    }
    return { differing, first };
  };
  kestran.useFiles = useFiles;

  // --- The page's input -----------------------------------------------------
  // Keys the browser keeps for itself: reload, full screen, its tools.
  function browsersKey(event) {
    if (event.metaKey) return true;
    if (event.key === "F5" || event.key === "F11" || event.key === "F12") return true;
    return event.ctrlKey && /^[rltnw]$/i.test(event.key);
  }
  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.getModifierState && event.getModifierState("NumLock") ? 8 : 0);
  }
  function forShell(event) {
    const target = event.target;
    return !(target instanceof HTMLInputElement || target instanceof HTMLButtonElement || target instanceof HTMLLabelElement);
  }
  document.addEventListener("keydown", (event) => {
    if (!forShell(event) || browsersKey(event)) return;
    event.preventDefault();
    startAudio();
    post({ kind: kind.keyDown, modifiers: modifiers(event), text: event.code + "\n" + event.key });
  });
  document.addEventListener("keyup", (event) => {
    if (!forShell(event)) return;
    if (!browsersKey(event)) event.preventDefault();
    post({ kind: kind.keyUp, modifiers: modifiers(event), text: event.code + "\n" + event.key });
  });
  window.addEventListener("blur", () => post({ kind: kind.blur }));

  function pictureSpot(event) {
    const rect = screen.getBoundingClientRect();
    const x = Math.floor(((event.clientX - rect.left) * screen.width) / rect.width);
    const y = Math.floor(((event.clientY - rect.top) * screen.height) / rect.height);
    return { x: Math.min(Math.max(x, 0), screen.width - 1), y: Math.min(Math.max(y, 0), screen.height - 1) };
  }
  const buttons = { 0: 0, 2: 1, 1: 2 };
  box.addEventListener("pointermove", (event) => post({ kind: kind.pointerMove, ...pictureSpot(event) }));
  box.addEventListener("pointerdown", (event) => {
    if (!(event.button in buttons)) return;
    event.preventDefault();
    startAudio();
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
    post({ kind: kind.pointerButton, ...pictureSpot(event), button: buttons[event.button], down: true });
  });
  box.addEventListener("pointerup", (event) => {
    if (!(event.button in buttons)) return;
    post({ kind: kind.pointerButton, ...pictureSpot(event), button: buttons[event.button], down: false });
  });
  box.addEventListener("contextmenu", (event) => event.preventDefault());

  document.getElementById("files").addEventListener("change", (event) => {
    useFiles(event.target.files);
    event.target.value = "";
  });
  // The page's buttons give the keyboard back to the shell once used.
  for (const control of document.querySelectorAll("#bar button, #bar input")) {
    control.addEventListener("click", () => control.blur());
  }
  document.getElementById("demo").addEventListener("click", () => {
    drive = demoDrive;
    showStatus("");
    post({ kind: kind.restart, text: demoDrive + "\nC:\\MAIN" });
  });
  document.getElementById("paper").addEventListener("click", () => {
    const FS = fileSystem();
    let bytes = null;
    try {
      bytes = FS && FS.readFile(drive + "/PAPER.ICN");
    } catch (error) {
      showStatus("There is no PAPER.ICN beside this menu.");
      return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = "PAPER.ICN";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    document.body.classList.remove("dragging");
    if (event.dataTransfer) useFiles(event.dataTransfer.files);
  });

  // --- The module -----------------------------------------------------------
  window.Module = {
    kestranPage: page,
    preRun: [
      () => {
        // The wallpaper choice of an earlier visit, from IndexedDB.
        const FS = Module.FS;
        FS.mkdir(store);
        FS.mount(FS.filesystems.IDBFS, {}, store);
        Module.addRunDependency("store");
        FS.syncfs(true, () => Module.removeRunDependency("store"));
      },
    ],
    onRuntimeInitialized() {
      const FS = Module.FS;
      try {
        FS.writeFile(demoDrive + "/PAPER.ICN", FS.readFile(store + "/PAPER.ICN"));
      } catch (error) {
        // None kept yet: the demo's own.
      }
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  fit();
  const program = document.createElement("script");
  program.src = "kestran.js";
  document.body.appendChild(program);
})();
