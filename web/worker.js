// The page's worker: runs the WebAssembly core on one file at a time, a step at a time. Between
// steps it writes out what the step handed over and lets the page's messages in, so that memory
// stays bounded by a step's worth of bytes and a Cancel is seen at the next step. tools/web.sh
// places Emscripten's loader (createVorelCore) before this script.
//
// From the page: {type: "start", wasm}, {type: "convert", id, file, direction, crlf, folder},
// {type: "cancel", id}. To the page: {type: "ready"}, {type: "progress", id, bytes, text},
// {type: "done", id, name, blob (a download) or saved (in the folder), heap},
// {type: "failed", id, message}, {type: "cancelled", id}, {type: "broken", message}.
"use strict";

let core = null;
// The File each run reads is known to the core by a handle.
let nextHandle = 1;
// Where the bytes of the run under way go, and whether that run was cancelled.
let sink = null;
let cancelledId = null;
const reader = new FileReaderSync();

// A download: the result assembled from Blob parts, which the browser keeps in its own storage
// (on disk when it is large), never in the heap. Chunks are gathered into parts of 16 MiB: each
// part made costs a call into the browser.
class DownloadSink {
  constructor(name) {
    this.name = name;
    this.parts = [];
    this.pending = [];
    this.pendingBytes = 0;
    this.committed = false;
  }
  take(bytes) {
    this.pending.push(bytes);
    this.pendingBytes += bytes.length;
    if (this.pendingBytes >= 16 << 20) this.gather();
  }
  gather() {
    if (this.pending.length) this.parts.push(new Blob(this.pending));
    this.pending = [];
    this.pendingBytes = 0;
  }
  async flush() {}
  async finish() {
    this.gather();
    return { blob: new Blob(this.parts, { type: "application/octet-stream" }) };
  }
  async discard() {
    this.parts = [];
    this.pending = [];
  }
}

// A file in the folder the user chose, written through a writable stream: the browser writes to a
// file of its own beside it and puts it in place only on close(), so an unfinished result never
// replaces a file of that name. A file the run itself created is removed again when the result
// is discarded.
class FolderSink {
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
    this.folder = folder;
    this.name = name;
    this.existed = existed;
    this.pending = [];
    this.committed = false;
  }
  take(bytes) {
    this.pending.push(bytes);
  }
  async flush() {
    const pending = this.pending;
    this.pending = [];
    for (const bytes of pending) await this.writable.write(bytes);
  }
  async finish() {
    await this.flush();
    await this.writable.close();
    return { saved: true };
  }
  async discard() {
    this.pending = [];
    try {
      await this.writable.abort();
    } finally {
      if (!this.existed) await this.folder.removeEntry(this.name).catch(() => {});
    }
  }
}

// The File is read a large slice at a time, and the core's reads are served from the slices in
// hand: a read of the browser's File costs mostly by the call, so the core's small reads (256 KiB)
// would each pay it. Between steps the next slice is asked for ahead (Blob.arrayBuffer), so that
// the browser reads it while the core decodes the one before; a read that finds no slice ready
// reads at once (FileReaderSync). The slices live in the worker's memory, not in the heap.
const kSliceSize = 16 << 20;

class Slices {
  constructor(handle, file) {
    this.handle = handle;
    this.file = file;
    this.ready = []; // {offset, bytes}, in the file's order
    this.asked = null; // {offset, bytes: a promise}
    this.end = 0; // what has been read or asked for ends here
    this.position = 0; // where the core's next read starts
  }
  read(offset, pointer, size) {
    while (this.ready.length && this.ready[0].offset + this.ready[0].bytes.length <= offset)
      this.ready.shift();
    let slice = this.ready[0];
    if (!slice || slice.offset > offset) {
      const bytes = new Uint8Array(reader.readAsArrayBuffer(
        this.file.slice(offset, offset + Math.max(size, kSliceSize))));
      slice = { offset, bytes };
      this.ready = [slice];
      this.end = Math.max(this.end, offset + bytes.length);
    }
    const part = slice.bytes.subarray(offset - slice.offset, offset - slice.offset + size);
    core.HEAPU8.set(part, pointer);
    this.position = offset + part.length;
    return part.length;
  }
  // Between steps: asks for the next slice while the ones in hand last, and waits for it only
  // when they are nearly used up. A slice the browser cannot read is left to the core's read,
  // which then fails as the file layer says.
  async readAhead() {
    const last = this.ready[this.ready.length - 1];
    const readyEnd = last ? last.offset + last.bytes.length : this.position;
    const left = readyEnd - this.position;
    if (!this.asked && this.end < this.file.size && left < kSliceSize) {
      const offset = Math.max(this.end, readyEnd);
      this.end = Math.min(this.file.size, offset + kSliceSize);
      this.asked = { offset, bytes: this.file.slice(offset, this.end).arrayBuffer() };
    }
    if (this.asked && left < 1 << 20) {
      const { offset, bytes } = this.asked;
      this.asked = null;
      try {
        const slice = { offset, bytes: new Uint8Array(await bytes) };
        // A slice the core has read past meanwhile (at once, on its own) is not needed.
        if (offset === readyEnd) this.ready.push(slice);
      } catch {
        this.end = readyEnd;
      }
    }
  }
}
let slices = null;

// What the file layer of platform/web calls (WebFiles.cpp).
const files = {
  read(handle, offset, pointer, size) {
    if (!slices || slices.handle !== handle) return -1;
    try {
      return slices.read(offset, pointer, size);
    } catch (error) {
      return error.name === "NotFoundError" ? -1 : -2;
    }
  },
  write(pointer, size) {
    sink.take(core.HEAPU8.slice(pointer, pointer + size));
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

// Progress reaches the page a few times a second, not at every step.
const kProgressInterval = 100;
// Work between two looks at the page's messages, in milliseconds: a Cancel waits no longer.
const kWorkBetweenLooks = 20;

async function convert({ id, file, direction, crlf, folder }) {
  const handle = nextHandle++;
  slices = new Slices(handle, file);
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
    const name = text(core._vorel_proposed_name(run));
    sink = folder ? await FolderSink.open(folder, name) : new DownloadSink(name);
    for (;;) {
      const more = core._vorel_step(run);
      await sink.flush();
      if (more) await slices.readAhead();
      const now = performance.now();
      if (now - reported >= kProgressInterval) {
        reported = now;
        progress();
      }
      if (!more) break;
      if (now - worked >= kWorkBetweenLooks) {
        await nextTask();
        worked = performance.now();
      }
      if (cancelledId === id) break;
    }
    const failure = text(core._vorel_failure(run));
    progress();
    // Closing a run that is not done discards it: its target is settled as not committed.
    core._vorel_close(run);
    closed = true;
    if (sink.committed) {
      const result = await sink.finish();
      postMessage({ type: "done", id, name, ...result, heap: core.HEAPU8.length });
    } else {
      await sink.discard();
      if (failure !== null) postMessage({ type: "failed", id, message: failure });
      else postMessage({ type: "cancelled", id });
    }
  } catch (error) {
    if (!closed) core._vorel_close(run);
    if (sink) await sink.discard().catch(() => {});
    postMessage({ type: "failed", id, message: `${file.name}: ${error.message || error}` });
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
