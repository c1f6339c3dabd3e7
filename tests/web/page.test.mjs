// The page in headless Chromium on a screen of two device pixels per CSS
// pixel, through the controls a person uses: each picture is drawn exactly
// as the native converter's BMP looks through its colour table, at its true
// size, under the viewer's title; a refused file shows the converter's
// message and hint; Save BMP gives the converter's file, and Save PNG a PNG
// of the converter's palette and indices that the browser draws as that BMP.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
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
function convert(mode, folder, name, format = 'bmp') {
  const run = spawnSync(CONVERTER, [`--format=${format}`, ...converterArguments(mode, name)], { cwd: folder });
  return { status: run.status, bmp: run.stdout, lines: run.stderr.toString() };
}

// A PNG's chunks in order, whole (length, type, data and CRC), but for the
// IDATs, whose data is inflated as one: how it is split and deflated is the
// encoder's choice.
function pngParts(png) {
  assert.ok(png.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])));
  const chunks = [];
  const deflated = [];
  for (let at = 8; at < png.length;) {
    const end = at + 12 + png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    if (type !== 'IDAT') chunks.push([type, png.subarray(at, end)]);
    else if (deflated.push(png.subarray(at + 8, end - 4)) === 1) chunks.push(['IDAT']);
    at = end;
  }
  return { chunks, rows: inflateSync(Buffer.concat(deflated)) };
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

// The RGBA pixels of the picture's canvas, or of `png` as the page's browser
// decodes it, with the canvas's size on the page.
async function readPixels(png = null) {
  const read = await page.evaluate(async (base64) => {
    const canvas = document.getElementById('picture');
    const source = base64 === null ? canvas
      : await createImageBitmap(new Blob([Uint8Array.from(atob(base64), (letter) => letter.charCodeAt(0))]));
    const copy = new OffscreenCanvas(source.width, source.height).getContext('2d');
    copy.drawImage(source, 0, 0);
    const { data } = copy.getImageData(0, 0, source.width, source.height);
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    const box = canvas.getBoundingClientRect();
    return { width: source.width, height: source.height, cssWidth: box.width, cssHeight: box.height, rgba: btoa(text) };
  }, png?.toString('base64') ?? null);
  return { ...read, rgba: Buffer.from(read.rgba, 'base64') };
}

async function savePng(name) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-png')]);
  assert.equal(download.suggestedFilename(), name.replace(/\.jpg$/, '.png'));
  return readFileSync(await download.path());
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
  test(`${picture.name}, ${picture.size}${picture.grayOnly ? ', gray only' : ''}, is drawn and saved as the converter's BMP and PNG`, async () => {
    const bytes = readFileSync(join(FIXTURES, picture.name));
    const native = convert(picture, FIXTURES, picture.name);
    assert.equal(native.status, 0, native.lines);
    await choose(picture);
    const state = await decodeInPage(page, { name: picture.name, mimeType: 'image/jpeg', buffer: bytes });
    assert.equal(state, 'shown');
    const expected = bmpAsRgba(native.bmp);
    const drawn = await readPixels();
    assert.deepEqual([drawn.width, drawn.height], [expected.width, expected.height]);
    assert.deepEqual([drawn.cssWidth, drawn.cssHeight], [expected.width / PIXEL_RATIO, expected.height / PIXEL_RATIO]);
    assert.ok(drawn.rgba.equals(expected.rgba), 'the canvas differs from the BMP');
    assert.equal(await page.textContent('#title'), picture.title);
    assert.equal(await page.isVisible('#failure'), false);

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.equal(download.suggestedFilename(), picture.name.replace(/\.jpg$/, '.bmp'));
    assert.ok(readFileSync(await download.path()).equals(native.bmp), 'the saved BMP differs');

    const png = await savePng(picture.name);
    const nativePng = pngParts(convert(picture, FIXTURES, picture.name, 'png').bmp);
    const saved = pngParts(png);
    assert.deepEqual(saved.chunks, nativePng.chunks, 'the PNG\'s header, palette or end differs');
    assert.ok(saved.rows.equals(nativePng.rows), 'the PNG\'s rows differ from the converter\'s');
    const decoded = await readPixels(png);
    assert.deepEqual([decoded.width, decoded.height], [expected.width, expected.height]);
    assert.ok(decoded.rgba.equals(expected.rgba), 'the PNG differs from the BMP');
  });
}

