// The page's worker: runs the WebAssembly core on one file at a time, a step at a time. Between
// steps it writes out what the steps handed over and lets the page's messages in, so that memory
// stays bounded and a Cancel is seen at the next step. tools/web.sh places Emscripten's loader
// (createVorelCore) before this script.
//
// From the page: {type: "start", wasm}, {type: "convert", id, batch, file, isFolder, direction,
// crlf, folder}, {type: "cancel", id}. To the page: {type: "ready"},
// {type: "progress", id, bytes, text} while converting, {type: "checking", id, bytes} while
// reading the file again (see Slices), {type: "done", id, name, blob (a download) or saved (in the
// folder), heap}, {type: "failed", id, name, message} (`name` is what the message is about, as the
// core shows it, or empty), {type: "cancelled", id}, {type: "broken", message}.
"use strict";

let core = null;
// The File each run reads is known to the core by a handle.
let nextHandle = 1;
// Where the bytes of the run under way go, and whether that run was cancelled.
let sink = null;
let cancelledId = null;
const reader = new FileReaderSync();

// The result leaves the heap through a staging buffer of 16 MiB, copied into at each of the
// core's writes and reused: a Blob part, or a write to a file in a folder, is made of each full
// buffer, not of each write (a part made, or a write, costs a call into the browser, and a copy of
// each write a fresh allocation).
const kStagingSize = 16 << 20;
const spareStaging = [];
function stagingBuffer() {
  return spareStaging.pop() || new Uint8Array(kStagingSize);
}

class Staged {
  constructor() {
    this.buffer = stagingBuffer();
    this.used = 0;
    this.full = []; // buffers waiting to be written (a folder only)
  }
  take(pointer, size) {
    while (size > 0) {
      const part = Math.min(size, kStagingSize - this.used);
      this.buffer.set(core.HEAPU8.subarray(pointer, pointer + part), this.used);
      this.used += part;
      pointer += part;
      size -= part;
      if (this.used === kStagingSize) this.passOn(this.buffer, kStagingSize);
    }
  }
  release() {
    spareStaging.push(this.buffer, ...this.full.map(({ buffer }) => buffer));
    this.buffer = null;
    this.full = [];
  }
}

// A download: the result assembled from Blob parts, which the browser keeps in its own storage
// (on disk when it is large), never in the heap. A Blob copies its parts' bytes as it is made,
// so the staging buffer is used again at once.
class DownloadSink extends Staged {
  constructor() {
    super();
    this.parts = [];
    this.committed = false;
  }
  passOn(buffer, used) {
    this.parts.push(new Blob([buffer.subarray(0, used)]));
    this.used = 0;
  }
  async flush() {}
  async finish() {
    if (this.used) this.passOn(this.buffer, this.used);
    this.release();
    return { blob: new Blob(this.parts, { type: "application/octet-stream" }) };
  }
  async discard() {
    this.parts = [];
    this.release();
  }
}

// A file in the folder the user chose, written through a writable stream: the browser writes to a
// file of its own beside it and puts it in place only on close(), so an unfinished result never
// replaces a file of that name. A file the run itself created is removed again when the result
// is discarded. A full staging buffer waits for the next flush (between steps) to be written whole.
class FolderSink extends Staged {
  static async open(folder, name) {
    let existed = true;
    try {
      await folder.getFileHandle(name);
    } catch (error) {
      if (error.name !== "NotFoundError") throw error;
      existed = false;
    }
    const handle = await folder.getFileHandle(name, { create: true });
    const sink = new FolderSink(folder, name, existed);
    sink.writable = await handle.createWritable({ keepExistingData: false });
    return sink;
  }
  constructor(folder, name, existed) {
    super();
    this.folder = folder;
    this.name = name;
    this.existed = existed;
    this.committed = false;
  }
  passOn(buffer, used) {
    this.full.push({ buffer, used });
    this.buffer = stagingBuffer();
    this.used = 0;
  }
  async flush() {
    while (this.full.length) {
      const { buffer, used } = this.full[0];
      await this.writable.write(buffer.subarray(0, used));
      this.full.shift();
      spareStaging.push(buffer);
    }
  }
  async finish() {
    if (this.used) this.passOn(this.buffer, this.used);
    await this.flush();
    await this.writable.close();
    this.release();
    return { saved: true };
  }
  async discard() {
    this.release();
    try {
      await this.writable.abort();
    } finally {
      if (!this.existed) await this.folder.removeEntry(this.name).catch(() => {});
    }
  }
}

