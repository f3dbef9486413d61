// The web edition in real browsers, headless: each row runs in each browser, on the page opened
// from disk (file://) and from a static server on 127.0.0.1, each time in a fresh tab. The page's
// results are compared with what the command-line companion gives for the same files, and not one
// request may leave the page: requests are intercepted, the page's policy violations counted, and
// the server's log read.
//   node web_test.mjs PAGE VOREL_CONVERT WORK_FOLDER
// Prints a line for each row and ends with "web rows: N passed, M failed".
import puppeteer from "puppeteer-core";
import { spawn } from "node:child_process";
import { closeSync, copyFileSync, existsSync, mkdirSync, openSync, readFileSync, readdirSync, rmSync, statSync,
  writeFileSync, writeSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { createInterface } from "node:readline";
import { makeFixtures } from "./fixtures.mjs";

const [pageFile, vorelConvert, work] = process.argv.slice(2).map((path) => resolve(path));
const kWait = 120000; // generous: the machine may be busy
const fixtures = makeFixtures(join(work, "fixtures"), vorelConvert);

// The page served from a folder of its own, by a server whose log the rows read.
const served = join(work, "served");
mkdirSync(served, { recursive: true });
copyFileSync(pageFile, join(served, "vorel-converter.html"));
const serverLog = join(work, "server.log");
writeFileSync(serverLog, "");
const server = spawn(process.execPath, [new URL("./server.mjs", import.meta.url).pathname, served,
  serverLog], { stdio: ["ignore", "pipe", "inherit"] });
const port = await new Promise((resolvePort, reject) => {
  server.on("exit", (code) => reject(new Error(`the server ended (${code})`)));
  createInterface({ input: server.stdout }).on("line", (line) => {
    const match = /^listening (\d+)$/.exec(line);
    if (match) resolvePort(Number(match[1]));
  });
});

const origins = {
  file: pathToFileURL(join(served, "vorel-converter.html")).href,
  http: `http://127.0.0.1:${port}/vorel-converter.html`,
};

// Installed in every tab before the page's scripts: what the rows read back. The results the page
// offers for download (each link clicked: its name and its Blob), and the page's policy violations.
function watchPage(pickers) {
  window.__downloads = [];
  // A Blob's bytes as base64, to bring them back to the test.
  window.__base64Of = async (blob) => {
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  window.__violations = [];
  const blobs = new Map();
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = (object) => {
    const url = createObjectURL(object);
    blobs.set(url, object);
    return url;
  };
  // A revoked URL no longer gives its Blob: a link to it is dead.
  const revokeObjectURL = URL.revokeObjectURL;
  URL.revokeObjectURL = (url) => {
    blobs.delete(url);
    return revokeObjectURL(url);
  };
  // The Blob behind each result's link in the list, where it is still alive.
  window.__linkedBlobs = () => [...document.querySelectorAll("#results a[download]")].map(
    (link) => ({ name: link.download, blob: blobs.get(link.href) }));
  // Timers of 10 s or more wait for __passTime(), which runs them at once: a row sees what the
  // page does once a minute has passed without waiting for it.
  const setTimeoutAsGiven = window.setTimeout;
  const later = [];
  window.setTimeout = (run, delay, ...rest) => {
    if (delay >= 10000) {
      later.push(() => run(...rest));
      return 0;
    }
    return setTimeoutAsGiven(run, delay, ...rest);
  };
  window.__passTime = () => {
    for (const run of later.splice(0)) run();
  };
  const click = HTMLAnchorElement.prototype.click;
  HTMLAnchorElement.prototype.click = function () {
    if (this.download) window.__downloads.push({ name: this.download, blob: blobs.get(this.href) });
    return click.call(this);
  };
  document.addEventListener("securitypolicyviolation", (event) => {
    window.__violations.push(`${event.violatedDirective} ${event.blockedURI}`);
  });
  if (pickers === "absent") {
    for (const name of ["showDirectoryPicker", "showSaveFilePicker", "showOpenFilePicker"]) {
      delete Window.prototype[name];
      delete window[name];
    }
  } else if (pickers === "private folder") {
    // The folder picker answers with a folder of the origin-private file system.
    window.showDirectoryPicker = async () =>
      (await navigator.storage.getDirectory()).getDirectoryHandle("results", { create: true });
  }
}

// Every tab: a fresh page with requests intercepted; only the page itself may be loaded.
async function openPage(browser, origin, pickers = "as the browser has them") {
  const page = await browser.newPage();
  const requests = [];
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    const url = request.url();
    // The page itself, and what it holds inline (its icon, a data: URL): no network either.
    if (url === origins[origin] || url.startsWith("data:")) {
      request.continue();
    } else {
      requests.push(url);
      request.abort();
    }
  });
  page.on("pageerror", (error) => requests.push(`page error: ${error.message}`));
  await page.evaluateOnNewDocument(watchPage, pickers);
  await page.goto(origins[origin]);
  await page.waitForSelector("html[data-ready]", { timeout: kWait });
  return { page, requests };
}

