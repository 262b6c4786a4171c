// The page as visitors meet it: a phone upright and on its side and a
// laptop window (the picture fits and fills, clear of the page's bars),
// taps and a long press and the on-screen keys on a phone, the device's own
// keyboard, and the page opened again with the network gone. What the
// phone's taps and keys showed is compared with the headless host's shots
// of the same steps. KESTRAN_PAGE_SHOTS=DIR keeps screenshots of each there.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import {
  clockQuery, compareShots, demoCopy, openPage, pointAt, replayHeadless, serve, shot, startBrowser,
  temporaryDirectory, waitForMode, webDirectory,
} from "./support.mjs";

const keptShots = process.env.KESTRAN_PAGE_SHOTS;
async function screenshot(page, name) {
  if (keptShots) await page.screenshot({ path: path.join(keptShots, name + ".png") });
}

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const devices = [
  { name: "phone-upright", device: phone },
  { name: "phone-on-its-side", device: { ...phone, viewport: { width: 844, height: 390 } } },
  { name: "laptop-window", device: { viewport: { width: 1280, height: 900 }, deviceScaleFactor: 1 } },
  // Fewer device pixels than the picture has: shrunk to fit, not cut.
  { name: "small-phone", device: { ...phone, viewport: { width: 360, height: 740 }, deviceScaleFactor: 1.5 } },
];

// The rule every host follows: a whole scale when it is at least 80 % of the
// largest 4:3 picture that fits, else that largest picture.
function expectedSize(roomWidth, roomHeight) {
  const exact = Math.min(roomWidth / 640, roomHeight / 480);
  const whole = Math.floor(exact);
  if (whole >= 1 && whole >= 0.8 * exact) return { width: 640 * whole, height: 480 * whole };
  return { width: Math.min(roomWidth, Math.round(640 * exact)), height: Math.min(roomHeight, Math.round(480 * exact)) };
}

describe("the page on a phone and a laptop", () => {
  let server;
  before(async () => {
    server = await serve();
  });
  after(async () => server?.close());

  for (const { name, device } of devices) {
    it(`fits and fills the picture on a ${name.replace(/-/g, " ")}, clear of the page's bars`, async () => {
      const browser = await startBrowser(device);
      try {
        const page = await openPage(browser.context, `${server.origin}/?${clockQuery}&fast=1`);
        await page.keyboard.press("Enter");
        await waitForMode(page, "graphics");
        // The wallpaper laid: the desktop whole in the screenshot.
        await page.waitForTimeout(1500);
        const layout = await page.evaluate(() => {
          const rect = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
          return { fit: window.kestran.fit, stage: rect("stage"), box: rect("box"), top: rect("top"),
                   controls: rect("controls"), keysShown: !document.getElementById("keys").hidden };
        });
        const ratio = device.deviceScaleFactor;
        const room = { width: Math.floor(layout.stage.width * ratio), height: Math.floor(layout.stage.height * ratio) };
        const expected = expectedSize(room.width, room.height);
        assert.deepEqual({ width: layout.fit.width, height: layout.fit.height }, expected, JSON.stringify(room));
        // Filled: the picture takes the room's whole width or height (within a whole scale's rounding).
        const share = Math.max(layout.fit.width / room.width, layout.fit.height / room.height);
        assert.ok(layout.fit.width <= room.width && layout.fit.height <= room.height, "larger than the room");
        assert.ok(share >= 0.8, `the picture takes ${share} of the room`);
        // Never under the bars.
        const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        for (const bar of ["top", "controls"]) assert.ok(!overlaps(layout.box, layout[bar]), `under #${bar}`);
        assert.ok(layout.box.left >= layout.stage.left - 0.01 && layout.box.right <= layout.stage.right + 0.01);
        assert.ok(layout.box.top >= layout.stage.top - 0.01 && layout.box.bottom <= layout.stage.bottom + 0.01);
        assert.equal(layout.keysShown, device.hasTouch === true, "the on-screen keys on touch devices alone");
        if (name !== "small-phone") await screenshot(page, name);
        assert.deepEqual(page.errors, []);
      } finally {
        await browser.close();
      }
    });
  }
});

