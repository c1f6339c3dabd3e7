// The web page's speed beside the converter's, one thread each: for the
// corpus's 3 MP and 12 MP 4:2:0 files at full and half size, and the 3 MP
// ones at Auto as well, the median of RUNS decodes in headless Chromium (the
// worker's time around the decode call, and the page's from the choice of
// the file to the end of the frame that shows it) and of RUNS conversions by
// orvane-convert --threads=1 into a named BMP file, as a user runs it (wall
// time of the process), with the ratio of the decode times. Each round runs
// one conversion and then one decode in each page, so that the ratio's two
// sides share the machine's load. Each further PAGE (a folder holding
// another build of the page, such as an older one) runs in a browser of its
// own.
//   node benchmarks/web_speed.mjs [BUILD_DIR] [RUNS] [PAGE...]
// Needs the page built (scripts/web.sh --build-only), its test packages
// (npm ci in tests/web) and the corpus (../shared/bench-corpus, or the folder
// ORVANE_BENCH_CORPUS names).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serveFolder } from '../scripts/serve_static.mjs';
import { decodeInPage, openBrowser } from '../tests/web/browser.mjs';
import { CHECKOUT, PAGE } from '../tests/web/paths.mjs';

const build = process.argv[2] ?? 'build-benchmark';
const runs = Number(process.argv[3] ?? 9);
const folders = [PAGE, ...process.argv.slice(4).map((folder) => resolve(folder))];
const corpus = process.env.ORVANE_BENCH_CORPUS ?? join(CHECKOUT, '../shared/bench-corpus');
const converter = join(CHECKOUT, build, 'tools/orvane-convert');
const CASES = [
  ...['3mp_420q75.jpg', '3mp_420q90.jpg'].flatMap((name) => ['auto', 'full', 'half'].map((size) => ({ name, size }))),
  ...['12mp_420q75.jpg', '12mp_420q90.jpg'].flatMap((name) => ['full', 'half'].map((size) => ({ name, size }))),
];

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

const output = mkdtempSync(join(tmpdir(), 'orvane-web-speed-'));

// One conversion of `file` to a named BMP file: its wall time.
function nativeMs(file, size) {
  const started = process.hrtime.bigint();
  const run = spawnSync(converter, ['--threads=1', `--size=${size}`, file, join(output, 'out.bmp')], { stdio: ['ignore', 'ignore', 'inherit'] });
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  if (run.status !== 0) throw new Error(`${converter} ${file}: status ${run.status}`);
  return ms;
}

async function openPage(folder) {
  const server = await serveFolder(folder, 0);
  const browser = await openBrowser();
  const page = await browser.context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  const codePath = await page.evaluate(() => document.body.dataset.codePath);
  return { folder, page, codePath, close: async () => { await browser.close(); server.close(); } };
}

// One decode of `file` in the page: its decode and choice-to-canvas times.
// The browser is given the file's path, and reads the file as it reads a
// file that a user chooses; the choice is emptied first, as the same path
// chosen again is no change.
async function timeDecode(page, file) {
  await page.setInputFiles('#file', []);
  if ((await decodeInPage(page, file)) !== 'shown')
    throw new Error(`the page refused ${file}`);
  await page.waitForFunction(() => document.body.dataset.drawnMs !== undefined);
  return page.evaluate(() => [Number(document.body.dataset.decodeMs), Number(document.body.dataset.drawnMs)]);
}

// Medians over `runs` rounds of one conversion and one decode in each page,
// after one round that is not counted.
async function timesInTurn(pages, file, size) {
  for (const { page } of pages) await page.selectOption('#size', size);
  const native = [];
  const times = pages.map(() => ({ decode: [], drawn: [] }));
  for (let i = 0; i <= runs; ++i) {
    const converted = nativeMs(file, size);
    if (i > 0) native.push(converted);
    for (const [p, { page }] of pages.entries()) {
      const [decode, drawn] = await timeDecode(page, file);
      if (i > 0) {
        times[p].decode.push(decode);
        times[p].drawn.push(drawn);
      }
    }
  }
  return {
    native: median(native),
    results: times.map(({ decode, drawn }) => ({ decode: median(decode), drawn: median(drawn) })),
  };
}

const pages = [];
try {
  for (const folder of folders) pages.push(await openPage(folder));
  console.log('| file | size | page | native ms | page decode ms | ratio | choice to canvas ms |');
  console.log('|---|---|---|--:|--:|--:|--:|');
  for (const { name, size } of CASES) {
    const file = join(corpus, name);
    const { native, results } = await timesInTurn(pages, file, size);
    for (const [p, { decode, drawn }] of results.entries()) {
      const label = `${p === 0 ? 'out/web' : pages[p].folder} (${pages[p].codePath})`;
      console.log(`| ${name} | ${size} | ${label} | ${native.toFixed(1)} | ${decode.toFixed(1)} | ${(decode / native).toFixed(2)} | ${drawn.toFixed(1)} |`);
    }
  }
} finally {
  for (const page of pages) await page.close();
  rmSync(output, { recursive: true, force: true });
}
