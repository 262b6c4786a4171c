// A menu author's own files on the page: chosen or dropped, the shell starts
// again on them and shows them as the headless host does; a malformed menu
// file gives the shell's own message, and the page goes on.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import {
  clock, clockQuery, compareShots, demoDirectory, kestranBinary, openPage, replayHeadless, serve, shot, startBrowser,
  temporaryDirectory, waitForMode,
} from "./support.mjs";

const demoMenu = fs.readFileSync(path.join(demoDirectory, "MAIN.MNU"));

// What the headless host writes for the same menu file: the shell's own lines.
function headlessLines(menu) {
  const drive = temporaryDirectory("kestran-menu-");
  try {
    fs.writeFileSync(path.join(drive, "MAIN.MNU"), menu);
    const run = spawnSync(kestranBinary, ["C:\\MAIN", "--headless", "--tape", "-", "--clock", clock, "--drive", `C=${drive}`],
                          { input: "key Enter\n", encoding: "utf8" });
    return run.stdout.split("\n").filter((line) => line.trim() !== "");
  } finally {
    fs.rmSync(drive, { recursive: true, force: true });
  }
}

// Drops files on the page as a browser does: a drop event with their DataTransfer.
async function drop(page, files) {
  await page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const file of list) transfer.items.add(new File([new Uint8Array(file.bytes)], file.name));
    document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files.map((file) => ({ name: file.name, bytes: Array.from(file.bytes) })));
}

describe("a menu author's own files", () => {
  const shots = temporaryDirectory("kestran-own-shots-");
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

  const malformed = [
    { name: "not a menu at all", bytes: Buffer.from("garbage") },
    { name: "a menu cut short", bytes: demoMenu.subarray(0, 100) },
    { name: "an empty file", bytes: Buffer.alloc(0) },
  ];
  for (const menu of malformed) {
    it(`gives the shell's own message for ${menu.name}, and the page goes on`, async () => {
      const page = await openPage(browser.context, `${server.origin}/?${clockQuery}`);
      await page.setInputFiles("#files", [{ name: "MAIN.MNU", mimeType: "application/octet-stream", buffer: menu.bytes }]);
      await page.waitForFunction(() => window.kestran.text.includes("Kestran has ended."));
      const text = await page.evaluate(() => window.kestran.text);
      const expected = headlessLines(menu.bytes);
      assert.ok(expected.length > 0);
      for (const line of expected) assert.ok(text.includes(line), `the page does not show "${line}":\n${text}`);
      // The demo comes back from the page's button.
      const pictures = await page.evaluate(() => window.kestran.pictures);
      await page.click("#demo");
      await page.waitForFunction((before) => window.kestran.pictures > before && !window.kestran.text.includes("ERROR"), pictures);
      await page.keyboard.press("Enter");
      await waitForMode(page, "graphics");
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  it("starts again on a dropped menu and PAPER.ICN and shows them as the headless host does", async () => {
    const page = await openPage(browser.context, `${server.origin}/?${clockQuery}&record=1`);
    const own = [
      { name: "MAIN.MNU", bytes: fs.readFileSync(path.join(demoDirectory, "TOOLS.MNU")) },
      { name: "PAPER.ICN", bytes: fs.readFileSync(path.join(demoDirectory, "PAPER.ICN")) },
    ];
    await drop(page, own);
    await page.waitForFunction(() => window.kestran.tapes.length >= 1 && window.kestran.statusText.startsWith("Your menu"));
    await shot(page, "own-notice");
    await page.keyboard.press("Enter");
    await waitForMode(page, "graphics");
    await shot(page, "own-desktop");
    const tapes = await page.evaluate(() => window.kestran.tapes);
    const drive = temporaryDirectory("kestran-own-");
    try {
      for (const file of own) fs.writeFileSync(path.join(drive, file.name), file.bytes);
      assert.equal(replayHeadless([tapes[tapes.length - 1]], drive, shots).status, 3);
      const results = await compareShots(page, ["own-notice", "own-desktop"], `${server.origin}/expected`);
      assert.deepEqual(results["own-desktop"], { differing: 0, first: null });
      assert.deepEqual(results["own-notice"], { differing: 0, first: null });
    } finally {
      fs.rmSync(drive, { recursive: true, force: true });
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it("takes no dropped file whose name is a path or whose size no menu file has, and writes none", async () => {
    const page = await openPage(browser.context, `${server.origin}/?${clockQuery}`);
    for (const name of ["../MAIN.MNU", "sub/MAIN.MNU", "..", "a\\MAIN.MNU"]) {
      await drop(page, [{ name, bytes: demoMenu }]);
      await page.waitForFunction(() => window.kestran.statusText.startsWith("A dropped file's name cannot be used"));
      await page.evaluate(() => { window.kestran.statusText = ""; });
    }
    // As large as no menu file nor PAPER.ICN can be (made in the page: 18 MB).
    await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(32767 * 555 + 2)], "MAIN.MNU"));
      document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    });
    await page.waitForFunction(() => window.kestran.statusText.includes("is larger than any menu file"));
    const written = await page.evaluate(() =>
      ["/MAIN.MNU", "/own/MAIN.MNU", "/sub", "/own/sub", "/a\\MAIN.MNU"].filter((name) => Module.FS.analyzePath(name).exists));
    assert.deepEqual(written, []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  it("lets no address choose the drive's folder nor the access password", async () => {
    // ?drive=/proc/self would be the drive C: of the run; the demo is.
    const drive = await openPage(browser.context, `${server.origin}/?${clockQuery}&drive=/proc/self`);
    await drive.keyboard.press("Enter");
    await waitForMode(drive, "graphics");
    assert.equal(await drive.evaluate(() => window.kestran.text.includes("ERROR")), false);
    await drive.close();
    // ?menu=C:\MAIN /SECRET: the menu, and EXIT asks for no password.
    const menu = await openPage(browser.context, `${server.origin}/?${clockQuery}&menu=C:%5CMAIN%20/SECRET`);
    await menu.keyboard.press("Enter");
    await waitForMode(menu, "graphics");
    await menu.keyboard.press("Escape");
    await menu.waitForFunction(() => window.kestran.text.includes("Kestran has ended."));
    assert.deepEqual(menu.errors, []);
    await menu.close();
  });
});
