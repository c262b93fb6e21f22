// Opens the viewer bench page in headless Chromium and prints its results
// as JSON.
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
// playwright-core comes from the browser tests' npm folder.
const require = createRequire(path.join(here, "..", "..", "tests", "browser", "package.json"));
const { chromium } = require("playwright-core");

// Usage: node bench.mjs BASE_URL CHROMIUM SCENE_NAME... [--dpr2 SCENE_NAME...]
// The scenes after --dpr2 are measured again on a screen of device pixel ratio 2.
const [base, executablePath, ...rest] = process.argv.slice(2);
const split = rest.indexOf("--dpr2");
const names = split < 0 ? rest : rest.slice(0, split);
const sharp = split < 0 ? [] : rest.slice(split + 1);

async function run(browser, list, ratio) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 744 }, deviceScaleFactor: ratio });
  page.on("pageerror", (err) => process.stderr.write(`page error: ${err.message}\n`));
  await page.goto(base + "/bench.html");
  await page.waitForFunction(() => window.benchReady === true);
  const results = await page.evaluate((l) => window.runBench(l), list);
  await page.close();
  return results.map((r) => ({ ...r, ratio }));
}

const browser = await chromium.launch({ executablePath, headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"] });
try {
  const results = [...(await run(browser, names, 1)), ...(sharp.length ? await run(browser, sharp, 2) : [])];
  process.stdout.write(JSON.stringify(results));
} finally {
  await browser.close();
}
