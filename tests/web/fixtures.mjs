// The files the browser rows convert, each with what the command-line companion makes of it: the
// page must give the same bytes, or the same error in the same words.
import { execFileSync, spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { closeSync, mkdirSync, openSync, readFileSync, rmSync, writeFileSync, writeSync } from "node:fs";
import { join } from "node:path";

// Bytes that look random, the same on every run, with a run of zeros long enough for STE lines.
function imageBytes(size) {
  const bytes = Buffer.alloc(size);
  let state = 0x2545f491;
  for (let i = 0; i < size; i++) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    bytes[i] = state >>> 24;
  }
  if (size >= 8192) bytes.fill(0, 4096, 4096 + 1024);
  return bytes;
}

export function makeFixtures(folder, vorelConvert) {
  mkdirSync(folder, { recursive: true });
  const path = (name) => join(folder, name);
  const native = (...args) => execFileSync(vorelConvert, ["-f", ...args], { cwd: folder });
  // The command line's error without its program name, as the page shows it.
  const nativeError = (...args) => {
    const result = spawnSync(vorelConvert, ["-f", ...args], { cwd: folder, encoding: "utf8" });
    if (result.status === 0) throw new Error(`vorel-convert ${args.join(" ")} succeeded`);
    return result.stderr.trim().replace(/^vorel-convert: /, "");
  };
  const file = (name, bytes) => {
    writeFileSync(path(name), bytes);
    return { name, path: path(name), bytes };
  };
  const result = (name) => ({ name, bytes: readFileSync(path(name)) });

  const image = file("image.bin", imageBytes(64 * 1024));
  native("-d", "image.bin", "-o", "image.txt");
  image.dump = result("image.txt");
  native("-d", "--crlf", "image.bin", "-o", "image.txt");
  image.crlfDump = result("image.txt");

  // A dump of several of the core's reads (256 KiB each), as the command line writes them.
  file("source.bin", imageBytes(1 << 20));
  native("-d", "source.bin", "-o", "dump.txt");
  const dump = file("dump.txt", readFileSync(path("dump.txt")));
  native("dump.txt");
  dump.image = result("dump.bin");

  // By hand: CR LF and LF line ends, a printable column, a zero block, separators of any kind.
  const board = file("board.txt", Buffer.from(
    "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................\r\n" +
    "STE\r\n" +
    "FF-EE-DD-CC-BB-AA-99-88-77-66-55-44-33-22-11-00\n" +
    "10:32:54:76:98:BA:DC:FE:01:23:45:67:89:AB:CD:EF", "latin1"));
  native("board.txt");
  board.image = result("board.bin");

  const bad = file("bad.txt", Buffer.from("short\r\n"));
  bad.message = nativeError("bad.txt", "-o", "bad.bin");

  const oddImage = file("odd.bin", imageBytes(17));
  oddImage.message = nativeError("-d", "odd.bin", "-o", "odd.txt");

  // Large enough that a Cancel lands long before its end, and larger than the heap may grow:
  // 160 MiB of data lines.
  const line = "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF\n";
  const block = Buffer.from(line.repeat((1 << 20) / line.length + 1).slice(0, (1 << 20) -
    ((1 << 20) % line.length)));
  const big = { name: "big.txt", path: path("big.txt") };
  const descriptor = openSync(big.path, "w");
  for (let i = 0; i < 160; i++) writeSync(descriptor, block);
  closeSync(descriptor);
  native("big.txt");
  big.imageSha256 = createHash("sha256").update(readFileSync(path("big.bin"))).digest("hex");
  rmSync(path("big.bin"));

  // Fourteen dumps chosen at once, each with an image of its own.
  const many = [];
  for (let i = 1; i <= 14; i++) {
    const name = `many-${String(i).padStart(2, "0")}.txt`;
    const dumpFile = file(name, Buffer.from(`${i.toString(16).padStart(2, "0")} `.repeat(16)
      .trimEnd() + "\n"));
    native(name);
    dumpFile.image = result(name.replace(/txt$/, "bin"));
    many.push(dumpFile);
  }

  // Two dumps of one name in two folders, with images that differ.
  const twins = ["a", "b"].map((sub, i) => {
    mkdirSync(path(sub), { recursive: true });
    const twin = file(join(sub, "board.txt"), i === 0 ? board.bytes :
      Buffer.from("F0 E1 D2 C3 B4 A5 96 87 78 69 5A 4B 3C 2D 1E 0F\n"));
    native(join(sub, "board.txt"));
    twin.image = result(join(sub, "board.bin"));
    return twin;
  });

  // Names that would reorder a line (U+202E, the right-to-left override) or break it (control
  // characters): one converts, two fail, each failure in the command line's words.
  const override = file("board\u202etxt.exe", board.bytes);
  override.image = { name: "board\u202etxt.bin" };
  const badOverride = file("x\u202etxt.exe", bad.bytes);
  badOverride.message = nativeError(badOverride.name, "-o", "x.bin");
  const badControls = file("tab\there\u001b[31m\u007f.txt", bad.bytes);
  badControls.message = nativeError(badControls.name, "-o", "c.bin");
  const oddNames = { override, badOverride, badControls };

  // A folder, as the command line sees one given as a file.
  const aFolder = { name: "folder", path: path("folder") };
  mkdirSync(aFolder.path, { recursive: true });
  aFolder.message = nativeError(aFolder.name, "-o", "folder.bin");

  return { image, dump, board, bad, oddImage, big, many, twins, oddNames,
    folder: aFolder };
}
