// Lays out the ELK graph JSON read from standard input with elkjs and writes
// the laid-out graph to standard output. The graph and its options are built
// by elk_peer.py; this script only runs the layout, so that timing it times
// elkjs (and node's start).
const ELK = require("elkjs");

const chunks = [];
process.stdin.on("data", (chunk) => chunks.push(chunk));
process.stdin.on("end", () => {
  const graph = JSON.parse(Buffer.concat(chunks).toString("utf8"));
  new ELK()
    .layout(graph)
    .then((laidOut) => process.stdout.write(JSON.stringify(laidOut)))
    .catch((error) => {
      console.error(`elkjs: ${error && error.message ? error.message : error}`);
      process.exit(1);
    });
});