describe("a phone's taps, long press and keys", () => {
  const shots = temporaryDirectory("kestran-touch-shots-");
  let server;
  let browser;
  let page;
  const taken = [];
  async function take(name) {
    await shot(page, name);
    taken.push(name);
  }
  async function tap(x, y) {
    const point = await pointAt(page, x, y);
    await page.touchscreen.tap(point.x, point.y);
  }
  async function key(name) {
    await page.getByRole("button", { name, exact: true }).tap();
  }

  before(async () => {
    server = await serve({ expected: shots });
    browser = await startBrowser(phone);
    page = await openPage(browser.context, `${server.origin}/?${clockQuery}&record=1`);
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    fs.rmSync(shots, { recursive: true, force: true });
  });

  it("takes a tap on the notice as a key", async () => {
    await tap(320, 240);
    await waitForMode(page, "graphics");
    await take("touch-desktop");
  });

  it("names every button", async () => {
    const unnamed = await page.evaluate(() => Array.from(document.querySelectorAll("button, label[for]"))
      .filter((element) => !(element.getAttribute("aria-label") || element.textContent).trim())
      .map((element) => element.outerHTML));
    assert.deepEqual(unnamed, []);
    for (const name of ["Esc", "Enter", "F1", "Tab", "PgUp", "PgDn", "Left arrow", "Up arrow", "Down arrow",
                        "Right arrow", "Home", "End"]) {
      assert.equal(await page.getByRole("button", { name, exact: true }).count(), 1, name);
    }
    for (const letter of "WSFRCN") assert.equal(await page.getByRole("button", { name: new RegExp(`^Alt\\+${letter}\\b`) }).count(), 1);
  });

  it("taps the page buttons and the keys", async () => {
    await tap(630, 8);  // ">>"
    await take("touch-page-two");
    await key("PgUp");
    await key("Right arrow");
    await key("Down arrow");
    await take("touch-highlight");
    await key("Home");
    await take("touch-home");
  });

  it("opens the pop-up menu by its F1 button and the calendar, and takes a long press as a right click", async () => {
    await key("F1");
    await take("touch-pop-up-menu");
    await key("Esc");
    await page.getByRole("button", { name: /^Alt\+C\b/ }).tap();
    await take("touch-calendar");
    // A right click on the month name shows the next month.
    const month = await pointAt(page, 255, 167);
    const session = await page.context().newCDPSession(page);
    await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: month.x, y: month.y }] });
    await page.waitForTimeout(800);
    await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await take("touch-calendar-next-month");
    await tap(30, 400);  // a tap anywhere else closes it
    await take("touch-calendar-closed");
  });

  it("types with the device's own keyboard into the calculator", async () => {
    await page.getByRole("button", { name: /^Alt\+N\b/ }).tap();
    await page.getByRole("button", { name: /^Keyboard\b/ }).tap();
    assert.equal(await page.evaluate(() => document.activeElement.id), "typing");
    await page.keyboard.type("2+3*4=");
    await take("touch-calculator");
    await key("Esc");
  });

  it("taps an icon, and a tap brings the desktop back", async () => {
    await tap(120, 40);  // Date and time
    await waitForMode(page, "text");
    assert.match(await page.evaluate(() => window.kestran.text), /^C:\\>date$/m);
    await tap(320, 240);
    await waitForMode(page, "graphics");
    await take("touch-desktop-again");
  });

  it("shows what the headless host shows for the same steps, pixel for pixel", async () => {
    const tapes = await page.evaluate(() => window.kestran.tapes);
    const replay = replayHeadless(tapes, demoCopy(), shots);
    assert.equal(replay.status, 3, replay.stderr);
    const results = await compareShots(page, taken, `${server.origin}/expected`);
    for (const name of taken) assert.deepEqual(results[name], { differing: 0, first: null }, name);
    // The steps did what they say: each shot differs from the one before.
    for (let i = 1; i < taken.length; ++i) {
      const same = await page.evaluate(([a, b]) => {
        const x = window.kestran.shots[a].data;
        const y = window.kestran.shots[b].data;
        return x.every((value, index) => value === y[index]);
      }, [taken[i - 1], taken[i]]);
      assert.ok(!same, `${taken[i]} shows what ${taken[i - 1]} showed`);
    }
    assert.deepEqual(page.errors, []);
  });
});

