// The page in headless Chromium on a screen of two device pixels per CSS
// pixel, through the controls a person uses: each picture is drawn exactly
// as the native converter's BMP looks through its colour table, at its true
// size, under the viewer's title; a refused file shows the converter's
// message and hint; Save BMP gives the converter's file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveFolder } from '../../scripts/serve_static.mjs';
import { decodeInPage, openBrowser } from './browser.mjs';
import { CONVERTER, FIXTURES, PAGE, converterArguments } from './paths.mjs';

const PIXEL_RATIO = 2;

let server;
let browser;
let page;

before(async () => {
  server = await serveFolder(PAGE, 0);
  browser = await openBrowser({ deviceScaleFactor: PIXEL_RATIO });
  page = await browser.context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The converter run on `name` in `folder`, so that its messages name the file
// as the page names it.
function convert(mode, folder, name) {
  const run = spawnSync(CONVERTER, converterArguments(mode, name), { cwd: folder });
  return { status: run.status, bmp: run.stdout, lines: run.stderr.toString() };
}

// The BMP's 8-bit rows, bottom-up, as RGBA top-down through its colour table.
function bmpAsRgba(bmp) {
  const width = bmp.readInt32LE(18);
  const height = bmp.readInt32LE(22);
  const table = 14 + bmp.readUInt32LE(14);
  const bits = bmp.readUInt32LE(10);
  const stride = (width + 3) & ~3;
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const entry = table + 4 * bmp[bits + (height - 1 - y) * stride + x];
      rgba.set([bmp[entry + 2], bmp[entry + 1], bmp[entry], 255], 4 * (y * width + x));
    }
  }
  return { width, height, rgba };
}

function readCanvas() {
  return page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    const box = canvas.getBoundingClientRect();
    return { width: canvas.width, height: canvas.height, cssWidth: box.width, cssHeight: box.height, rgba: btoa(text) };
  });
}

async function choose({ size, grayOnly }) {
  await page.selectOption('#size', size);
  await page.setChecked('#gray', grayOnly);
}

test('the engine runs the SIMD build on its kernels', async () => {
  assert.deepEqual(await page.evaluate(() => [document.body.dataset.build, document.body.dataset.codePath]), ['simd', 'simd128']);
});

const PICTURES = [
  { name: '420_227x149.jpg', size: 'auto', grayOnly: false, title: 'Orvane 1.1 <420_227x.jpg 227x149 411>' },
  { name: '444_100x75.jpg', size: 'half', grayOnly: true, title: 'Orvane 1.1 <444_100x.jpg 50x38 444> shrinked 2x' },
  { name: 'gray_100x75.jpg', size: 'full', grayOnly: false, title: 'Orvane 1.1 <gray_100.jpg 100x75  Y >' },
];

for (const picture of PICTURES) {
  test(`${picture.name}, ${picture.size}${picture.grayOnly ? ', gray only' : ''}, is drawn as the converter's BMP`, async () => {
    const bytes = readFileSync(join(FIXTURES, picture.name));
    const native = convert(picture, FIXTURES, picture.name);
    assert.equal(native.status, 0, native.lines);
    await choose(picture);
    const state = await decodeInPage(page, { name: picture.name, mimeType: 'image/jpeg', buffer: bytes });
    assert.equal(state, 'shown');
    const expected = bmpAsRgba(native.bmp);
    const drawn = await readCanvas();
    assert.deepEqual([drawn.width, drawn.height], [expected.width, expected.height]);
    assert.deepEqual([drawn.cssWidth, drawn.cssHeight], [expected.width / PIXEL_RATIO, expected.height / PIXEL_RATIO]);
    assert.ok(Buffer.from(drawn.rgba, 'base64').equals(expected.rgba), 'the canvas differs from the BMP');
    assert.equal(await page.textContent('#title'), picture.title);
    assert.equal(await page.isVisible('#failure'), false);

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.equal(download.suggestedFilename(), picture.name.replace(/\.jpg$/, '.bmp'));
    assert.ok(readFileSync(await download.path()).equals(native.bmp), 'the saved BMP differs');
  });
}

test('a refused file shows the message and hint of the converter', async () => {
  // A fixture whose frame header is marked progressive (SOF2 for SOF0).
  const bytes = readFileSync(join(FIXTURES, '420_100x75.jpg'));
  bytes[bytes.indexOf(Buffer.from([0xff, 0xc0])) + 1] = 0xc2;
  const mode = { size: 'auto', grayOnly: false };
  const folder = mkdtempSync(join(tmpdir(), 'orvane-web-page-'));
  writeFileSync(join(folder, 'progressive.jpg'), bytes);
  const native = convert(mode, folder, 'progressive.jpg');
  rmSync(folder, { recursive: true });
  assert.equal(native.status, 1);
  const [message, hint] = native.lines.trimEnd().split('\n').map((line) => line.replace(/^orvane-convert: /, ''));
  assert.match(hint, /^hint: /);
  await choose(mode);
  assert.equal(await decodeInPage(page, { name: 'progressive.jpg', mimeType: 'image/jpeg', buffer: bytes }), 'refused');
  assert.equal(await page.textContent('#message'), message);
  assert.equal(await page.textContent('#hint'), hint);
  assert.equal(await page.isVisible('#failure'), true);
  assert.deepEqual(await page.evaluate(() => [document.getElementById('picture').width, document.getElementById('save').disabled]), [0, true]);
});
