// What the browser tests share: the page's files served on 127.0.0.1,
// Debian's Chromium started headless, clicks at the picture's pixels, and
// the headless host run on a recorded tape for the same pictures.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const repository = path.resolve(here, "../..");
export const webDirectory = process.env.KESTRAN_WEB_DIR || path.join(repository, "build-web");
const nativeBuild = process.env.KESTRAN_BUILD_DIR || path.join(repository, "build");
export const kestranBinary = path.join(nativeBuild, "app/kestran");
export const demoDirectory = path.join(nativeBuild, "demo");
export const clock = "2026-12-21 10:00:00";
export const clockQuery = "clock=2026-12-21T10:00:00";

const types = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png",
  ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
};

// Serves the page at / and each extra folder at /NAME/; stops with the returned close().
export async function serve(extra = {}) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    let root = webDirectory;
    let file = decodeURIComponent(url.pathname);
    for (const [name, folder] of Object.entries(extra)) {
      if (file.startsWith("/" + name + "/")) {
        root = folder;
        file = file.slice(name.length + 1);
      }
    }
    if (file.endsWith("/")) file += "index.html";
    const full = path.join(root, path.normalize(file));
    if (!full.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(full, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "content-type": types[path.extname(full)] || "application/octet-stream" });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => server.close(r)) };
}

function chromiumPath() {
  if (process.env.KESTRAN_CHROMIUM) return process.env.KESTRAN_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    const found = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  throw new Error("no Chromium on PATH (set KESTRAN_CHROMIUM)");
}

// Headless Chromium with a profile of its own, no network but 127.0.0.1.
// `device`: the window's size, device pixels to a CSS pixel and touch, as
// Playwright's context options (viewport, deviceScaleFactor, hasTouch, isMobile).
export async function startBrowser(device = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kestran-chromium-"));
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), headless: true, args, viewport: { width: 1300, height: 1040 }, acceptDownloads: true,
    ...device,
  });
  return { context, close: async () => { await context.close(); fs.rmSync(profile, { recursive: true, force: true }); } };
}

// Opens the page and waits for its first picture; page errors are collected.
export async function openPage(context, url) {
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  await page.goto(url);
  await page.waitForFunction(() => window.kestran && window.kestran.firstPictureMs !== null);
  return page;
}

// The page's client point at the middle of picture pixel (x, y): the
// middle of the device pixels its block covers (hosts/common/picture_fit).
export async function pointAt(page, x, y) {
  return page.evaluate(([px, py]) => {
    const fit = window.kestran.fit;
    const stage = document.getElementById("stage").getBoundingClientRect();
    const start = (origin, size, count, n) => origin + Math.floor((n * size + count / 2 - 1) / count);
    const left = start(fit.left, fit.width, 640, px);
    const right = start(fit.left, fit.width, 640, px + 1);
    const top = start(fit.top, fit.height, 480, py);
    const bottom = start(fit.top, fit.height, 480, py + 1);
    return { x: stage.left + (left + right) / 2 / fit.ratio, y: stage.top + (top + bottom) / 2 / fit.ratio };
  }, [x, y]);
}

export async function click(page, button, x, y) {
  const point = await pointAt(page, x, y);
  await page.mouse.click(point.x, point.y, { button });
}

// A shot taken where the shell next waits for input.
export function shot(page, name) {
  return page.evaluate((shotName) => window.kestran.shot(shotName), name);
}

export function waitForMode(page, mode) {
  return page.waitForFunction((wanted) => window.kestran.mode === wanted, mode);
}

// A copy of the demo drive (the headless run writes PAPER.ICN there as the page does).
export function demoCopy(paper) {
  const drive = fs.mkdtempSync(path.join(os.tmpdir(), "kestran-drive-"));
  for (const file of ["MAIN.MNU", "TOOLS.MNU", "PAPER.ICN"]) fs.copyFileSync(path.join(demoDirectory, file), path.join(drive, file));
  if (paper) fs.writeFileSync(path.join(drive, "PAPER.ICN"), paper);
  return drive;
}

// The headless host on the page's recorded tapes (one a start, as --loop
// plays them), with the same clock and drive: its shots go to `shots`. The
// last tape ends where the shell waits for input (exit code 3).
export function replayHeadless(tapes, drive, shots, menu = "C:\\MAIN") {
  // The menu first: --tape takes every word after it.
  const args = [menu, "--headless", "--shots", shots, "--clock", clock, "--drive", `C=${drive}`];
  if (tapes.length > 1) args.push("--loop");
  tapes.forEach((text, index) => {
    const tape = path.join(shots, `run-${index}.tape`);
    fs.writeFileSync(tape, text);
    args.push("--tape", tape);
  });
  return spawnSync(kestranBinary, args, { encoding: "utf8", timeout: 60000 });
}

// Each shot the page took against the headless host's: the differing pixels.
export async function compareShots(page, names, shotsUrl) {
  const results = {};
  for (const name of names) {
    results[name] = await page.evaluate(([shotName, url]) => window.kestran.compareShot(shotName, url), [name, `${shotsUrl}/${name}.png`]);
  }
  return results;
}

export function temporaryDirectory(prefix) { return fs.mkdtempSync(path.join(os.tmpdir(), prefix)); }
export { execFileSync };
