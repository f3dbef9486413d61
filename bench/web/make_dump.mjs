// A dump text both the converter and CyberChef's From Hex read: data lines of 16 upper-case pairs
// separated by spaces, LF line ends, no printable column, no STE line.
//   node make_dump.mjs PATH MIB
import { closeSync, openSync, writeSync } from "node:fs";

const [path, mib] = process.argv.slice(2);
const kLine = 48;
const lines = Math.floor((Number(mib) * 1048576) / kLine);
const digits = "0123456789ABCDEF";
let state = 0x9e3779b9;
const variety = Buffer.alloc(4096 * kLine);
for (let line = 0; line < 4096; line++) {
  for (let pair = 0; pair < 16; pair++) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    const at = line * kLine + pair * 3;
    variety[at] = digits.charCodeAt(state >>> 28);
    variety[at + 1] = digits.charCodeAt((state >>> 24) & 15);
    variety[at + 2] = pair === 15 ? 0x0a : 0x20;
  }
}
const file = openSync(path, "w");
for (let written = 0; written < lines; written += 4096)
  writeSync(file, variety, 0, Math.min(4096, lines - written) * kLine);
closeSync(file);
