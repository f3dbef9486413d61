// A static web server for the browser tests, on 127.0.0.1 only: serves the files of one folder
// and writes a line for every request it is sent to a log, which the tests read to show that the
// page asked for nothing but itself.
//   node server.mjs FOLDER LOG   prints "listening PORT" once it accepts connections
import { createServer } from "node:http";
import { appendFileSync, readFile } from "node:fs";
import { join, normalize } from "node:path";

const [folder, log] = process.argv.slice(2);
const types = { ".html": "text/html; charset=utf-8" };

const server = createServer((request, response) => {
  appendFileSync(log, `${request.method} ${request.url}\n`);
  const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
  if (request.method !== "GET" || path.includes("..")) {
    response.writeHead(405).end();
    return;
  }
  readFile(join(folder, path), (error, data) => {
    if (error) {
      response.writeHead(404).end();
      return;
    }
    const type = types[path.slice(path.lastIndexOf("."))] || "application/octet-stream";
    response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store" }).end(data);
  });
});
server.listen(0, "127.0.0.1", () => console.log(`listening ${server.address().port}`));
