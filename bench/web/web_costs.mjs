// The web page's costs in headless Chromium: the page's files as served
// (raw, gzip and brotli), the time from a page load to the notice shown
// (median of five loads), and the main thread's busy time while idle on the
// desktop and in the screen saver (Chromium's Performance.getMetrics
// TaskDuration over SECONDS). A measurement, not a test:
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
} finally {
  await browser.close();
  await server.close();
}
