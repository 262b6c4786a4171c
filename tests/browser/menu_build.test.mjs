// A menu built in the page: descriptions and their PNG pictures dropped on
// it come out as the very menu files kestran-menu builds from them, with its
// messages line for line (errors with FILE:LINE:), the shell starts on them
// at once and shows them as the headless host does, and the files built come
// back as one ZIP.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import {
  clockQuery, compareShots, demoDirectory, kestranBinary, openPage, replayHeadless, serve, shot, startBrowser,
  temporaryDirectory, waitForMode,
} from "./support.mjs";

const menuTool = path.join(path.dirname(path.dirname(kestranBinary)), "tools/kestran_menu/kestran-menu");
const picture = (name) => fs.readFileSync(path.join(demoDirectory, "pictures", name + ".png"));
const keptShots = process.env.KESTRAN_PAGE_SHOTS;

// kestran-menu build, natively, on the same files: the messages of each
// build (the sub-menus first, as the page builds them) and the files made.
function buildNatively(files, order) {
  const folder = temporaryDirectory("kestran-native-menu-");
  for (const file of files) fs.writeFileSync(path.join(folder, file.name), file.bytes);
  const lines = [];
  const codes = [];
  for (const description of order) {
    const output = description.replace(/\.toml$/, "").toUpperCase() + ".MNU";
    const run = spawnSync(menuTool, ["build", description, "-o", output], { cwd: folder, encoding: "utf8" });
    codes.push(run.status);
    lines.push(...(run.stdout + run.stderr).split("\n").filter((line) => line !== ""));
  }
  return { folder, lines, codes };
}

// Drops files on the page as a browser does.
async function drop(page, files) {
  await page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const file of list) transfer.items.add(new File([new Uint8Array(file.bytes)], file.name));
    document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files.map((file) => ({ name: file.name, bytes: Array.from(file.bytes) })));
}

const tools = Buffer.from(`[[icon]]
icon = "person.png"
label = "Who am I"
command = "whoami"

[[icon]]
icon = "clock.png"
label = "Main menu"
submenu = "MENU.MNU"
`);
const menu = Buffer.from(`# Two icons and a sub-menu.
[[icon]]
icon = "clock.png"
label = "Date and time"
command = "date"

[[icon]]
icon = "person.png"
label1 = "Tools"
label2 = "sub-menu"
submenu = "TOOLS.MNU"
`);
const ownFiles = [
  { name: "menu.toml", bytes: menu }, { name: "tools.toml", bytes: tools },
  { name: "clock.png", bytes: picture("clock") }, { name: "person.png", bytes: picture("calendar-summer") },
  { name: "PAPER.ICN", bytes: fs.readFileSync(path.join(demoDirectory, "PAPER.ICN")) },
];