// The worker keeps the picture's BMP; each save asks it for a copy. A save
// whose answer was lost would wait for ever: the test fails after 20 s.
test('Save BMP and Save PNG clicked at once each save the picture shown', { timeout: 20_000 }, async () => {
  const picture = PICTURES[2];
  const native = convert(picture, FIXTURES, picture.name);
  assert.equal(native.status, 0, native.lines);
  await choose(picture);
  assert.equal(await decodeInPage(page, { name: picture.name, mimeType: 'image/jpeg', buffer: readFileSync(join(FIXTURES, picture.name)) }), 'shown');
  const downloads = [];
  const both = new Promise((resolve) => {
    const saved = (download) => {
      if (downloads.push(download) === 2) resolve();
    };
    page.on('download', saved);
  });
  await page.evaluate(() => {
    document.getElementById('save').click();
    document.getElementById('save-png').click();
  });
  await both;
  const files = Object.fromEntries(await Promise.all(downloads.map(async (download) =>
    [download.suggestedFilename(), readFileSync(await download.path())])));
  assert.deepEqual(Object.keys(files).sort(), ['gray_100x75.bmp', 'gray_100x75.png']);
  assert.ok(files['gray_100x75.bmp'].equals(native.bmp), 'the saved BMP differs');
  const nativePng = pngParts(convert(picture, FIXTURES, picture.name, 'png').bmp);
  assert.ok(pngParts(files['gray_100x75.png']).rows.equals(nativePng.rows), 'the PNG\'s rows differ from the converter\'s');
});

test('without a zlib stream, Save PNG gives the canvas\'s true-colour PNG of the same pixels', async () => {
  const picture = PICTURES[0];
  const native = convert(picture, FIXTURES, picture.name);
  assert.equal(native.status, 0, native.lines);
  await choose(picture);
  assert.equal(await decodeInPage(page, { name: picture.name, mimeType: 'image/jpeg', buffer: readFileSync(join(FIXTURES, picture.name)) }), 'shown');
  await page.evaluate(() => {
    window.zlibStream = window.CompressionStream;
    delete window.CompressionStream;
  });
  let png;
  try {
    png = await savePng(picture.name);
  } finally {
    await page.evaluate(() => { window.CompressionStream = window.zlibStream; });
  }
  const [, header] = pngParts(png).chunks[0];
  assert.notEqual(header[8 + 9], 3, 'an indexed PNG, not the canvas\'s');
  const expected = bmpAsRgba(native.bmp);
  const decoded = await readPixels(png);
  assert.deepEqual([decoded.width, decoded.height], [expected.width, expected.height]);
  assert.ok(decoded.rgba.equals(expected.rgba), 'the PNG differs from the BMP');
});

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
  const [message, nativeHint] = native.lines.trimEnd().split('\n').map((line) => line.replace(/^orvane-convert: /, ''));
  // The page has no mode for other kinds, so its hint does not point to one.
  const hint = nativeHint.replace(/ \(--all-kinds shows it\)$/, '');
  assert.match(hint, /^hint: this is a progressive JPEG; only baseline JPEG files are shown$/);
  await choose(mode);
  assert.equal(await decodeInPage(page, { name: 'progressive.jpg', mimeType: 'image/jpeg', buffer: bytes }), 'refused');
  assert.equal(await page.textContent('#message'), message);
  assert.equal(await page.textContent('#hint'), hint);
  assert.equal(await page.isVisible('#failure'), true);
  assert.deepEqual(await page.evaluate(() => ['picture', 'save', 'save-png'].map((id) => {
    const element = document.getElementById(id);
    return id === 'picture' ? element.width : element.disabled;
  })), [0, true, true]);
});
