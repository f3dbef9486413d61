// The page: takes files from the file input or from a drop, hands them to the worker one after
// another, shows the progress and each failure, and offers each result for download or saves it
// in the folder the user chose. It moves files and messages only: the conversion is the core's.
"use strict";

const $ = (id) => document.getElementById(id);
const fileInput = $("files");
const cancelButton = $("cancel");
const progressBar = $("progress");
const progressLabel = $("progress-label");
const figures = $("figures");
const failures = $("failures");
const results = $("results");
const crlfBox = $("crlf");

// The worker is made from the script inlined in this page: a page opened from disk may load no
// script file, and a Blob's URL is the one kind the page's policy lets a worker come from.
const worker = new Worker(URL.createObjectURL(
  new Blob([$("vorel-worker").textContent], { type: "text/javascript" })));
worker.postMessage({ type: "start", wasm: wasmBytes($("vorel-wasm").textContent) }, []);

function wasmBytes(base64) {
  const text = atob(base64.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes.buffer;
}

// The folder the results go to, where the user chose one; downloads otherwise.
let folder = null;
let ready = false;
let nextId = 1;
let nextBatch = 1;
// Files waiting their turn, and the one under way.
const waiting = [];
let current = null;
// The results offered for download: each link's URL keeps its Blob until the list is cleared.
const offered = [];

function direction() {
  return document.querySelector("input[name=direction]:checked").value;
}

// A name as the command line shows it (platform/ShownName.cpp): control characters escaped as C
// does (\n, \t, \033), the C1 controls as the octal of their UTF-8 bytes; and, since a page lays
// text out both ways, the bidirectional controls (U+202A to U+202E, U+2066 to U+2069) as \uXXXX,
// so that a name can reorder nothing. Each name shown sits in a <bdi> of its own (named()), so
// that even a name in a right-to-left script moves no word around it.
const kLetterEscapes = { 7: "\\a", 8: "\\b", 9: "\\t", 10: "\\n", 11: "\\v", 12: "\\f", 13: "\\r" };
const octal = (byte) => `\\${byte.toString(8).padStart(3, "0")}`;
function shownName(name) {
  let out = "";
  for (const character of name) {
    const code = character.codePointAt(0);
    if (code < 0x20 || code === 0x7f) out += kLetterEscapes[code] || octal(code);
    else if (code >= 0x80 && code < 0xa0) out += octal(0xc0 | (code >> 6)) + octal(0x80 | (code & 0x3f));
    else if ((code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069))
      out += `\\u${code.toString(16).toUpperCase()}`;
    else out += character;
  }
  return out;
}

function named(name) {
  const isolated = document.createElement("bdi");
  isolated.textContent = shownName(name);
  return isolated;
}

// Fills an element with words and names (the nodes named() makes).
function say(element, ...parts) {
  element.replaceChildren(...parts);
}

// Where saving into a folder is possible and none is chosen, more files than this at once bring a
// pointer to it: a browser may hold back many downloads started at once, or ask about each.
const kFewFiles = 3;

// `list` holds Files, each with `isFolder` where a drop says it is a folder.
function addFiles(list) {
  const batch = nextBatch++;
  for (const file of list) {
    const item = document.createElement("li");
    say(item, named(file.name), ": waiting");
    results.append(item);
    waiting.push({ id: nextId++, batch, file, direction: direction(), crlf: crlfBox.checked,
      folder, item });
  }
  $("many-files").hidden = !(list.length > kFewFiles && !folder && "showDirectoryPicker" in window);
  startNext();
}

function startNext() {
  if (!ready || current || waiting.length === 0) {
    if (!current) {
      cancelButton.disabled = true;
      // All done: nothing is under way, and the bar and the figures say so.
      progressLabel.textContent = "Nothing under way.";
      progressBar.max = 1;
      progressBar.value = 0;
      figures.textContent = "";
    }
    return;
  }
  current = waiting.shift();
  const { id, batch, file, direction, crlf, folder, item } = current;
  say(item, named(file.name), ": converting");
  say(progressLabel, "Converting ", named(file.name));
  progressBar.max = Math.max(file.size, 1);
  progressBar.value = 0;
  figures.textContent = "";
  cancelButton.disabled = false;
  worker.postMessage({ type: "convert", id, batch, file, isFolder: Boolean(file.isFolder),
    direction, crlf, folder });
}

function finish(className, ...parts) {
  say(current.item, ...parts);
  if (className) current.item.className = className;
  current = null;
  $("clear").hidden = false;
  startNext();
}

// `name`: the name the message begins with, shown isolated from the words after it.
function showFailure(message, name = "") {
  const line = document.createElement("p");
  line.setAttribute("role", "alert");
  if (name && message.startsWith(`${name}: `))
    say(line, named(name), shownName(message.slice(name.length)));
  else line.textContent = shownName(message);
  failures.append(line);
}

// A link to the result under its proposed name, which downloads it again: the browser may have
// held back the download started for it, or the user may want it once more. Its URL keeps the
// Blob until the list is cleared.
function downloadLink(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.append(named(name));
  offered.push(link.href);
  return link;
}

function sizeText(bytes) {
  const units = ["B", "KiB", "MiB", "GiB", "TiB"];
  let unit = 0;
  while (bytes >= 1024 && unit + 1 < units.length) {
    bytes /= 1024;
    unit++;
  }
  return unit === 0 ? `${bytes} B` : `${bytes.toFixed(1)} ${units[unit]}`;
}

worker.onmessage = ({ data }) => {
  if (data.type === "ready") {
    ready = true;
    document.documentElement.dataset.ready = "";
    startNext();
    return;
  }
  if (data.type === "broken") {
    showFailure(`The converter could not start: ${data.message}`);
    return;
  }
  if (!current || data.id !== current.id) return;
  const input = () => named(current.file.name);
  switch (data.type) {
    case "progress":
      progressBar.value = data.bytes;
      say(figures, input(), `: ${data.text}`);
      break;
    case "checking":
      say(progressLabel, "Checking that ", input(),
        " did not change while it was read");
      progressBar.value = data.bytes;
      break;
    case "done":
      current.item.dataset.heap = data.heap;
      if (data.blob) {
        const link = downloadLink(data.blob, data.name);
        finish("done", input(), " → ", link, ` (${sizeText(data.blob.size)}), download started`);
        link.click();
      } else {
        finish("done", input(), " → ", named(data.name), ", saved in ", named(current.folder.name));
      }
      break;
    case "failed":
      showFailure(data.message, data.name);
      finish("failed", input(), ": failed");
      break;
    case "cancelled":
      finish("cancelled", input(), ": cancelled, nothing saved");
      break;
  }
};

// Clearing the list lets the browser free the results it holds for their links.
$("clear").addEventListener("click", () => {
  for (const url of offered.splice(0)) URL.revokeObjectURL(url);
  for (const item of [...results.children])
    if (item.className) item.remove();
  failures.replaceChildren();
  $("many-files").hidden = true;
  $("clear").hidden = true;
  fileInput.focus();
});

fileInput.addEventListener("change", () => {
  addFiles(fileInput.files);
  // The same file chosen again is a new change.
  fileInput.value = "";
});

// Cancel ends the batch, as the desktop program's Cancel ends its run: the file under way is
// stopped and saves nothing, the files still waiting are not converted, and the results already
// made stay. The keyboard goes back to choosing files, the next thing to do.
cancelButton.addEventListener("click", () => {
  for (const job of waiting.splice(0)) {
    say(job.item, named(job.file.name), ": cancelled, nothing saved");
    job.item.className = "cancelled";
  }
  if (current) worker.postMessage({ type: "cancel", id: current.id });
  cancelButton.disabled = true;
  $("clear").hidden = false;
  fileInput.focus();
});

for (const radio of document.querySelectorAll("input[name=direction]")) {
  radio.addEventListener("change", () => {
    crlfBox.disabled = direction() !== "dump";
  });
}

// Saving into a folder needs the File System Access API, and the picker the user's click.
if ("showDirectoryPicker" in window) {
  $("folder-choice").hidden = false;
  $("choose-folder").addEventListener("click", async () => {
    try {
      folder = await window.showDirectoryPicker({ id: "vorel-results", mode: "readwrite" });
      say($("folder-status"), "Results are saved in the folder ", named(folder.name), ".");
      $("many-files").hidden = true;
      $("forget-folder").hidden = false;
    } catch (error) {
      if (error.name !== "AbortError") showFailure(`The folder cannot be used: ${error.message}`);
    }
  });
  $("forget-folder").addEventListener("click", () => {
    folder = null;
    $("folder-status").textContent = "Results are downloaded.";
    $("forget-folder").hidden = true;
  });
}

// Files dropped anywhere on the page; anything else dropped is left to the browser.
const veil = $("drop-veil");
const carriesFiles = (event) => event.dataTransfer && event.dataTransfer.types.includes("Files");
document.addEventListener("dragover", (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = "copy";
  veil.hidden = false;
});
document.addEventListener("dragleave", (event) => {
  if (!event.relatedTarget) veil.hidden = true;
});
document.addEventListener("drop", (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  veil.hidden = true;
  // A folder dropped comes as a File too; its entry tells it from a file, and the core then says
  // of it what the command line says of a folder.
  const entries = [...event.dataTransfer.items].filter((item) => item.kind === "file")
    .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
  const list = [...event.dataTransfer.files];
  list.forEach((file, i) => {
    if (entries[i] && entries[i].isDirectory) file.isFolder = true;
  });
  addFiles(list);
});
