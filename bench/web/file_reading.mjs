// How fast headless Chromium hands a worker the bytes of a chosen File, with no conversion at all:
// the floor under the page's time. Reads the whole file three ways, in 16 MiB slices through
// FileReaderSync and through Blob.arrayBuffer, and through File.stream(). Prints
// "FILEREADERSYNC ARRAYBUFFER STREAM" in seconds.
//   node file_reading.mjs FILE WORK
import puppeteer from "puppeteer-core";
import { join, resolve } from "node:path";

const [file, work] = process.argv.slice(2).map((path) => resolve(path));
const worker = `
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
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
  userDataDir: join(work, "profile"), env: { ...process.env, HOME: work },
  args: ["--no-sandbox"] });
try {
  const tab = await browser.newPage();
  await tab.setContent('<input type="file" id="file">');
  await tab.evaluate((source) => {
    document.querySelector("#file").onchange = ({ target }) => {
      const reader = new Worker(URL.createObjectURL(new Blob([source])));
      reader.onmessage = ({ data }) => { window.__seconds = data; };
      reader.postMessage(target.files[0]);
    };
  }, worker);
  await (await tab.$("#file")).uploadFile(file);
  await tab.waitForFunction(() => window.__seconds, { timeout: 0 });
  const seconds = await tab.evaluate(() => window.__seconds);
  console.log(seconds.map((s) => s.toFixed(3)).join(" "));
} finally {
  await browser.close();
}