describe("the page offline", () => {
  it("opens again after one visit with the network gone", async () => {
    const server = await serve();
    const browser = await startBrowser();
    try {
      const page = await openPage(browser.context, `${server.origin}/?${clockQuery}`);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await server.close();
      const offline = await fetch(server.origin).then(() => "answered", () => "no server");
      assert.equal(offline, "no server");
      await page.reload();
      await page.waitForFunction(() => window.kestran && window.kestran.firstPictureMs !== null);
      await page.keyboard.press("Enter");
      await waitForMode(page, "graphics");
      await screenshot(page, "offline-reload");
      assert.deepEqual(page.errors, []);
    } finally {
      await browser.close();
    }
  });
});

describe("a new build of the page", () => {
  it("replaces the old one whole, and a page never mixes the two", async () => {
    const copy = temporaryDirectory("kestran-page-copy-");
    fs.cpSync(webDirectory, copy, { recursive: true });
    const server = await serve({ copy });
    const browser = await startBrowser();
    // Which build served a page: the worker's cache, the page and its script.
    async function builds(page) {
      return page.evaluate(async () => ({
        page: document.documentElement.dataset.build || "old",
        script: window.kestranTestBuild || "old",
        caches: (await caches.keys()).filter((name) => name.startsWith("kestran-")).length,
      }));
    }
    try {
      let page = await openPage(browser.context, `${server.origin}/copy/?${clockQuery}`);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      // The next build: each file of it tells itself apart.
      const edit = (name, change) => fs.writeFileSync(path.join(copy, name), change(fs.readFileSync(path.join(copy, name), "utf8")));
      edit("index.html", (text) => text.replace("<html lang=\"en\">", "<html lang=\"en\" data-build=\"new\">"));
      edit("kestran-page.js", (text) => text + "\nwindow.kestranTestBuild = \"new\";\n");
      edit("service-worker.js", (text) => text.replace(/const version = "[^"]*"/, "const version = \"next\""));
      // The browser looks for a new worker (as it does at a visit, now at once), and
      // fetches the new build beside the old.
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        const worker = registration.installing || registration.waiting;
        if (worker && worker.state !== "installed") {
          await new Promise((resolve) => worker.addEventListener("statechange", () => worker.state === "installed" && resolve()));
        }
      });
      // A page still open goes on with the old build's files: the builder
      // it loads late is the old one too.
      assert.deepEqual(await page.evaluate(async () => {
        const script = await (await fetch("kestran-page.js")).text();
        return [script.includes("kestranTestBuild"), (await caches.keys()).length];
      }), [false, 2]);
      // Reloaded (the new build may take over then, or at the next visit): one build, whole.
      await page.reload();
      await page.waitForFunction(() => window.kestran && window.kestran.firstPictureMs !== null);
      const reloaded = await builds(page);
      assert.equal(reloaded.page, reloaded.script, "a page of two builds");
      await page.close();
      // Once no page of the old build is open, the new one takes over.
      let seen = null;
      for (let attempt = 0; attempt < 20; ++attempt) {
        page = await openPage(browser.context, `${server.origin}/copy/?${clockQuery}`);
        seen = await builds(page);
        assert.equal(seen.page, seen.script, "a page of two builds");
        await page.close();
        if (seen.page === "new" && seen.caches === 1) break;
        await new Promise((resolve) => setTimeout(resolve, 250));
      }
      assert.deepEqual(seen, { page: "new", script: "new", caches: 1 });
    } finally {
      await browser.close();
      await server.close();
      fs.rmSync(copy, { recursive: true, force: true });
    }
  });
});
