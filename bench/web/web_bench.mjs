// The page in a headless browser on one dump, side by side with the same browser reading the same
// file with nothing converted, the floor under the page. Each run, taking turns in one browser:
// the page in a fresh tab, from the file chosen (the input's change event) to its result ready for
// download, then a worker of a fresh tab reading the whole file three ways: in 16 MiB slices
// through FileReaderSync and through Blob.arrayBuffer, and through File.stream(). Both clocks
// start once the page holds the File. Prints a line a run,
//   "page SECONDS BYTES SHA256 HEAP CHECK" and "reads FILEREADERSYNC ARRAYBUFFER STREAM"
// (seconds), HEAP being the WebAssembly heap's size at the end (the heap only grows: its peak),
// CHECK the seconds from the page saying it checks the file to the end (0 where it does not).
//   node web_bench.mjs PAGE DUMP WORK chromium|firefox RUNS
import puppeteer from "puppeteer-core";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [page, dump, work] = process.argv.slice(2, 5).map((path) => resolve(path));
const [label, runs] = [process.argv[5] || "chromium", Number(process.argv[6] || 1)];

const reading = `
onmessage = async ({ data: file }) => {
  const slice = 16 << 20;
  const seconds = [];
  let start = performance.now();
  const sync = new FileReaderSync();
  for (let at = 0; at < file.size; at += slice) sync.readAsArrayBuffer(file.slice(at, at + slice));
  seconds.push((performance.now() - start) / 1000);
  start = performance.now();
  for (let at = 0; at < file.size; at += slice) await file.slice(at, at + slice).arrayBuffer();
  seconds.push((performance.now() - start) / 1000);
  start = performance.now();
  const reader = file.stream().getReader();
  while (!(await reader.read()).done);
  seconds.push((performance.now() - start) / 1000);
  postMessage(seconds);
};`;

async function pageRun(browser) {
  const tab = await browser.newPage();
  // The result stays a Blob in the page; nothing is saved to disk.
  await tab.evaluateOnNewDocument(() => {
    HTMLAnchorElement.prototype.click = function () {};
    const create = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      window.__result = blob;
      return create(blob);
    };
    document.addEventListener("change", () => { window.__chosen = performance.now(); }, true);
    new MutationObserver(() => {
      const label = document.getElementById("progress-label");
      if (!window.__checking && label && label.textContent.startsWith("Checking"))
        window.__checking = performance.now();
      if (!window.__ended && document.querySelector("#results li.done, #results li.failed"))
        window.__ended = performance.now();
    }).observe(document, { subtree: true, childList: true, attributes: true });
  });
  await tab.goto(pathToFileURL(page).href);
  await tab.waitForSelector("html[data-ready]");
  await (await tab.$("#files")).uploadFile(dump);
  await tab.waitForFunction(() => window.__ended, { timeout: 0, polling: 100 });
  const [seconds, bytes, sha, heap, checking] = await tab.evaluate(async () => {
    const digest = await crypto.subtle.digest("SHA-256", await window.__result.arrayBuffer());
    const hex = [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("");
    return [(window.__ended - window.__chosen) / 1000, window.__result.size, hex,
      document.querySelector("#results li").dataset.heap,
      window.__checking ? (window.__ended - window.__checking) / 1000 : 0];
  });
  await tab.close();
  return `page ${seconds.toFixed(3)} ${bytes} ${sha} ${heap} ${checking.toFixed(3)}`;
}

async function readingRun(browser) {
  const tab = await browser.newPage();
  await tab.goto(pathToFileURL(join(work, "reading.html")).href);
  await tab.evaluate((source) => {
    document.querySelector("#file").onchange = ({ target }) => {
      const reader = new Worker(URL.createObjectURL(new Blob([source])));
      reader.onmessage = ({ data }) => { window.__seconds = data; };
      reader.postMessage(target.files[0]);
    };
  }, reading);
  await (await tab.$("#file")).uploadFile(dump);
  await tab.waitForFunction(() => window.__seconds, { timeout: 0, polling: 100 });
  const seconds = await tab.evaluate(() => window.__seconds);
  await tab.close();
  return `reads ${seconds.map((s) => s.toFixed(3)).join(" ")}`;
}

const { writeFileSync } = await import("node:fs");
writeFileSync(join(work, "reading.html"), '<!DOCTYPE html><input type="file" id="file">');
const options = { headless: true, userDataDir: join(work, `profile-${label}`),
  env: { ...process.env, HOME: work } };
const browser = label === "firefox"
  ? await puppeteer.launch({ ...options, browser: "firefox", executablePath: "/usr/bin/firefox-esr" })
  : await puppeteer.launch({ ...options, executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
try {
  for (let run = 0; run < runs; run++) {
    console.log(await pageRun(browser));
    console.log(await readingRun(browser));
  }
} finally {
  await browser.close();
}
