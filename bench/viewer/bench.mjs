// Opens the viewer bench page in headless Chromium and prints its results
// as JSON. Usage: node bench.mjs BASE_URL CHROMIUM SCENE_NAME...
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
// playwright-core comes from the browser tests' npm folder.
const require = createRequire(path.join(here, "..", "..", "tests", "browser", "package.json"));
const { chromium } = require("playwright-core");

const [base, executablePath, ...names] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath, headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"] });
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 744 }, deviceScaleFactor: 1 });
  page.on("pageerror", (err) => process.stderr.write(`page error: ${err.message}\n`));
  await page.goto(base + "/bench.html");
  await page.waitForFunction(() => window.benchReady === true);
  const results = await page.evaluate((list) => window.runBench(list), names);
  process.stdout.write(JSON.stringify(results));
} finally {
  await browser.close();
}
