// The page around Kestran: the canvas and the pointer over it, the keyboard
// and the mouse as events for the web host (hosts/web/page_link.cpp), sound
// through WebAudio, the user's own menu files, and the wallpaper choice kept
// in the browser's storage (IndexedDB) for the next visit. Touch and the
// on-screen keys are page-touch.js's, a menu built from its description
// page-menu.js's; they reach the host through window.kestranPage.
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
  // Where the picture lies in the stage, in device pixels (left, top, width,
  // height), by the rule the window host follows too (hosts/common/picture_fit.h,
  // through page_fit.cpp); null until the module runs.
  let placed = null;
  let numbers = 0;  // the module's memory for those calls: six 32-bit numbers
  let running = false;  // the module's functions can be called
  function fit() {
    if (!running) return;
    if (!numbers) numbers = Module._malloc(24);
    const ratio = window.devicePixelRatio || 1;
    const rect = stage.getBoundingClientRect();
    Module._kestran_fit_picture(Math.floor(rect.width * ratio), Math.floor(rect.height * ratio), numbers);
    placed = Array.from(Module.HEAP32.subarray(numbers >> 2, (numbers >> 2) + 4));
    box.style.left = placed[0] / ratio + "px";
    box.style.top = placed[1] / ratio + "px";
    box.style.width = placed[2] / ratio + "px";
    box.style.height = placed[3] / ratio + "px";
    box.style.visibility = "visible";
    kestran.fit = { left: placed[0], top: placed[1], width: placed[2], height: placed[3], ratio };
  }
  window.addEventListener("resize", fit);
  if (window.ResizeObserver) new ResizeObserver(fit).observe(stage);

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
  // A name is one file's name in the drive's folder: never a path (../MAIN.MNU
  // would land outside it); and no file the drive is to hold has more bytes
  // than the largest menu file or PAPER.ICN of use, which would only sit in
  // memory.
  function usable(files, sizesToo) {
    for (const file of files) {
      if (!/^[^/\\\u0000-\u001f\u007f]+$/.test(file.name) || file.name === "." || file.name === "..") {
        showStatus("A dropped file's name cannot be used: " + JSON.stringify(file.name).slice(0, 80));
        return false;
      }
      if (sizesToo && file.size > largestFile) {
        showStatus(file.name.slice(0, 80) + " is larger than any menu file or PAPER.ICN (" + largestFile + " bytes)");
        return false;
      }
    }
    return true;
  }
  // Files chosen or dropped: descriptions (.toml) are built into menu files
  // first (page-menu.js), which then come here as files of their own.
  async function useFiles(files) {
    const FS = fileSystem();
    if (!FS || files.length === 0) return;
    let chosen = Array.from(files);
    if (!usable(chosen, false)) return;
    if (chosen.some((file) => /\.toml$/i.test(file.name)) && window.kestranMenuBuilder) {
      chosen = await window.kestranMenuBuilder.build(chosen);
      if (!chosen) return;
    }
    if (!usable(chosen, true)) return;
    const menus = chosen.filter((file) => /\.mnu$/i.test(file.name));
    if (menus.length === 0 && !chosen.some((file) => /^paper\.icn$/i.test(file.name))) {
      showStatus("Drop a menu description (menu.toml) with its pictures, menu files (.MNU) or PAPER.ICN: see Help.");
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
    // Only the files the shell reads: the pictures and descriptions stay out of its drive.
    const forDrive = chosen.filter((file) => /\.(mnu|icn)$/i.test(file.name));
    for (const file of forDrive) FS.writeFile(target + "/" + file.name, new Uint8Array(await file.arrayBuffer()));
    let menu = "";
    if (menus.length > 0) {
      const main = menus.find((file) => file.main) || menus.find((file) => /^main\.mnu$/i.test(file.name)) || menus[0];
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
  // What page-touch.js and page-menu.js use.
  window.kestranPage = { post, kind, pictureSpot, tapAsKey, startAudio, showStatus, useFiles };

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

  // The picture pixel under a point of the page, by the same rule as the fit.
  function pictureSpot(event) {
    if (!placed) return { x: 0, y: 0 };
    const ratio = window.devicePixelRatio || 1;
    const rect = stage.getBoundingClientRect();
    Module.HEAP32.set(placed, numbers >> 2);
    Module._kestran_picture_pixel_at(numbers, (event.clientX - rect.left) * ratio, (event.clientY - rect.top) * ratio,
                                     numbers + 16);
    const x = Module.HEAP32[(numbers >> 2) + 4];
    const y = Module.HEAP32[(numbers >> 2) + 5];
    // The text screens are smaller pictures in the same place.
    if (screen.width === 640 && screen.height === 480) return { x, y };
    return { x: Math.floor((x * screen.width) / 640), y: Math.floor((y * screen.height) / 480) };
  }
  // The start-up notice and the screens after a launch wait for a key: a
  // click or a tap there is Enter.
  function tapAsKey() {
    if (kestran.mode !== "text") return false;
    post({ kind: kind.keyDown, modifiers: 0, text: "Enter\nEnter" });
    post({ kind: kind.keyUp, modifiers: 0, text: "Enter\nEnter" });
    return true;
  }
  const buttons = { 0: 0, 2: 1, 1: 2 };
  // Touch is page-touch.js's: a tap, a long press.
  box.addEventListener("pointermove", (event) => {
    if (event.pointerType !== "touch") post({ kind: kind.pointerMove, ...pictureSpot(event) });
  });
  let pressedAsKey = false;
  box.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "touch" || !(event.button in buttons)) return;
    event.preventDefault();
    startAudio();
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
    pressedAsKey = tapAsKey();
    if (pressedAsKey) return;
    post({ kind: kind.pointerButton, ...pictureSpot(event), button: buttons[event.button], down: true });
  });
  box.addEventListener("pointerup", (event) => {
    if (event.pointerType === "touch" || !(event.button in buttons)) return;
    if (pressedAsKey) {
      pressedAsKey = false;
      return;
    }
    post({ kind: kind.pointerButton, ...pictureSpot(event), button: buttons[event.button], down: false });
  });
  box.addEventListener("contextmenu", (event) => event.preventDefault());
  // Beside the picture too, a waiting text screen takes a click or a tap as Enter.
  stage.addEventListener("pointerdown", (event) => {
    if (event.target === stage && tapAsKey()) event.preventDefault();
  });

  for (const id of ["files", "folder"]) {
    document.getElementById(id).addEventListener("change", (event) => {
      useFiles(event.target.files);
      event.target.value = "";
    });
  }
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
  // A dropped folder comes with its files, each named by its path inside it.
  async function droppedFiles(transfer) {
    const entries = Array.from(transfer.items || []).map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry());
    if (!entries.some((entry) => entry && entry.isDirectory)) return Array.from(transfer.files);
    const files = [];
    async function walk(entry, prefix) {
      if (entry.isFile) {
        const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
        files.push(new File([file], file.name));
        files[files.length - 1].path = prefix + file.name;
        return;
      }
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0) break;
        for (const child of batch) await walk(child, prefix + entry.name + "/");
      }
    }
    for (const entry of entries) {
      if (!entry) continue;
      // The dropped folder's own name is not part of the paths inside it.
      if (entry.isDirectory) {
        const reader = entry.createReader();
        for (;;) {
          const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
          if (batch.length === 0) break;
          for (const child of batch) await walk(child, "");
        }
      } else {
        await walk(entry, "");
      }
    }
    return files;
  }
  document.addEventListener("drop", async (event) => {
    event.preventDefault();
    document.body.classList.remove("dragging");
    if (event.dataTransfer) useFiles(await droppedFiles(event.dataTransfer));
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
      running = true;
      fit();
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
  // After one visit the page opens offline too (service-worker.js).
  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    // Each visit looks for a new build at once (it is fetched beside this
    // one and opens at the next visit, once no page of this one is open).
    navigator.serviceWorker.register("service-worker.js").then((registration) => registration.update())
      .catch((error) => console.warn("no offline copy:", error.message));
  }
  const program = document.createElement("script");
  program.src = "kestran.js";
  document.body.appendChild(program);
})();
