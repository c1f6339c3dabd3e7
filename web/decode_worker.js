// The page's decoder, off the page's thread: loads the WebAssembly build that
// this engine runs, decodes each file that the page sends, and sends back
// the picture's pixels and its BMP file, or the converter's lines.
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
const CONVERTER_PREFIX = 'orvane-convert: ';

const build = WebAssembly.validate(SIMD_PROBE) ? 'simd' : 'plain';
importScripts(`orvane-${build}.js`);

let rowsHandler = null;
const loaded = createOrvane({
  onDecodeProgress: (rowsDone, height) => rowsHandler?.(rowsDone, height),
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

async function decode({ bytes, name, grayOnly, size }) {
  const module = await loaded;
  rowsHandler = (rowsDone, height) => postMessage({ type: 'progress', rowsDone, height });
  const input = new Uint8Array(bytes);
  const pointer = module._malloc(Math.max(input.length, 1));
  module.HEAPU8.set(input, pointer);
  const started = performance.now();
  const shown = withString(module, name, (namePointer) =>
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
    postMessage({ type: 'refused', lines, decodeMs });
    return;
  }
  const width = module._orvane_width();
  const height = module._orvane_height();
  const fileHeader = copyOut(module, module._orvane_file_header(), 14);
  const dib = copyOut(module, module._orvane_dib(), module._orvane_dib_size());
  const rgbaPointer = module._orvane_rgba();
  const rgba = rgbaPointer === 0 ? null : copyOut(module, rgbaPointer, 4 * width * height);
  const picture = {
    type: 'shown', width, height, decodeMs,
    imageType: module._orvane_image_type(),
    half: module._orvane_drawn_half() === 1,
  };
  module._orvane_release();
  if (rgba === null) {
    postMessage({ type: 'refused', lines: ['Not enough memory to draw the picture'], decodeMs });
    return;
  }
  postMessage({ ...picture, rgba, fileHeader, dib }, [rgba, fileHeader, dib]);
}

loaded.then((module) => postMessage({ type: 'ready', build, codePath: module.UTF8ToString(module._orvane_code_path()) }),
  (error) => postMessage({ type: 'failed', reason: String(error) }));
onmessage = (event) => decode(event.data);
