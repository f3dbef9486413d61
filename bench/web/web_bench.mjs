// The page in headless Chromium on one dump: the time from choosing the file to its result ready
// for download, the result's size and SHA-256, and the WebAssembly heap's size at the end (the
// heap only grows: its peak). Prints "SECONDS BYTES SHA256 HEAP".
//   node web_bench.mjs PAGE DUMP WORK
import puppeteer from "puppeteer-core";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [page, dump, work] = process.argv.slice(2).map((path) => resolve(path));
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
  userDataDir: join(work, "profile"), env: { ...process.env, HOME: work },
  args: ["--no-sandbox"] });
try {
  const tab = await browser.newPage();
  // The result stays a Blob in the page; nothing is saved to disk.
  await tab.evaluateOnNewDocument(() => {
    HTMLAnchorElement.prototype.click = function () {};
    const create = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      window.__result = blob;
      return create(blob);
    };
  });
  await tab.goto(pathToFileURL(page).href);
  await tab.waitForSelector("html[data-ready]");
  const input = await tab.$("#files");
  const started = process.hrtime.bigint();
  await input.uploadFile(dump);
  await tab.waitForSelector("#results li.done, #results li.failed", { timeout: 0 });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const [bytes, sha, heap] = await tab.evaluate(async () => {
    const digest = await crypto.subtle.digest("SHA-256", await window.__result.arrayBuffer());
    const hex = [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("");
    return [window.__result.size, hex, document.querySelector("#results li").dataset.heap];
  });
  console.log(`${seconds.toFixed(3)} ${bytes} ${sha} ${heap}`);
} finally {
  await browser.close();
}