// Whether the browser refuses to read a File changed since it was chosen. Chromium does (its reads
// fail with NotReadableError), so a read that succeeds is of the file as chosen. Firefox keeps a
// File's size and lastModified as they were when it was chosen and reads what is on disk now,
// failing only when the size changed: there a file rewritten in place while it is read would give
// an image of neither version, and what was read is compared with a second read of the file once
// the core has read it all (Slices.check).
// (Headless Chromium calls itself HeadlessChrome.)
const kReadsOnlyAsChosen = "userAgentData" in navigator ||
  /Chrom(e|ium)\//.test(navigator.userAgent);

// A digest of a slice's bytes: four lanes of multiply, xor and rotate over its 32-bit words, each
// step a bijection of the lane, so that one word changed always changes the digest. It tells a
// changed file, not a forged one.
function digestOf(bytes) {
  const words = new Int32Array(bytes.buffer, bytes.byteOffset, bytes.length >> 2);
  let a = 0x243f6a88 ^ bytes.length;
  let b = 0x85a308d3;
  let c = 0x13198a2e;
  let d = 0x03707344;
  const whole = words.length & ~3;
  for (let i = 0; i < whole; i += 4) {
    a = Math.imul(a ^ words[i], 0x9e3779b1);
    b = Math.imul(b ^ words[i + 1], 0x85ebca77);
    c = Math.imul(c ^ words[i + 2], 0xc2b2ae3d);
    d = Math.imul(d ^ words[i + 3], 0x27d4eb2f);
    a = (a << 13) | (a >>> 19);
    b = (b << 13) | (b >>> 19);
    c = (c << 13) | (c >>> 19);
    d = (d << 13) | (d >>> 19);
  }
  for (let i = whole * 4; i < bytes.length; i++) a = Math.imul(a ^ bytes[i], 0x9e3779b1);
  return `${a},${b},${c},${d}`;
}

// The File is read in slices of 16 MiB, and the core's reads are served from the slices in hand:
// a read of the browser's File costs mostly by the call, so the core's small reads (256 KiB) would
// each pay it. Between steps up to kReadsAhead slices beyond the one in use are asked for
// (Blob.arrayBuffer), so that the browser reads while the core decodes; the worker waits for one
// only when the core is about to need it. A read that finds no slice in hand reads at once
// (FileReaderSync). The slices live in the worker's memory, not in the heap.
const kSliceSize = 16 << 20;
const kReadsAhead = 3;

