// A menu built in the page: the descriptions (.toml) dropped or chosen,
// with the pictures they name, are built by kestran-menu's own build
// (kestran-menu.js, loaded the first time), as `kestran-menu build NAME.toml
// -o NAME.MNU` in the folder of the files; its messages show under the
// picture as it prints them. The browser decodes the pictures
// (tools/kestran_menu/web/page_pictures.cpp reads them). The menu files built, with the
// sub-menus and PAPER.ICN that came with them, are one ZIP to download.
"use strict";
(function () {
  const host = window.kestranPage;
  const messages = document.getElementById("messages");
  const downloadButton = document.getElementById("download-menu");
  const kestran = window.kestran;
  const folder = "/in";
  const decodedRoot = "/decoded";
  const largestSide = 4096;

  let loading = null;
  function builder() {
    if (!loading) {
      loading = new Promise((resolve, reject) => {
        const script = document.createElement("script");
        script.src = "kestran-menu.js";
        script.onload = () => window.KestranMenu({ print: console.log, printErr: console.warn }).then(resolve, reject);
        script.onerror = () => reject(new Error("kestran-menu.js could not be loaded"));
        document.body.appendChild(script);
      });
      loading.catch(() => { loading = null; });
    }
    return loading;
  }

  // A file's path among the files given: a dropped folder's files carry
  // theirs, a chosen folder's begin with the folder's name.
  function pathOf(file) {
    if (file.path) return file.path;
    if (file.webkitRelativePath) return file.webkitRelativePath.split("/").slice(1).join("/");
    return file.name;
  }

  // The picture's pixels over black as "KPIX", width, height, then RGB;
  // null when the browser cannot decode it.
  async function decode(file) {
    let bitmap;
    try {
      bitmap = await createImageBitmap(file, { premultiplyAlpha: "none", colorSpaceConversion: "none" });
    } catch (error) {
      return null;
    }
    const { width, height } = bitmap;
    const header = new Uint8Array(12);
    header.set([75, 80, 73, 88]);
    new DataView(header.buffer).setUint32(4, width, true);
    new DataView(header.buffer).setUint32(8, height, true);
    if (width > largestSide || height > largestSide) return header;
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext("2d");
    context.fillStyle = "#000";
    context.fillRect(0, 0, width, height);
    context.drawImage(bitmap, 0, 0);
    const rgba = context.getImageData(0, 0, width, height).data;
    const bytes = new Uint8Array(12 + width * height * 3);
    bytes.set(header);
    for (let i = 0, o = 12; i < rgba.length; i += 4, o += 3) {
      bytes[o] = rgba[i];
      bytes[o + 1] = rgba[i + 1];
      bytes[o + 2] = rgba[i + 2];
    }
    return bytes;
  }

  function removeTree(FS, path) {
    let names;
    try {
      names = FS.readdir(path);
    } catch (error) {
      return;
    }
    for (const name of names) {
      if (name === "." || name === "..") continue;
      const full = path + "/" + name;
      if (FS.isDir(FS.stat(full).mode)) removeTree(FS, full);
      else FS.unlink(full);
    }
    FS.rmdir(path);
  }
  function makeParents(FS, path) {
    const parts = path.split("/").slice(1, -1);
    let at = "";
    for (const part of parts) {
      at += "/" + part;
      try {
        FS.mkdir(at);
      } catch (error) {
        // there already
      }
    }
  }

  // The menu file a description makes: its name without ".toml", in capitals.
  function menuNameOf(path) {
    return path.split("/").pop().replace(/\.toml$/i, "").toUpperCase() + ".MNU";
  }
  // The main menu: main.toml or menu.toml, else the first by name.
  function mainOf(descriptions) {
    const named = (name) => descriptions.find((path) => path.split("/").pop().toLowerCase() === name);
    return named("main.toml") || named("menu.toml") || [...descriptions].sort()[0];
  }

  function show(text) {
    messages.textContent = text;
    messages.hidden = text === "";
    kestran.menuMessages = text;
  }

  // Builds the descriptions among `files`; returns the files for the
  // shell's drive (the menus built, marked `main` for the main one, and the
  // .MNU and PAPER.ICN given), or null when a build failed.
  async function build(files) {
    host.showStatus("Building your menu…");
    let module;
    try {
      module = await builder();
    } catch (error) {
      host.showStatus("The menu builder could not be loaded: " + error.message);
      return null;
    }
    const FS = module.FS;
    FS.chdir("/");
    removeTree(FS, folder);
    removeTree(FS, decodedRoot);
    FS.mkdir(folder);
    for (const file of files) {
      const path = folder + "/" + pathOf(file);
      makeParents(FS, path);
      FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
      if (/\.png$/i.test(path)) {
        const decoded = await decode(file);
        if (decoded) {
          makeParents(FS, decodedRoot + path);
          FS.writeFile(decodedRoot + path, decoded);
        }
      }
    }
    FS.chdir(folder);
    const descriptions = files.map(pathOf).filter((path) => /\.toml$/i.test(path));
    const main = mainOf(descriptions);
    // The sub-menus first, so that the main menu's build finds them.
    const order = descriptions.filter((path) => path !== main).sort().concat([main]);
    let told = "";
    let failed = false;
    for (const path of order) {
      const output = menuNameOf(path);
      const code = module.ccall("kestran_menu_build", "number", ["string", "string"], [path, output]);
      told += "$ kestran-menu build " + path + " -o " + output + "\n" + module.ccall("kestran_menu_messages", "string", [], []);
      if (code !== 0) failed = true;
      // The web's file system leaves a file made by mkstemp and fchmod with
      // no permissions at all: readable again, for the next build's look at
      // its sub-menus and for the page.
      else FS.chmod(output, 0o644);
    }
    show(told);
    if (failed) {
      host.showStatus("Your menu was not built: kestran-menu's messages are under the picture.");
      return null;
    }
    const forDrive = [];
    for (const path of order) {
      const built = new File([FS.readFile(menuNameOf(path))], menuNameOf(path));
      built.main = path === main;
      forDrive.push(built);
    }
    for (const file of files) {
      const name = pathOf(file);
      if (/\.(mnu|icn)$/i.test(name) && !name.includes("/") && !forDrive.some((built) => built.name === name.toUpperCase())) {
        forDrive.push(file);
      }
    }
    await offerArchive(forDrive);
    return forDrive;
  }

  // --- The archive (ZIP, stored) ----------------------------------------------
  const crcTable = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  function zip(entries) {
    const now = new Date();
    const time = (now.getHours() << 11) | (now.getMinutes() << 5) | (now.getSeconds() >> 1);
    const date = ((Math.max(now.getFullYear(), 1980) - 1980) << 9) | ((now.getMonth() + 1) << 5) | now.getDate();
    const parts = [];
    const central = [];
    let offset = 0;
    for (const { name, bytes } of entries) {
      const encoded = new TextEncoder().encode(name);
      const crc = crc32(bytes);
      const local = new DataView(new ArrayBuffer(30));
      [[0, 0x04034b50, 4], [4, 20, 2], [6, 0x0800, 2], [8, 0, 2], [10, time, 2], [12, date, 2], [14, crc, 4],
       [18, bytes.length, 4], [22, bytes.length, 4], [26, encoded.length, 2], [28, 0, 2]]
        .forEach(([at, value, size]) => (size === 4 ? local.setUint32(at, value, true) : local.setUint16(at, value, true)));
      const entry = new DataView(new ArrayBuffer(46));
      [[0, 0x02014b50, 4], [4, 20, 2], [6, 20, 2], [8, 0x0800, 2], [10, 0, 2], [12, time, 2], [14, date, 2], [16, crc, 4],
       [20, bytes.length, 4], [24, bytes.length, 4], [28, encoded.length, 2], [30, 0, 2], [32, 0, 2], [34, 0, 2],
       [36, 0, 2], [38, 0, 4], [42, offset, 4]]
        .forEach(([at, value, size]) => (size === 4 ? entry.setUint32(at, value, true) : entry.setUint16(at, value, true)));
      parts.push(local, encoded, bytes);
      central.push(entry, encoded);
      offset += 30 + encoded.length + bytes.length;
    }
    const centralSize = central.reduce((sum, part) => sum + part.byteLength, 0);
    const end = new DataView(new ArrayBuffer(22));
    [[0, 0x06054b50, 4], [8, entries.length, 2], [10, entries.length, 2], [12, centralSize, 4], [16, offset, 4]]
      .forEach(([at, value, size]) => (size === 4 ? end.setUint32(at, value, true) : end.setUint16(at, value, true)));
    return new Blob([...parts, ...central, end], { type: "application/zip" });
  }

  let archive = null;
  async function offerArchive(files) {
    const entries = [];
    for (const file of files) entries.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
    archive = zip(entries);
    downloadButton.hidden = false;
  }
  downloadButton.addEventListener("click", () => {
    if (!archive) return;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(archive);
    link.download = "kestran-menu.zip";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });
  document.getElementById("demo").addEventListener("click", () => show(""));

  window.kestranMenuBuilder = { build };
})();