async function closePage({ page, requests }) {
  const violations = await page.evaluate(() => window.__violations);
  await page.close();
  if (requests.length) throw new Error(`requests left the page: ${requests.join(", ")}`);
  if (violations.length) throw new Error(`the page's policy was violated: ${violations.join(", ")}`);
}

async function setDirection(page, direction, crlf = false) {
  await page.click(`input[name=direction][value=${direction}]`);
  if (direction === "dump" && crlf) await page.click("#crlf");
}

async function choose(page, ...paths) {
  const input = await page.$("#files");
  await input.uploadFile(...paths);
}

// Waits until the page has settled `count` files, and returns its list's lines.
async function settled(page, count) {
  await page.waitForFunction((count) => {
    const items = [...document.querySelectorAll("#results li")];
    return items.length === count &&
      items.every((item) => /download started|saved in|failed|cancelled/.test(item.textContent));
  }, { timeout: kWait }, count);
  return page.$$eval("#results li", (items) => items.map((item) => item.textContent));
}

// Chooses files and waits until the page has settled `count` in all.
async function settledAfter(page, count, ...paths) {
  await choose(page, ...paths);
  return settled(page, count);
}

async function downloads(page) {
  return page.evaluate(async () => {
    const read = window.__base64Of;
    const all = [];
    for (const { name, blob } of window.__downloads) all.push({ name, bytes: await read(blob) });
    return all;
  }).then((all) => all.map(({ name, bytes }) => ({ name, bytes: Buffer.from(bytes, "base64") })));
}

async function alerts(page) {
  return page.$$eval("[role=alert]", (items) => items.map((item) => item.textContent));
}

function expectBytes(actual, expected, what) {
  if (!Buffer.from(actual).equals(Buffer.from(expected)))
    throw new Error(`${what}: ${actual.length} bytes differ from the ${expected.length} expected`);
}

