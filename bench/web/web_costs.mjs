// The web page's costs in headless Chromium: the page's files as served
// (raw, gzip and brotli), the time from a page load to the notice shown
// (median of five loads), the main thread's busy time while idle on the
// desktop and in the screen saver (Chromium's Performance.getMetrics
// TaskDuration over SECONDS), and the answer to a key: from the key's
// keydown to the last canvas put it brought (p95 of 20 presses of each
// action, against one animation frame, 16.7 ms; a page turn has the
// shell's own flash of 3 ticks before its page). A measurement, not a test:
//   node bench/web/web_costs.mjs [SECONDS]      (after scripts/test-web or npm ci in tests/browser)
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { clockQuery, openPage, serve, startBrowser, waitForMode, webDirectory } from "../../tests/browser/support.mjs";

const seconds = Number(process.argv[2] || 10);

function sizes() {
  const rows = [];
  let gzipTotal = 0;
  let brotliTotal = 0;
  // Every file the page serves: the ones it loads at once, and those it
  // loads later (the menu builder) or that the browser asks for (the icons,
  // the manifest, the service worker), which its offline copy keeps too.
  for (const name of fs.readdirSync(webDirectory).sort()) {
    const bytes = fs.readFileSync(path.join(webDirectory, name));
    const gzip = zlib.gzipSync(bytes, { level: 9 }).length;
    const brotli = zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    gzipTotal += gzip;
    brotliTotal += brotli;
    rows.push(`| ${name} | ${bytes.length} | ${gzip} | ${brotli} |`);
  }
  rows.push(`| all | | ${gzipTotal} | ${brotliTotal} |`);
  return ["| file | bytes | gzip -9 | brotli 11 |", "|---|---|---|---|", ...rows].join("\n");
}

async function busyShare(page, cdp) {
  const taskDuration = async () =>
    (await cdp.send("Performance.getMetrics")).metrics.find((metric) => metric.name === "TaskDuration").value;
  const before = await taskDuration();
  const start = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const busy = (await taskDuration()) - before;
  return { busyMs: busy * 1000, share: busy / ((Date.now() - start) / 1000) };
}

// Every key's keydown time (a modifier's own keydown aside) and every canvas
// put's but the clock's (a put of status bar rows alone), in the page's clock.
function recordKeysAndPuts() {
  window.answerLog = { keys: [], puts: [] };
  window.addEventListener("keydown", (event) => {
    if (!["Alt", "Control", "Shift", "Meta"].includes(event.key)) window.answerLog.keys.push(performance.now());
  }, { capture: true });
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    const top = args.length >= 7 ? args[4] : 0;
    if (top < 464) window.answerLog.puts.push(performance.now());
  };
}

function p95(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(sorted.length * 0.95) - 1)];
}

// Each action's keys pressed in turn, 300 ms apart (the flash lasts at most
// 165 ms): the last put after each keydown and before the next.
async function keyAnswers(page) {
  const actions = [
    ["page turn (flash + page)", ["PageDown", "PageUp"], 181.7],
    ["highlight move", ["ArrowRight", "ArrowLeft"], 16.7],
    ["pop-up open, close", ["F1", "Escape"], 16.7],
    ["calendar open, close", ["Alt+KeyC", "Escape"], 16.7],
    ["calculator open, close", ["Alt+KeyN", "Escape"], 16.7],
  ];
  const rows = [];
  for (const [name, keys, bound] of actions) {
    await page.evaluate(() => { window.answerLog.keys = []; window.answerLog.puts = []; });
    for (let i = 0; i < 20; ++i) {
      for (const key of keys) {
        await page.keyboard.press(key);
        await page.waitForTimeout(300);
      }
    }
    const log = await page.evaluate(() => window.answerLog);
    const answers = log.keys.map((at, i) => {
      const next = i + 1 < log.keys.length ? log.keys[i + 1] : Infinity;
      const puts = log.puts.filter((put) => put >= at && put < next);
      return puts.length ? puts[puts.length - 1] - at : Infinity;
    });
    const value = p95(answers);
    rows.push(`| ${name} | ${value.toFixed(1)} ms | <= ${bound} ms${value <= bound ? "" : " **over**"} |`);
  }
  return ["| key answer, p95 of 40 presses | value | target |", "|---|---|---|", ...rows].join("\n");
}

const server = await serve();
const browser = await startBrowser();
try {
  console.log(sizes());
  const loads = [];
  for (let i = 0; i < 5; ++i) {
    const page = await openPage(browser.context, `${server.origin}/?${clockQuery}&load=${i}`);
    loads.push(await page.evaluate(() => window.kestran.firstPictureMs));
    await page.close();
  }
  loads.sort((a, b) => a - b);
  console.log(`\nload to the notice shown: median ${loads[2].toFixed(0)} ms (${loads.map((ms) => ms.toFixed(0)).join(", ")})`);

  const page = await openPage(browser.context, `${server.origin}/`);
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send("Performance.enable", { timeDomain: "timeTicks" });
  await page.keyboard.press("Enter");
  await waitForMode(page, "graphics");
  await page.waitForTimeout(2000);
  const desktop = await busyShare(page, cdp);
  console.log(`idle on the desktop, ${seconds} s: main thread busy ${desktop.busyMs.toFixed(1)} ms, ${(desktop.share * 100).toFixed(3)}%`);
  await page.keyboard.press("Tab");
  await page.waitForTimeout(2000);
  const saver = await busyShare(page, cdp);
  console.log(`in the screen saver, ${seconds} s: main thread busy ${saver.busyMs.toFixed(1)} ms, ${(saver.share * 100).toFixed(3)}%`);
  if (page.errors.length) console.log("page errors:", page.errors);

  const answering = await browser.context.newPage();
  await answering.addInitScript(recordKeysAndPuts);
  answering.errors = [];
  await answering.goto(`${server.origin}/?${clockQuery}`);
  await answering.waitForFunction(() => window.kestran && window.kestran.firstPictureMs !== null);
  await answering.keyboard.press("Enter");
  await waitForMode(answering, "graphics");
  await answering.waitForTimeout(2000);
  console.log("\n" + (await keyAnswers(answering)));
} finally {
  await browser.close();
  await server.close();
}