class Slices {
  constructor(handle, file, checked) {
    this.handle = handle;
    this.file = file;
    this.count = Math.ceil(file.size / kSliceSize);
    this.ready = new Map(); // index: bytes
    this.asked = new Map(); // index: {promise, bytes, failed}
    this.next = 0; // the next index to ask for
    this.position = 0; // where the core's next read starts
    // The digest of each slice as the core was given it, where the file is checked at the end.
    this.digests = checked ? [] : null;
    this.verdict = null; // once checked: whether the file is as it was read
  }
  // A slice read twice (at once by the core, then as asked ahead) counts as first read: that is
  // what the core was given.
  keep(index, bytes) {
    if (this.ready.has(index) || index < Math.floor(this.position / kSliceSize)) return;
    if (this.digests && this.digests[index] !== undefined) return;
    if (this.digests) this.digests[index] = digestOf(bytes);
    this.ready.set(index, bytes);
  }
  read(offset, pointer, size) {
    const index = Math.floor(offset / kSliceSize);
    for (const done of this.ready.keys()) if (done < index) this.ready.delete(done);
    if (!this.ready.has(index)) {
      const start = index * kSliceSize;
      this.keep(index, new Uint8Array(reader.readAsArrayBuffer(
        this.file.slice(start, start + kSliceSize))));
      this.next = Math.max(this.next, index + 1);
    }
    const bytes = this.ready.get(index);
    const from = offset - index * kSliceSize;
    const part = bytes.subarray(from, from + size);
    core.HEAPU8.set(part, pointer);
    this.position = offset + part.length;
    return part.length;
  }
  // Between steps: keeps kReadsAhead slices asked for, takes in those the browser has read, and
  // waits only for one the core needs within its next 1 MiB. A slice the browser cannot read is
  // left to the core's read, which then fails as the file layer says.
  async readAhead() {
    this.waited = false;
    const index = Math.floor(this.position / kSliceSize);
    for (const done of this.asked.keys()) if (done < index) this.asked.delete(done);
    while (this.next < this.count && this.next <= index + kReadsAhead) this.ask(this.next++);
    const needed = [index];
    if (this.position + (1 << 20) >= (index + 1) * kSliceSize) needed.push(index + 1);
    for (const wanted of needed) {
      const asked = this.asked.get(wanted);
      if (asked && !this.ready.has(wanted)) {
        await asked.promise;
        this.waited = true;
      }
    }
    for (const [at, asked] of this.asked) {
      if (asked.bytes) this.keep(at, asked.bytes);
      if (asked.bytes || asked.failed) this.asked.delete(at);
    }
  }
  ask(index) {
    const start = index * kSliceSize;
    const asked = { bytes: null, failed: false };
    asked.promise = this.file.slice(start, start + kSliceSize).arrayBuffer().then(
      (buffer) => { asked.bytes = new Uint8Array(buffer); },
      () => { asked.failed = true; });
    this.asked.set(index, asked);
  }
  // After the core read the file to its end: reads each slice it was given again and compares the
  // digests, kReadsAhead + 1 slices asked for at a time. `progress` is told the bytes checked.
  async check(progress, cancelled) {
    const reads = [];
    let asked = 0;
    let same = true;
    for (let index = 0; index < this.count && same; index++) {
      for (; asked < this.count && asked <= index + kReadsAhead; asked++) {
        const start = asked * kSliceSize;
        reads.push(this.file.slice(start, start + kSliceSize).arrayBuffer().then(
          (buffer) => new Uint8Array(buffer), () => null));
      }
      const bytes = await reads.shift();
      same = bytes !== null && digestOf(bytes) === this.digests[index];
      progress(Math.min(this.file.size, (index + 1) * kSliceSize));
      if (cancelled()) return;
    }
    this.verdict = same;
  }
  // When the core closes the file: whether it is as it was read. A file the core did not read to
  // its end (a failure) is checked here, at once, as far as it was read.
  unchanged() {
    try {
      // Chromium refuses this read if the file changed since it was chosen.
      reader.readAsArrayBuffer(this.file.slice(0, 1));
    } catch {
      return false;
    }
    if (!this.digests || this.verdict !== null) return this.verdict !== false;
    for (let index = 0; index < this.digests.length; index++) {
      if (this.digests[index] === undefined) continue;
      const start = index * kSliceSize;
      try {
        const bytes = new Uint8Array(reader.readAsArrayBuffer(
          this.file.slice(start, start + kSliceSize)));
        if (digestOf(bytes) !== this.digests[index]) return (this.verdict = false);
      } catch {
        return (this.verdict = false);
      }
    }
    return (this.verdict = true);
  }
}
let slices = null;

// What the file layer of platform/web calls (WebFiles.cpp). A read answers -1 for a File that
// is gone, -2 for one changed since it was chosen, -3 for a folder; close answers -2 for a File
// that changed while it was read.
const files = {
  read(handle, offset, pointer, size) {
    if (!slices || slices.handle !== handle) return -1;
    if (slices.isFolder) return -3;
    try {
      return slices.read(offset, pointer, size);
    } catch (error) {
      return error.name === "NotFoundError" ? -1 : -2;
    }
  },
  close(handle) {
    if (!slices || slices.handle !== handle) return 0;
    return slices.isFolder || slices.unchanged() ? 0 : -2;
  },
  write(pointer, size) {
    sink.take(pointer, size);
  },
  settle(committed) {
    sink.committed = committed;
  },
};

// A task of its own, unlike a resolved promise, lets the page's messages in; a MessageChannel's
// is not slowed down as nested timers are.
const channel = new MessageChannel();
const waiting = [];
channel.port1.onmessage = () => waiting.shift()();
function nextTask() {
  return new Promise((resolve) => {
    waiting.push(resolve);
    channel.port2.postMessage(null);
  });
}

function text(pointer) {
  return pointer ? core.UTF8ToString(pointer) : null;
}