function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: got ${a}, expected ${e}`);
}

async function expectDownloads(page, expected) {
  const got = await downloads(page);
  expectEqual(got.map(({ name }) => name), expected.map(({ name }) => name), "downloads");
  got.forEach(({ name, bytes }, i) => expectBytes(bytes, expected[i].bytes, name));
}

const rows = [
  {
    name: "a dump converts to the bytes vorel-convert gives",
    async run(browser, origin) {
      const tab = await openPage(browser, origin);
      await choose(tab.page, fixtures.dump.path, fixtures.board.path);
      const lines = await settled(tab.page, 2);
      await expectDownloads(tab.page, [fixtures.dump.image, fixtures.board.image]);
      expectEqual(await alerts(tab.page), [], "alerts");
      if (!lines.every((line) => line.endsWith("download started"))) throw new Error(lines.join("; "));
      return tab;
    },
  },
  {
    name: "an image to its dump (-d, LF and CR LF) and back",
    async run(browser, origin) {
      const tab = await openPage(browser, origin);
      await setDirection(tab.page, "dump");
      await choose(tab.page, fixtures.image.path);
      await settled(tab.page, 1);
      await setDirection(tab.page, "dump", true);
      await choose(tab.page, fixtures.image.path);
      await settled(tab.page, 2);
      await expectDownloads(tab.page, [fixtures.image.dump, fixtures.image.crlfDump]);
      // The dumps the page wrote, converted back by the page, give the image again.
      const written = await downloads(tab.page);
      const back = join(work, `back-${browser.label}-${origin}`);
      mkdirSync(back, { recursive: true });
      const paths = written.map(({ name, bytes }, i) => {
        const path = join(back, `${i}-${name}`);
        writeFileSync(path, bytes);
        return path;
      });
      await setDirection(tab.page, "image");
      await choose(tab.page, ...paths);
      await settled(tab.page, 4);
      const all = await downloads(tab.page);
      for (const { name, bytes } of all.slice(2)) expectBytes(bytes, fixtures.image.bytes, name);
      return tab;
    },
  },
  {
    name: "an error in the command line's words, and the other files go on",
    async run(browser, origin) {
      const tab = await openPage(browser, origin);
      await choose(tab.page, fixtures.board.path, fixtures.bad.path, fixtures.dump.path);
      const lines = await settled(tab.page, 3);
      expectEqual(await alerts(tab.page), [fixtures.bad.message], "alerts");
      expectEqual(lines.map((line) => /failed$/.test(line)), [false, true, false], "failed files");
      await expectDownloads(tab.page, [fixtures.board.image, fixtures.dump.image]);
      return tab;
    },
  },
  {
    name: "an image no dump can hold fails with the command line's words",
    async run(browser, origin) {
      const tab = await openPage(browser, origin);
      await setDirection(tab.page, "dump");
      await choose(tab.page, fixtures.oddImage.path);
      await settled(tab.page, 1);
      expectEqual(await alerts(tab.page), [fixtures.oddImage.message], "alerts");
      await expectDownloads(tab.page, []);
      return tab;
    },
  },
  {
    name: "Cancel stops the run and saves nothing; the next file converts",
    async run(browser, origin) {
      const tab = await openPage(browser, origin);
      await choose(tab.page, fixtures.big.path);
      // Under way: the first progress has arrived, long before a file this size is done.
      await tab.page.waitForFunction(() => document.getElementById("progress").value > 0,
        { timeout: kWait });
      await tab.page.click("#cancel");
      const lines = await settled(tab.page, 1);
      expectEqual(lines, [`${fixtures.big.name}: cancelled, nothing saved`], "after Cancel");
      await choose(tab.page, fixtures.board.path);
      await settled(tab.page, 2);
      await expectDownloads(tab.page, [fixtures.board.image]);
      expectEqual(await alerts(tab.page), [], "alerts");
      return tab;
    },
  },
  {
    name: "a dump larger than the heap may grow converts whole, the heap under 64 MiB",
    origins: () => ["file"],
    async run(browser, origin) {
      const tab = await openPage(browser, origin);
      await choose(tab.page, fixtures.big.path);
      await settled(tab.page, 1);
      const { sha256, heap } = await tab.page.evaluate(async () => {
        const digest = await crypto.subtle.digest("SHA-256",
          await window.__downloads[0].blob.arrayBuffer());
        return {
          sha256: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join(""),
          heap: Number(document.querySelector("#results li").dataset.heap),
        };
      });
      // Read in slices asked for ahead, across their edges: the same image as vorel-convert's.
      expectEqual(sha256, fixtures.big.imageSha256, "the image's SHA-256");
      if (!(heap > 0 && heap <= 64 * 1048576)) throw new Error(`the heap grew to ${heap} bytes`);
      return tab;
    },
  },
  {
    name: "files dropped anywhere on the page convert",
    async run(browser, origin) {
      const tab = await openPage(browser, origin);
      await tab.page.evaluate((text, name) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([text], name));
        const target = document.querySelector("h1");
        for (const type of ["dragenter", "dragover", "drop"])
          target.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true,
            cancelable: true }));
      }, fixtures.board.bytes.toString("latin1"), fixtures.board.name);
      await settled(tab.page, 1);
      await expectDownloads(tab.page, [fixtures.board.image]);
      return tab;
    },
  },
  {
    name: "without the file pickers, results are downloaded under the proposed names",
    async run(browser, origin) {
      const tab = await openPage(browser, origin, "absent");
      if (!(await tab.page.$eval("#folder-choice", (element) => element.hidden)))
        throw new Error("the folder button shows without showDirectoryPicker");
      const folder = browser.downloadFolder;
      // Earlier rows' downloads would make the browser rename this one (board(1).bin).
      for (const file of readdirSync(folder)) rmSync(join(folder, file), { recursive: true });
      browser.forgetDownloads();
      const before = new Set(readdirSync(folder));
      await choose(tab.page, fixtures.board.path);
      await settled(tab.page, 1);
      await expectDownloads(tab.page, [fixtures.board.image]);
      // The browser itself saved it, under the proposed name.
      const saved = await browser.waitForDownload(fixtures.board.image.name, before,
        fixtures.board.image.bytes.length);
      expectBytes(readFileSync(join(folder, saved)), fixtures.board.image.bytes, saved);
      return tab;
    },
  },
  {
    name: "Save to a folder streams every result into it, and nothing is downloaded",
    // From disk, Chromium refuses the origin-private file system the stub offers (next row).
    origins: (label) => (label === "chromium" ? ["http"] : ["file", "http"]),
    async run(browser, origin) {
      const tab = await openPage(browser, origin, "private folder");
      // An earlier run's results must not count.
      await tab.page.evaluate(async () =>
        (await navigator.storage.getDirectory()).removeEntry("results", { recursive: true })
          .catch(() => {}));
      await tab.page.click("#choose-folder");
      await tab.page.waitForFunction(
        () => /saved in the folder results/.test(document.getElementById("folder-status").textContent),
        { timeout: kWait });
      await choose(tab.page, fixtures.dump.path, fixtures.bad.path, fixtures.board.path);
      const lines = await settled(tab.page, 3);
      expectEqual(lines.map((line) => /saved in results$/.test(line)), [true, false, true], "saved");
      expectEqual(await alerts(tab.page), [fixtures.bad.message], "alerts");
      await expectDownloads(tab.page, []);
      const saved = await tab.page.evaluate(async () => {
        const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("results");
        const files = {};
        for await (const [name, handle] of folder.entries())
          files[name] = await window.__base64Of(await handle.getFile());
        return files;
      });
      // The failed file left nothing behind.
      expectEqual(Object.keys(saved).sort(), [fixtures.board.image.name, fixtures.dump.image.name]
        .sort(), "files in the folder");
      for (const expected of [fixtures.dump.image, fixtures.board.image])
        expectBytes(Buffer.from(saved[expected.name], "base64"), expected.bytes, expected.name);
      return tab;
    },
  },
  {
    name: "Cancel while saving to a folder leaves no new file and an old one as it was",
    origins: (label) => (label === "chromium" ? ["http"] : ["file", "http"]),
    async run(browser, origin) {
      const tab = await openPage(browser, origin, "private folder");
      // The folder holds an older big.bin; the result for dump.txt is new.
      await tab.page.evaluate(async () => {
        const root = await navigator.storage.getDirectory();
        await root.removeEntry("results", { recursive: true }).catch(() => {});
        const folder = await root.getDirectoryHandle("results", { create: true });
        const writable = await (await folder.getFileHandle("big.bin", { create: true }))
          .createWritable();
        await writable.write("older");
        await writable.close();
      });
      await tab.page.click("#choose-folder");
      await tab.page.waitForFunction(
        () => /saved in the folder results/.test(document.getElementById("folder-status").textContent),
        { timeout: kWait });
      await choose(tab.page, fixtures.big.path, fixtures.dump.path);
      await tab.page.waitForFunction(() => document.getElementById("progress").value > 0,
        { timeout: kWait });
      await tab.page.click("#cancel");
      const lines = await settled(tab.page, 2);
      expectEqual(lines.map((line) => /cancelled, nothing saved$/.test(line)), [true, true],
        "cancelled");
      const saved = await tab.page.evaluate(async () => {
        const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("results");
        const files = {};
        for await (const [name, handle] of folder.entries())
          files[name] = await (await handle.getFile()).text();
        return files;
      });
      expectEqual(saved, { "big.bin": "older" }, "the folder after Cancel");
      return tab;
    },
  },
  {
    name: "a folder refused is said, and downloads go on",
    origins: (label) => (label === "chromium" ? ["file"] : []),
    async run(browser, origin) {
      const tab = await openPage(browser, origin, "private folder");
      await tab.page.click("#choose-folder");
      await tab.page.waitForSelector("[role=alert]", { timeout: kWait });
      const [message] = await alerts(tab.page);
      if (!message.startsWith("The folder cannot be used: ")) throw new Error(message);
      await choose(tab.page, fixtures.board.path);
      await settled(tab.page, 1);
      await expectDownloads(tab.page, [fixtures.board.image]);
      return tab;
    },
  },
  {
    name: "a file rewritten in place while it is read saves nothing, with the command line's words",
    async run(browser, origin) {
      // Lines overwritten at the same size: one in what the page has read, one in what it has not
      // read yet. Only a comparison of what was read with the file at the end tells this in a
      // browser that keeps reading a changed File (Firefox).
      const cases = [
        { direction: "image", source: fixtures.big.path, name: "tear.txt", line: 48,
          message: "tear.txt: The dump changed while it was being read." },
        // Any bytes are an image: the big dump is one of 160 MiB.
        { direction: "dump", source: fixtures.big.path, name: "tear.bin", line: 16,
          message: "tear.bin: The image changed while it was being read." },
      ];
      const tab = await openPage(browser, origin);
      const folder = join(work, `tear-${browser.label}-${origin}`);
      mkdirSync(folder, { recursive: true });
      let count = 0;
      let finishedEarly = 0;
      for (const { direction, source, name, line, message } of cases) {
        await setDirection(tab.page, direction);
        const path = join(folder, name);
        // The page may finish before the file is rewritten on a busy machine: then it is tried
        // again, with a fresh copy.
        for (let attempt = 1; ; attempt++) {
          copyFileSync(source, path);
          const size = statSync(path).size;
          await choose(tab.page, path);
          count++;
          await tab.page.waitForFunction((count) => {
            const bar = document.getElementById("progress");
            return document.querySelectorAll("#results li").length === count &&
              bar.value >= 0.3 * bar.max;
          }, { timeout: kWait }, count);
          const lineOf = (at) => Math.floor(at / line) * line;
          const descriptor = openSync(path, "r+");
          for (const at of [lineOf(size * 0.15), lineOf(size - 10 * line)])
            writeSync(descriptor, direction === "image" ? `${"FF ".repeat(15)}FF\n` :
              Buffer.alloc(16, 0xff), 0, null, at);
          closeSync(descriptor);
          const finishedBefore = await tab.page.$eval("#results li:last-child",
            (item) => /download started/.test(item.textContent));
          const lines = await settled(tab.page, count);
          if (finishedBefore && attempt < 3) {
            finishedEarly++;
            continue;
          }
          if (!lines[count - 1].endsWith(": failed")) throw new Error(lines[count - 1]);
          const all = await alerts(tab.page);
          expectEqual(all[all.length - 1], message, "alert");
          // Nothing of the torn file was offered.
          const offered = (await downloads(tab.page)).map(({ name: result }) => result);
          if (offered.length !== finishedEarly) throw new Error(`downloads: ${offered.join(", ")}`);
          break;
        }
      }
      rmSync(folder, { recursive: true });
      return tab;
    },
  },
  {
    name: "fourteen files at once: every result stays downloadable from its link, after a minute too",
    async run(browser, origin) {
      const tab = await openPage(browser, origin);
      await choose(tab.page, ...fixtures.many.map(({ path }) => path));
      const lines = await settled(tab.page, fixtures.many.length);
      expectEqual(lines, fixtures.many.map(({ name, image }) =>
        `${name} → ${image.name} (16 B), download started`), "the list");
      // Where the browser could save them all in one folder, the page points to it.
      const pointed = await tab.page.$eval("#many-files", (element) => element.checkVisibility());
      expectEqual(pointed, await tab.page.evaluate(() => "showDirectoryPicker" in window),
        "the pointer to Save to a folder…");
      await tab.page.evaluate(() => window.__passTime());
      const linked = await tab.page.evaluate(async () => Promise.all(window.__linkedBlobs()
        .map(async ({ name, blob }) => ({ name, bytes: blob ? await window.__base64Of(blob) : null }))));
      expectEqual(linked.map(({ name }) => name), fixtures.many.map(({ image }) => image.name),
        "the links");
      linked.forEach(({ name, bytes }, i) => {
        if (bytes === null) throw new Error(`the link to ${name} no longer gives its result`);
        expectBytes(Buffer.from(bytes, "base64"), fixtures.many[i].image.bytes, name);
      });
      return tab;
    },
  },
  {
    name: "names that would reorder or break a line are shown isolated and escaped",
    async run(browser, origin) {
      const { override, badOverride, badControls } = fixtures.oddNames;
      const tab = await openPage(browser, origin);
      await choose(tab.page, override.path, badOverride.path, badControls.path);
      await settled(tab.page, 3);
      const shown = (name) => name.replace(/\u202e/g, "\\u202E");
      const looks = await tab.page.evaluate(() => {
        const of = (element) => ({ text: element.textContent,
          names: [...element.querySelectorAll("bdi")].map((name) => name.textContent) });
        return { list: [...document.querySelectorAll("#results li")].map(of),
          alerts: [...document.querySelectorAll("[role=alert]")].map(of) };
      });
      expectEqual(looks.list, [
        { text: `${shown(override.name)} → ${shown(override.image.name)} (${fixtures.board.image.bytes.length} B), download started`,
          names: [shown(override.name), shown(override.image.name)] },
        { text: `${shown(badOverride.name)}: failed`, names: [shown(badOverride.name)] },
        { text: "tab\\there\\033[31m\\177.txt: failed", names: ["tab\\there\\033[31m\\177.txt"] },
      ], "the list");
      expectEqual(looks.alerts, [
        { text: shown(badOverride.message), names: [shown(badOverride.name)] },
        { text: badControls.message, names: ["tab\\there\\033[31m\\177.txt"] },
      ], "the alerts");
      // The result keeps its name as it is.
      expectEqual((await downloads(tab.page)).map(({ name }) => name), [override.image.name],
        "downloads");
      return tab;
    },
  },
  {
    name: "no folder control shows where the browser has no folder picker",
    async run(browser, origin) {
      for (const pickers of ["as the browser has them", "absent"]) {
        const tab = await openPage(browser, origin, pickers);
        const [shows, picker] = await tab.page.evaluate(() => [
          document.getElementById("folder-choice").checkVisibility(),
          "showDirectoryPicker" in window]);
        expectEqual(shows, picker, `the folder control, pickers ${pickers}`);
        if (pickers === "absent") return tab;
        await closePage(tab);
      }
    },
  },
  {
    name: "Cancel with files waiting ends the batch; the keyboard goes back to choosing files",
    async run(browser, origin) {
      const tab = await openPage(browser, origin);
      await choose(tab.page, fixtures.big.path, fixtures.board.path, fixtures.dump.path);
      await tab.page.waitForFunction(() => document.getElementById("progress").value > 0,
        { timeout: kWait });
      await tab.page.click("#cancel");
      const lines = await settled(tab.page, 3);
      expectEqual(lines, [fixtures.big, fixtures.board, fixtures.dump].map(({ name }) =>
        `${name}: cancelled, nothing saved`), "after Cancel");
      expectEqual(await tab.page.evaluate(() => document.activeElement.id), "files", "focus");
      await expectDownloads(tab.page, []);
      return tab;
    },
  },
  {
    name: "when all is done the bar and the figures no longer show the last file",
    async run(browser, origin) {
      const tab = await openPage(browser, origin);
      await choose(tab.page, fixtures.board.path, fixtures.bad.path);
      await settled(tab.page, 2);
      const state = await tab.page.evaluate(() => ({
        label: document.getElementById("progress-label").textContent,
        bar: document.getElementById("progress").value,
        figures: document.getElementById("figures").textContent }));
      expectEqual(state, { label: "Nothing under way.", bar: 0, figures: "" }, "at rest");
      return tab;
    },
  },
  {
    name: "two inputs of one name give two results of their own names, downloaded or in a folder",
    // From disk, Chromium refuses the origin-private file system the folder stub offers.
    origins: (label) => (label === "chromium" ? ["http"] : ["file", "http"]),
    async run(browser, origin) {
      const [first, second] = fixtures.twins;
      const expected = [{ name: "board.bin", bytes: first.image.bytes },
        { name: "board (2).bin", bytes: second.image.bytes }];
      const lines = expected.map(({ name }) => `board.txt → ${name}`);
      // Downloads.
      let tab = await openPage(browser, origin);
      expectEqual((await settledAfter(tab.page, 2, first.path, second.path))
        .map((line) => line.replace(/ \(\d+ B\).*/, "")), lines, "the list");
      await expectDownloads(tab.page, expected);
      await closePage(tab);
      // A folder that holds a board.bin already: the batch replaces it, once.
      tab = await openPage(browser, origin, "private folder");
      await tab.page.evaluate(async () => {
        const root = await navigator.storage.getDirectory();
        await root.removeEntry("results", { recursive: true }).catch(() => {});
        const folder = await root.getDirectoryHandle("results", { create: true });
        const writable = await (await folder.getFileHandle("board.bin", { create: true }))
          .createWritable();
        await writable.write("older");
        await writable.close();
      });
      await tab.page.click("#choose-folder");
      await tab.page.waitForFunction(
        () => /saved in the folder results/.test(document.getElementById("folder-status").textContent),
        { timeout: kWait });
      expectEqual((await settledAfter(tab.page, 2, first.path, second.path))
        .map((line) => line.replace(/, saved in results$/, "")), lines, "the list");
      const saved = await tab.page.evaluate(async () => {
        const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("results");
        const files = {};
        for await (const [name, handle] of folder.entries())
          files[name] = await window.__base64Of(await handle.getFile());
        return files;
      });
      expectEqual(Object.keys(saved).sort(), expected.map(({ name }) => name).sort(), "the folder");
      for (const { name, bytes } of expected) expectBytes(Buffer.from(saved[name], "base64"), bytes, name);
      return tab;
    },
  },
  {
    name: "a folder dropped is refused in the command line's words",
    // Only Chromium lets the test drop a real folder (Input.dispatchDragEvent with its path).
    origins: (label) => (label === "chromium" ? ["file", "http"] : []),
    async run(browser, origin) {
      const tab = await openPage(browser, origin);
      const session = await tab.page.createCDPSession();
      const data = { items: [], files: [fixtures.folder.path, fixtures.board.path],
        dragOperationsMask: 1 };
      for (const type of ["dragEnter", "dragOver", "drop"])
        await session.send("Input.dispatchDragEvent", { type, x: 20, y: 20, data });
      const lines = await settled(tab.page, 2);
      expectEqual(lines.map((line) => line.replace(/ →.*/, "")),
        [`${fixtures.folder.name}: failed`, fixtures.board.name], "the list");
      expectEqual(await alerts(tab.page), [fixtures.folder.message], "alerts");
      await expectDownloads(tab.page, [fixtures.board.image]);
      return tab;
    },
  },
];

async function launch(label) {
  const profile = join(work, `profile-${label}`);
  // A home of its own: what a browser keeps there (Firefox its downloads, whatever its settings
  // say) stays in the work folder.
  const home = join(work, `home-${label}`);
  const env = { ...process.env, HOME: home };
  const downloadFolder = join(home, "Downloads");
  mkdirSync(downloadFolder, { recursive: true });
  let browser;
  if (label === "chromium") {
    // As root, Chromium runs only without its sandbox.
    browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
      userDataDir: profile, env, args: ["--no-sandbox", "--no-first-run"] });
    const session = await browser.target().createCDPSession();
    const done = new Map();
    const waiters = [];
    session.on("Browser.downloadWillBegin", ({ guid, suggestedFilename }) =>
      done.set(guid, { name: suggestedFilename, state: "started" }));
    session.on("Browser.downloadProgress", ({ guid, state }) => {
      if (done.has(guid)) done.get(guid).state = state;
      for (const waiter of waiters.splice(0)) waiter();
    });
    await session.send("Browser.setDownloadBehavior", { behavior: "allowAndName",
      downloadPath: downloadFolder, eventsEnabled: true });
    browser.forgetDownloads = () => done.clear();
    // "allowAndName" saves each download under its GUID: the name the page gave is the event's.
    browser.waitForDownload = async (name) => {
      const deadline = Date.now() + kWait;
      while (Date.now() < deadline) {
        const entry = [...done.entries()].find(([, d]) => d.name === name && d.state === "completed");
        if (entry) return entry[0];
        await new Promise((wake) => {
          waiters.push(wake);
          setTimeout(wake, 1000);
        });
      }
      throw new Error(`no download named ${name}: ${JSON.stringify([...done.values()])}`);
    };
  } else {
    browser = await puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr",
      headless: true, userDataDir: profile, env });
    browser.forgetDownloads = () => {};
    // Firefox tells the test nothing of a download: its file is looked for until it is whole.
    browser.waitForDownload = async (name, before, size) => {
      const deadline = Date.now() + kWait;
      while (Date.now() < deadline) {
        // Firefox makes NAME empty at once, writes NAME.part and moves it onto NAME when whole.
        const path = join(downloadFolder, name);
        if (!before.has(name) && existsSync(path) && !existsSync(`${path}.part`) &&
            statSync(path).size === size)
          return name;
        await new Promise((wake) => setTimeout(wake, 50));
      }
      throw new Error(`no download named ${name}`);
    };
  }
  browser.label = label;
  browser.downloadFolder = downloadFolder;
  return browser;
}

let passed = 0;
let failed = 0;
const chosen = new RegExp(process.env.VOREL_WEB_ROWS || "");
const wanted = (process.env.VOREL_WEB_BROWSERS || "chromium firefox").split(/\s+/).filter(Boolean);
try {
  for (const label of wanted) {
    let browser;
    try {
      browser = await launch(label);
    } catch (error) {
      console.log(`FAILED ${label}: could not be started: ${error.message}`);
      failed++;
      continue;
    }
    for (const row of rows.filter(({ name }) => chosen.test(name))) {
      for (const origin of row.origins ? row.origins(label) : ["file", "http"]) {
        const title = `${row.name} [${label}, ${origin}]`;
        const started = Date.now();
        try {
          const tab = await row.run(browser, origin);
          await closePage(tab);
          console.log(`ok ${title} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
          passed++;
        } catch (error) {
          console.log(`FAILED ${title}: ${error.message}`);
          failed++;
        }
      }
    }
    await browser.close();
  }
  // The server was asked for the page once for each tab over http, and for nothing else.
  const asked = readFileSync(serverLog, "utf8").split("\n").filter(Boolean);
  const others = asked.filter((line) => line !== "GET /vorel-converter.html");
  if (others.length) {
    console.log(`FAILED the server was asked for more than the page: ${others.join(", ")}`);
    failed++;
  } else {
    console.log(`ok the server was asked for the page ${asked.length} times and nothing else`);
    passed++;
  }
} finally {
  server.kill();
}
console.log(`web rows: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
