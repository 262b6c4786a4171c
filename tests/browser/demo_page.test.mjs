// The demo desktop in a real browser: real keys and clicks on the canvas,
// and every picture the page showed compared pixel for pixel with the
// headless host's shot of the same steps and clock (the page records what
// it gave the shell as a tape, which the headless host plays).
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import {
  click, clockQuery, compareShots, demoCopy, demoDirectory, openPage, replayHeadless, serve, shot, startBrowser,
  temporaryDirectory, waitForMode,
} from "./support.mjs";

describe("the demo in a page", () => {
  const shots = temporaryDirectory("kestran-shots-");
  let server;
  let browser;
  let page;
  const taken = [];
  async function take(name) {
    await shot(page, name);
    taken.push(name);
  }

  before(async () => {
    server = await serve({ expected: shots });
    browser = await startBrowser();
    page = await openPage(browser.context, `${server.origin}/?${clockQuery}&record=1`);
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    fs.rmSync(shots, { recursive: true, force: true });
  });

  it("shows the notice, then the desktop", async () => {
    assert.equal(await page.evaluate(() => window.kestran.mode), "text");
    await take("notice");
    assert.match(await page.evaluate(() => window.kestran.text), /\S/);
    await page.keyboard.press("Enter");
    await waitForMode(page, "graphics");
    await take("desktop");
  });

  it("moves the highlight and turns the page, with keys and clicks", async () => {
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowDown");
    await take("highlight");
    await page.keyboard.press("PageDown");
    await take("page-two");
    await click(page, "left", 612, 8);
    await take("page-one");
  });

  it("opens the pop-up menu, the calendar and the calculator", async () => {
    await page.keyboard.press("F1");
    await take("pop-up-menu");
    await page.keyboard.press("Escape");
    await page.keyboard.press("Alt+KeyC");
    await take("calendar");
    await page.keyboard.press("Escape");
    await page.keyboard.press("Alt+KeyN");
    await page.keyboard.type("2+3*4=");
    await take("calculator");
    await page.keyboard.press("Escape");
    await take("calculator-closed");
  });

  it("shows a launched command with the page's line, and a key brings the desktop back", async () => {
    // The second icon of the first page: Date and time, whose command is `date`.
    await click(page, "left", 120, 40);
    await waitForMode(page, "text");
    const text = await page.evaluate(() => window.kestran.text);
    assert.match(text, /^C:\\>date$/m);
    assert.match(text, /A web page cannot run DOS commands\. Press a key to go back to the desktop\./);
    await page.keyboard.press("Space");
    await waitForMode(page, "graphics");
    await take("desktop-again");
  });

  it("shows what the headless host shows, pixel for pixel", async () => {
    const tapes = await page.evaluate(() => window.kestran.tapes);
    assert.equal(tapes.length, 2, "one tape a start of the shell");
    const replay = replayHeadless(tapes, demoCopy(), shots);
    assert.equal(replay.status, 3, replay.stderr);
    const results = await compareShots(page, taken, `${server.origin}/expected`);
    for (const name of taken) assert.deepEqual(results[name], { differing: 0, first: null }, name);
    assert.deepEqual(page.errors, []);
  });

  it("wakes the shell on the idle desktop no sooner than it asked", async () => {
    // Each wait the host asks for and the timer the page sets for it.
    const waits = await page.evaluate(async () => {
      const host = window.Module.kestranPage;
      const wait = host.wait;
      const timeout = window.setTimeout;
      const seen = [];
      let asked = null;
      host.wait = (ms, wake) => {
        asked = ms;
        wait.call(host, ms, wake);
        asked = null;
      };
      window.setTimeout = (callback, delay) => {
        if (asked !== null) seen.push({ asked, delay });
        return timeout(callback, delay);
      };
      await new Promise((resolve) => timeout(resolve, 2500));
      host.wait = wait;
      window.setTimeout = timeout;
      return seen;
    });
    assert.ok(waits.length >= 2, `${waits.length} waits in 2.5 s`);
    // A timer's fraction of a millisecond would be dropped: it would wake the host early.
    for (const { asked, delay } of waits) assert.ok(Number.isInteger(delay) && delay >= asked, `${delay} ms for ${asked} ms`);
  });

  it("keeps Fixed Paper over a reload, and gives PAPER.ICN back as a download", async () => {
    const saves = await page.evaluate(() => window.kestran.paperSaves);
    await page.keyboard.press("Alt+KeyW");
    await page.keyboard.press("Alt+KeyF");
    await page.waitForFunction((before) => window.kestran.paperSaves > before, saves);
    const kept = Buffer.from(await page.evaluate(() => Array.from(window.Module.FS.readFile("/drive/PAPER.ICN"))));
    assert.notDeepEqual(kept, fs.readFileSync(path.join(demoDirectory, "PAPER.ICN")));
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#paper")]);
    assert.deepEqual(fs.readFileSync(await download.path()), kept);

    await page.reload();
    await page.waitForFunction(() => window.kestran && window.kestran.firstPictureMs !== null);
    await page.keyboard.press("Enter");
    await waitForMode(page, "graphics");
    await shot(page, "reloaded");
    const tapes = await page.evaluate(() => window.kestran.tapes);
    // The kept wallpaper shows again; the demo's own would not.
    const keptShots = temporaryDirectory("kestran-kept-");
    const demoShots = temporaryDirectory("kestran-demo-");
    try {
      assert.equal(replayHeadless(tapes, demoCopy(kept), keptShots).status, 3);
      assert.equal(replayHeadless(tapes, demoCopy(), demoShots).status, 3);
      fs.copyFileSync(path.join(keptShots, "reloaded.png"), path.join(shots, "reloaded-kept.png"));
      fs.copyFileSync(path.join(demoShots, "reloaded.png"), path.join(shots, "reloaded-demo.png"));
    } finally {
      fs.rmSync(keptShots, { recursive: true, force: true });
      fs.rmSync(demoShots, { recursive: true, force: true });
    }
    const url = `${server.origin}/expected`;
    const withKept = await page.evaluate(([u]) => window.kestran.compareShot("reloaded", u + "/reloaded-kept.png"), [url]);
    const withDemo = await page.evaluate(([u]) => window.kestran.compareShot("reloaded", u + "/reloaded-demo.png"), [url]);
    assert.deepEqual(withKept, { differing: 0, first: null });
    assert.ok(withDemo.differing > 10000, `the demo's own wallpaper differs in ${withDemo.differing} pixels only`);
  });
});
