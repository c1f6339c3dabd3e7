// The web page's speed beside the converter's, one thread each: for the
// corpus's 3 MP and 12 MP 4:2:0 files at full and half size, the median of
// RUNS decodes in headless Chromium (the worker's time around the decode
// call, and the page's from the choice of the file to the frame that shows
// it) and of RUNS conversions by orvane-convert --threads=1 into /dev/null
// (wall time of the process), with the ratio of the decode times.
//   node benchmarks/web_speed.mjs [BUILD_DIR] [RUNS]
// Needs the page built (scripts/web.sh --build-only), its test packages
// (npm ci in tests/web) and the corpus (../shared/bench-corpus, or the folder
// ORVANE_BENCH_CORPUS names).
import { spawnSync } from 'node:child_process';
import { openSync, readFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { serveFolder } from '../scripts/serve_static.mjs';
import { decodeInPage, openBrowser } from '../tests/web/browser.mjs';
import { CHECKOUT, PAGE } from '../tests/web/paths.mjs';

const build = process.argv[2] ?? 'build-benchmark';
const runs = Number(process.argv[3] ?? 9);
const corpus = process.env.ORVANE_BENCH_CORPUS ?? join(CHECKOUT, '../shared/bench-corpus');
const converter = join(CHECKOUT, build, 'tools/orvane-convert');
const FILES = ['3mp_420q75.jpg', '3mp_420q90.jpg', '12mp_420q75.jpg', '12mp_420q90.jpg'];

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

function nativeMs(file, size) {
  const times = [];
  const sink = openSync('/dev/null', 'w');
  for (let i = 0; i <= runs; ++i) {
    const started = process.hrtime.bigint();
    const run = spawnSync(converter, ['--threads=1', `--size=${size}`, file, '-'], { stdio: ['ignore', sink, 'inherit'] });
    const ms = Number(process.hrtime.bigint() - started) / 1e6;
    if (run.status !== 0) throw new Error(`${converter} ${file}: status ${run.status}`);
    if (i > 0) times.push(ms);
  }
  return median(times);
}

async function pageMs(page, file, size) {
  const buffer = readFileSync(file);
  await page.selectOption('#size', size);
  const decode = [];
  const drawn = [];
  for (let i = 0; i <= runs; ++i) {
    if ((await decodeInPage(page, { name: basename(file), mimeType: 'image/jpeg', buffer })) !== 'shown')
      throw new Error(`the page refused ${file}`);
    await page.waitForFunction(() => document.body.dataset.drawnMs !== undefined);
    const times = await page.evaluate(() => [document.body.dataset.decodeMs, document.body.dataset.drawnMs]);
    if (i > 0) {
      decode.push(Number(times[0]));
      drawn.push(Number(times[1]));
    }
  }
  return { decode: median(decode), drawn: median(drawn) };
}

const server = await serveFolder(PAGE, 0);
const browser = await openBrowser();
try {
  const page = await browser.context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  const codePath = await page.evaluate(() => document.body.dataset.codePath);
  console.log(`| file | size | native ms | page decode ms (${codePath}) | ratio | choice to canvas ms |`);
  console.log('|---|---|--:|--:|--:|--:|');
  for (const name of FILES) {
    for (const size of ['full', 'half']) {
      const file = join(corpus, name);
      const native = nativeMs(file, size);
      const { decode, drawn } = await pageMs(page, file, size);
      console.log(`| ${name} | ${size} | ${native.toFixed(1)} | ${decode.toFixed(1)} | ${(decode / native).toFixed(2)} | ${drawn.toFixed(1)} |`);
    }
  }
} finally {
  await browser.close();
  server.close();
}
