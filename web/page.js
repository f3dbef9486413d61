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
// Files waiting their turn, and the one under way.
const waiting = [];
let current = null;

function direction() {
  return document.querySelector("input[name=direction]:checked").value;
}

function addFiles(list) {
  for (const file of list) {
    const item = document.createElement("li");
    item.textContent = `${file.name}: waiting`;
    results.append(item);
    waiting.push({ id: nextId++, file, direction: direction(), crlf: crlfBox.checked, folder, item });
  }
  startNext();
}

function startNext() {
  if (!ready || current || waiting.length === 0) {
    if (!current) cancelButton.disabled = true;
    return;
  }
  current = waiting.shift();
  const { id, file, direction, crlf, folder, item } = current;
  current.name = file.name;
  item.textContent = `${file.name}: converting`;
  progressLabel.textContent = `Converting ${file.name}`;
  progressBar.max = Math.max(file.size, 1);
  progressBar.value = 0;
  figures.textContent = "";
  cancelButton.disabled = false;
  worker.postMessage({ type: "convert", id, file, direction, crlf, folder });
}

function finish(text, className) {
  current.item.textContent = text;
  if (className) current.item.className = className;
  current = null;
  if (waiting.length === 0) progressLabel.textContent = "Nothing under way.";
  startNext();
}

function showFailure(message) {
  const line = document.createElement("p");
  line.setAttribute("role", "alert");
  line.textContent = message;
  failures.append(line);
}

function download(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  // The download reads the Blob after the click returns; the URL keeps it alive till then.
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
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
  switch (data.type) {
    case "progress":
      progressBar.value = data.bytes;
      figures.textContent = `${current.name}: ${data.text}`;
      break;
    case "done":
      current.item.dataset.heap = data.heap;
      if (data.blob) {
        download(data.blob, data.name);
        finish(`${current.name} → ${data.name} (${sizeText(data.blob.size)}), downloaded`, "done");
      } else {
        finish(`${current.name} → ${data.name}, saved in ${current.folder.name}`, "done");
      }
      break;
    case "failed":
      showFailure(data.message);
      finish(`${current.name}: failed`, "failed");
      break;
    case "cancelled":
      finish(`${current.name}: cancelled, nothing saved`, "cancelled");
      break;
  }
};

fileInput.addEventListener("change", () => {
  addFiles(fileInput.files);
  // The same file chosen again is a new change.
  fileInput.value = "";
});

cancelButton.addEventListener("click", () => {
  for (const job of waiting.splice(0)) job.item.textContent = `${job.file.name}: cancelled, nothing saved`;
  if (current) worker.postMessage({ type: "cancel", id: current.id });
  cancelButton.disabled = true;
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
      $("folder-status").textContent = `Results are saved in the folder ${folder.name}.`;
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
  addFiles(event.dataTransfer.files);
});
