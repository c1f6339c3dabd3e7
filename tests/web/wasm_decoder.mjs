// The page's decoder loaded under Node, as the page's worker loads it: one
// decode at a time through the module's entry points.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const SIZE_MODES = { full: 0, half: 1, auto: 255 };

// The module's bytes are handed over, for it would fetch them by URL where
// Node has fetch.
export async function loadDecoder(modulePath) {
  const wasmBinary = readFileSync(modulePath.replace(/\.js$/, '.wasm'));
  const module = await createRequire(import.meta.url)(modulePath)({ wasmBinary });
  const copy = (pointer, size) => Buffer.from(module.HEAPU8.slice(pointer, pointer + size));
  const place = (bytes) => {
    const pointer = module._malloc(Math.max(bytes.length, 1));
    module.HEAPU8.set(bytes, pointer);
    return pointer;
  };
  // The BMP file that orvane-convert would write, or the lines it would
  // print on standard error.
  const decode = (bytes, name, { grayOnly, size }) => {
    const input = place(bytes);
    const namePointer = place(Buffer.from(`${name}\0`));
    const shown = module._orvane_decode(input, bytes.length, namePointer, grayOnly ? 1 : 0, SIZE_MODES[size]);
    module._free(input);
    module._free(namePointer);
    const result = shown
      ? { bmp: Buffer.concat([copy(module._orvane_file_header(), 14), copy(module._orvane_dib(), module._orvane_dib_size())]) }
      : { failure: copy(module._orvane_failure(), module._orvane_failure_size()).toString() };
    module._orvane_release();
    return result;
  };
  return { decode, codePath: module.UTF8ToString(module._orvane_code_path()) };
}