describe("a menu built in the page", () => {
  const shots = temporaryDirectory("kestran-built-shots-");
  let server;
  let browser;
  before(async () => {
    server = await serve({ expected: shots });
    browser = await startBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    fs.rmSync(shots, { recursive: true, force: true });
  });

  it("builds the same files with the same messages, starts on them and gives them back as one ZIP", async () => {
    const native = buildNatively(ownFiles, ["tools.toml", "menu.toml"]);
    try {
      assert.deepEqual(native.codes, [0, 0]);
      const page = await openPage(browser.context, `${server.origin}/?${clockQuery}&record=1`);
      await drop(page, ownFiles);
      await page.waitForFunction(() => window.kestran.statusText.startsWith("Your menu"));
      assert.equal(await page.evaluate(() => window.kestran.statusText), "Your menu: MENU.MNU");
      const told = (await page.evaluate(() => window.kestran.menuMessages)).split("\n").filter((line) => !line.startsWith("$ "));
      assert.deepEqual(told.filter((line) => line !== ""), native.lines);
      for (const name of ["MENU.MNU", "TOOLS.MNU"]) {
        const built = Buffer.from(await page.evaluate((file) => Array.from(window.Module.FS.readFile("/own/" + file)), name));
        assert.deepEqual(built, fs.readFileSync(path.join(native.folder, name)), name);
      }
      await page.keyboard.press("Enter");
      await waitForMode(page, "graphics");
      await shot(page, "built-desktop");
      if (keptShots) await page.screenshot({ path: path.join(keptShots, "menu-built-in-the-page.png") });
      const tapes = await page.evaluate(() => window.kestran.tapes);
      const replay = replayHeadless([tapes[tapes.length - 1]], native.folder, shots, "C:\\MENU.MNU");
      assert.equal(replay.status, 3, replay.stderr);
      const results = await compareShots(page, ["built-desktop"], `${server.origin}/expected`);
      assert.deepEqual(results["built-desktop"], { differing: 0, first: null });

      const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download-menu")]);
      const listing = spawnSync("python3", ["-c", `
import sys, zipfile, hashlib
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for i in z.infolist(): print(i.filename, hashlib.sha256(z.read(i)).hexdigest())
`, await download.path()], { encoding: "utf8" });
      assert.equal(listing.status, 0, listing.stderr);
      const expected = ["TOOLS.MNU", "MENU.MNU", "PAPER.ICN"].map((name) => {
        const bytes = name === "PAPER.ICN" ? ownFiles[4].bytes : fs.readFileSync(path.join(native.folder, name));
        return `${name} ${spawnSync("sha256sum", { input: bytes, encoding: "utf8" }).stdout.split(" ")[0]}`;
      });
      assert.deepEqual(listing.stdout.trim().split("\n"), expected);
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      fs.rmSync(native.folder, { recursive: true, force: true });
    }
  });

  it("builds a chosen folder whose description names pictures in a folder of their own", async () => {
    const folder = temporaryDirectory("kestran-menu-folder-");
    try {
      fs.mkdirSync(path.join(folder, "pictures"));
      fs.writeFileSync(path.join(folder, "pictures", "clock.png"), picture("clock"));
      fs.writeFileSync(path.join(folder, "menu.toml"), '[[icon]]\nicon = "pictures/clock.png"\nlabel = "Clock"\ncommand = "date"\n');
      const native = spawnSync(menuTool, ["build", "menu.toml", "-o", "MENU.MNU"], { cwd: folder, encoding: "utf8" });
      assert.equal(native.status, 0, native.stderr);
      // The folder chosen holds the description and its pictures alone.
      const expected = fs.readFileSync(path.join(folder, "MENU.MNU"));
      fs.rmSync(path.join(folder, "MENU.MNU"));
      const page = await openPage(browser.context, `${server.origin}/?${clockQuery}`);
      await page.setInputFiles("#folder", folder);
      await page.waitForFunction(() => window.kestran.statusText.startsWith("Your menu"));
      const built = Buffer.from(await page.evaluate(() => Array.from(window.Module.FS.readFile("/own/MENU.MNU"))));
      assert.deepEqual(built, expected);
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  const faulty = [
    { name: "a description with a mistake in a field", files: [
      { name: "menu.toml", bytes: Buffer.from('[[icon]]\nicon = "clock.png"\nlabel = "Clock"\ncomand = "date"\n') },
      { name: "clock.png", bytes: picture("clock") }] },
    { name: "a description that is no TOML", files: [{ name: "menu.toml", bytes: Buffer.from('[[icon]\nicon = \n') }] },
    { name: "a picture that is no PNG", files: [
      { name: "menu.toml", bytes: Buffer.from('[[icon]]\nicon = "clock.png"\nlabel = "Clock"\ncommand = "date"\n') },
      { name: "clock.png", bytes: Buffer.from("GIF89a, not a PNG at all") }] },
    { name: "a picture that is not there", files: [
      { name: "menu.toml", bytes: Buffer.from('[[icon]]\nicon = "pictures/clock.png"\nlabel = "Clock"\ncommand = "date"\n') }] },
  ];
  for (const { name, files } of faulty) {
    it(`tells kestran-menu's own messages for ${name}, and the page goes on`, async () => {
      const native = buildNatively(files, ["menu.toml"]);
      try {
        assert.notEqual(native.codes[0], 0);
        assert.ok(native.lines.some((line) => line.startsWith("kestran-menu: menu.toml:")), native.lines.join("\n"));
        const page = await openPage(browser.context, `${server.origin}/?${clockQuery}`);
        await drop(page, files);
        await page.waitForFunction(() => window.kestran.statusText.startsWith("Your menu was not built"));
        const told = (await page.evaluate(() => window.kestran.menuMessages)).split("\n");
        assert.deepEqual(told.filter((line) => line !== "" && !line.startsWith("$ ")), native.lines);
        assert.ok(await page.locator("#messages").isVisible());
        await page.keyboard.press("Enter");
        await waitForMode(page, "graphics");
        assert.deepEqual(page.errors, []);
        await page.close();
      } finally {
        fs.rmSync(native.folder, { recursive: true, force: true });
      }
    });
  }
});