function withString(value, use) {
  const size = core.lengthBytesUTF8(value) + 1;
  const pointer = core._malloc(size);
  try {
    core.stringToUTF8(value, pointer, size);
    return use(pointer);
  } finally {
    core._free(pointer);
  }
}

// Within one batch (the files chosen or dropped at once) no two results share a name: a name
// already given to a result of the batch becomes "NAME (2).EXT", "NAME (3).EXT", ... Names are
// compared ignoring case, as some file systems do.
const batchNames = new Map();
function nameOfItsOwn(batch, name) {
  if (!batchNames.has(batch)) batchNames.set(batch, new Set());
  const taken = batchNames.get(batch);
  const dot = name.lastIndexOf(".");
  const [stem, extension] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ""];
  let unique = name;
  for (let n = 2; taken.has(unique.toLowerCase()); n++) unique = `${stem} (${n})${extension}`;
  return unique;
}

// Progress reaches the page a few times a second, not at every step.
const kProgressInterval = 100;
// Work between two looks at the page's messages, in milliseconds: a Cancel waits no longer. A look
// costs a task, which on a busy machine may wait its turn for some milliseconds; waiting for a read
// is a look too.
const kWorkBetweenLooks = 50;

async function convert({ id, batch, file, isFolder, direction, crlf, folder }) {
  const handle = nextHandle++;
  slices = new Slices(handle, file, !kReadsOnlyAsChosen);
  slices.isFolder = isFolder;
  const run = withString(file.name, (name) =>
    core._vorel_open(handle, name, file.size, direction === "dump" ? 1 : 0, crlf ? 1 : 0));
  const started = performance.now();
  let reported = started;
  let worked = started;
  let closed = false;
  const progress = () => {
    const seconds = (performance.now() - started) / 1000;
    postMessage({ type: "progress", id, bytes: core._vorel_bytes_read(run), total: file.size,
      text: text(core._vorel_progress_text(run, seconds)) });
  };
  try {
    const name = nameOfItsOwn(batch, text(core._vorel_proposed_name(run)));
    sink = folder ? await FolderSink.open(folder, name) : new DownloadSink();
    for (;;) {
      const more = core._vorel_step(run);
      await sink.flush();
      if (more && slices.position < file.size) await slices.readAhead();
      let now = performance.now();
      // Waiting for a read let the page's messages in.
      if (slices.waited) worked = now;
      if (now - reported >= kProgressInterval) {
        reported = now;
        progress();
      }
      if (!more) break;
      if (slices.digests && slices.verdict === null && slices.position >= file.size) {
        progress();
        await slices.check((bytes) => postMessage({ type: "checking", id, bytes }),
          () => cancelledId === id);
        now = worked = performance.now();
      }
      if (now - worked >= kWorkBetweenLooks) {
        await nextTask();
        worked = performance.now();
      }
      if (cancelledId === id) break;
    }
    const failure = text(core._vorel_failure(run));
    const failed = text(core._vorel_failure_name(run));
    progress();
    // Closing a run that is not done discards it: its target is settled as not committed.
    core._vorel_close(run);
    closed = true;
    if (sink.committed) {
      const result = await sink.finish();
      batchNames.get(batch).add(name.toLowerCase());
      postMessage({ type: "done", id, name, ...result, heap: core.HEAPU8.length });
    } else {
      await sink.discard();
      if (failure !== null) postMessage({ type: "failed", id, name: failed, message: failure });
      else postMessage({ type: "cancelled", id });
    }
  } catch (error) {
    if (!closed) core._vorel_close(run);
    if (sink) await sink.discard().catch(() => {});
    postMessage({ type: "failed", id, name: file.name,
      message: `${file.name}: ${error.message || error}` });
  } finally {
    slices = null;
    sink = null;
  }
}

// Conversions run one after another, in the order the page asked for them.
let queue = Promise.resolve();

onmessage = ({ data }) => {
  switch (data.type) {
    case "start":
      createVorelCore({ wasmBinary: data.wasm, vorelFiles: files }).then(
        (module) => {
          core = module;
          postMessage({ type: "ready" });
        },
        (error) => postMessage({ type: "broken", message: String(error) }));
      break;
    case "convert":
      queue = queue.then(() => (cancelledId === data.id ? postMessage({ type: "cancelled",
        id: data.id }) : convert(data)));
      break;
    case "cancel":
      cancelledId = data.id;
      break;
  }
};
