// Puts the web edition into one file: web/index.html with its style, its scripts, the worker (the
// Emscripten loader followed by web/worker.js) and the WebAssembly (base64) in place of the
// /*@...@*/ marks.
//   node tools/web-page.mjs BUILD_FOLDER OUTPUT
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [build, output] = process.argv.slice(2);
const source = (name) => readFileSync(new URL(`../web/${name}`, import.meta.url), "utf8");

// Inlined text must not end its element early, nor put the HTML parser into the escaped states
// that "<!--" opens inside a script.
function inlined(text, element, what) {
  const lower = text.toLowerCase();
  if (lower.includes(`</${element}`) || lower.includes("<!--"))
    throw new Error(`${what} cannot be inlined: it holds </${element} or <!--`);
  return text;
}

const parts = {
  "page.css": inlined(source("page.css"), "style", "web/page.css"),
  "page.js": inlined(source("page.js"), "script", "web/page.js"),
  worker: inlined(readFileSync(join(build, "web/vorel-web.js"), "utf8") + "\n" + source("worker.js"),
                  "script", "the worker"),
  "vorel-web.wasm": readFileSync(join(build, "web/vorel-web.wasm")).toString("base64"),
};

let page = source("index.html");
for (const [mark, text] of Object.entries(parts)) {
  const placeholder = `/*@${mark}@*/`;
  if (!page.includes(placeholder)) throw new Error(`web/index.html lacks ${placeholder}`);
  page = page.replace(placeholder, () => text);
}
writeFileSync(output, page);
