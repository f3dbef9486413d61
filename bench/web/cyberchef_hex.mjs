// CyberChef's "From Hex" on a dump text, in node, as a person would run it on a file: the text read
// whole into a string, the operation run on it. Prints "MiB SECONDS OUTPUT_BYTES".
//   node cyberchef_hex.mjs DUMP
import chef from "cyberchef";
import { readFileSync, statSync } from "node:fs";

const path = process.argv[2];
const started = process.hrtime.bigint();
const text = readFileSync(path, "latin1");
const image = chef.fromHex(text, { delimiter: "Auto" });
const bytes = image.value instanceof ArrayBuffer ? image.value.byteLength : image.value.length;
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
console.log(`${statSync(path).size / 1048576} ${seconds.toFixed(3)} ${bytes}`);
