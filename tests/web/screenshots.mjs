// Screenshots of the web edition in headless Chromium, light and dark, 320 pixels and desktop
// wide, after a file converted and a file failed, for a person to look at; with a LIST name and
// files after them, also the page after those files are chosen at once and settled.
//   node screenshots.mjs PAGE GOOD_FILE BAD_FILE FOLDER [LIST FILE...]
// writes FOLDER/web-{light,dark}-{320,1280}.png [and FOLDER/web-LIST.png]
import puppeteer from "puppeteer-core";
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [page, good, bad, folder] = process.argv.slice(2, 6).map((path) => resolve(path));
const [list, ...listed] = process.argv.slice(6);
mkdirSync(folder, { recursive: true });
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
  userDataDir: join(folder, "profile"), args: ["--no-sandbox"] });
try {
  for (const scheme of ["light", "dark"]) {
    for (const width of [320, 1280]) {
      const tab = await browser.newPage();
      await tab.setViewport({ width, height: 900 });
      await tab.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
      await tab.goto(pathToFileURL(page).href);
      await tab.waitForSelector("html[data-ready]");
      await (await tab.$("#files")).uploadFile(good, bad);
      await tab.waitForFunction(() => document.querySelectorAll("[role=alert]").length === 1 &&
        document.querySelector("#results li.done"));
      await tab.focus("#files");
      await tab.screenshot({ path: join(folder, `web-${scheme}-${width}.png`), fullPage: true });
      await tab.close();
    }
  }
  if (list) {
    const tab = await browser.newPage();
    await tab.setViewport({ width: 1280, height: 900 });
    await tab.evaluateOnNewDocument(() => { HTMLAnchorElement.prototype.click = function () {}; });
    await tab.goto(pathToFileURL(page).href);
    await tab.waitForSelector("html[data-ready]");
    await (await tab.$("#files")).uploadFile(...listed.map((path) => resolve(path)));
    await tab.waitForFunction((count) => document.querySelectorAll("#results li[class]").length ===
      count, {}, listed.length);
    await tab.screenshot({ path: join(folder, `web-${list}.png`), fullPage: true });
    await tab.close();
  }
} finally {
  await browser.close();
}
