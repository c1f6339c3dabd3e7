// The page's decoder, off the page's thread: loads the WebAssembly build that
// this engine runs, decodes each file that the page sends, and sends back
// the picture as a bitmap to show, or the converter's lines; its BMP file
// when the page asks for it.
'use strict';

// A module of one function that returns i8x16.splat(0): an engine without
// 128-bit SIMD finds it invalid, and would refuse the SIMD build whole.
const SIMD_PROBE = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // header
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, // type: () -> v128
  0x03, 0x02, 0x01, 0x00, // one function of that type
  0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b, // i32.const 0, i8x16.splat
]);

const SIZE_MODES = { full: 0, half: 1, auto: 255 };
// The rows done are sent at most this often: each message makes the page
// draw a frame, which on a machine of few cores would slow the decode down.
const PROGRESS_INTERVAL_MS = 50;
const CONVERTER_PREFIX = 'orvane-convert: ';

const build = WebAssembly.validate(SIMD_PROBE) ? 'simd' : 'plain';
importScripts(`orvane-${build}.js`);

// The warm-up before the page is ready: a small 4:2:0 picture decoded at
// both sizes this many times, as the engine first compiles the module into
// quick, slow code and optimises a function once it has run a while; then
// the memory that a 4 MP picture's DIB and canvas pixels take is touched
// once, so that the first picture chosen finds the module's code and memory
// ready.
const WARM_UP_PICTURE = 'warm_up.jpg';
const WARM_UP_ROUNDS = 20;
const WARM_UP_BYTES = 5 * 4 * 1024 * 1024;

let rowsHandler = null;

async function warmUp(module) {
  // Served without it, the first decodes are slower, no more.
  let bytes;
  try {
    const response = await fetch(WARM_UP_PICTURE);
    if (!response.ok) return;
    bytes = new Uint8Array(await response.arrayBuffer());
  } catch {
    return;
  }
  const pointer = module._malloc(bytes.length);
  module.HEAPU8.set(bytes, pointer);
  withString(module, WARM_UP_PICTURE, (namePointer) => {
    for (let round = 0; round < WARM_UP_ROUNDS; ++round) {
      for (const size of [SIZE_MODES.full, SIZE_MODES.half]) {
        if (module._orvane_decode(pointer, bytes.length, namePointer, 0, size)) module._orvane_rgba();
      }
    }
  });
  module._orvane_release();
  module._free(pointer);
  const room = module._malloc(WARM_UP_BYTES);
  if (room !== 0) {
    module.HEAPU8.fill(0, room, room + WARM_UP_BYTES);
    module._free(room);
  }
}

const loaded = createOrvane({
  onDecodeProgress: (rowsDone, height) => rowsHandler?.(rowsDone, height),
}).then(async (module) => {
  await warmUp(module);
  return module;
});

function copyOut(module, pointer, size) {
  return module.HEAPU8.slice(pointer, pointer + size).buffer;
}

function withString(module, text, use) {
  const bytes = new TextEncoder().encode(`${text}\0`);
  const pointer = module._malloc(bytes.length);
  module.HEAPU8.set(bytes, pointer);
  try {
    return use(pointer);
  } finally {
    module._free(pointer);
  }
}

function refuse(lines, decodeMs = 0) {
  postMessage({ type: 'refused', lines, decodeMs });
}

// The picture's canvas pixels, made by the module in its own memory and
// copied once, into the bitmap that the page shows as it is; null when there
// is no memory for them.
async function pictureBitmap(module, width, height) {
  const pointer = module._orvane_rgba();
  if (pointer === 0) return null;
  const pixels = new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, pointer, 4 * width * height), width, height);
  return createImageBitmap(pixels, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' }).catch(() => null);
}

// The file is read here rather than in the page, which saves the page's read
// and a hand-over. The picture's BMP stays in the module until the next
// decode, for the page to ask for when it is saved.
async function decode({ file, grayOnly, size }) {
  const module = await loaded;
  let input;
  try {
    input = new Uint8Array(new FileReaderSync().readAsArrayBuffer(file));
  } catch {
    refuse([`Can't open ${file.name}...`]);
    return;
  }
  let progressSent = performance.now();
  rowsHandler = (rowsDone, height) => {
    const now = performance.now();
    if (now - progressSent < PROGRESS_INTERVAL_MS) return;
    progressSent = now;
    postMessage({ type: 'progress', rowsDone, height });
  };
  const pointer = module._malloc(Math.max(input.length, 1));
  module.HEAPU8.set(input, pointer);
  const started = performance.now();
  const shown = withString(module, file.name, (namePointer) =>
    module._orvane_decode(pointer, input.length, namePointer, grayOnly ? 1 : 0, SIZE_MODES[size] ?? SIZE_MODES.auto));
  const decodeMs = performance.now() - started;
  module._free(pointer);
  rowsHandler = null;
  if (!shown) {
    const text = new TextDecoder().decode(
      module.HEAPU8.subarray(module._orvane_failure(), module._orvane_failure() + module._orvane_failure_size()));
    const lines = text.split('\n').filter((line) => line !== '').map((line) =>
      line.startsWith(CONVERTER_PREFIX) ? line.slice(CONVERTER_PREFIX.length) : line);
    module._orvane_release();
    refuse(lines, decodeMs);
    return;
  }
  const width = module._orvane_width();
  const height = module._orvane_height();
  const bitmap = await pictureBitmap(module, width, height);
  if (bitmap === null) {
    module._orvane_release();
    refuse(['Not enough memory to draw the picture'], decodeMs);
    return;
  }
  postMessage({
    type: 'shown', width, height, decodeMs, bitmap,
    imageType: module._orvane_image_type(),
    half: module._orvane_drawn_half() === 1,
  }, [bitmap]);
}

// The BMP file of the picture shown: its file header and its DIB.
async function sendBmp() {
  const module = await loaded;
  const fileHeader = copyOut(module, module._orvane_file_header(), 14);
  const dib = copyOut(module, module._orvane_dib(), module._orvane_dib_size());
  postMessage({ type: 'bmp', fileHeader, dib }, [fileHeader, dib]);
}

loaded.then((module) => postMessage({ type: 'ready', build, codePath: module.UTF8ToString(module._orvane_code_path()) }),
  (error) => postMessage({ type: 'failed', reason: String(error) }));
onmessage = ({ data }) => (data.type === 'bmp' ? sendBmp() : decode(data));
