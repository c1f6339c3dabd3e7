// Where the web tests find what they compare: the checkout, the fixtures, the
// page built by scripts/web.sh and the native converter of the normal build
// (ORVANE_CONVERT names another).
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const CHECKOUT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const FIXTURES = join(CHECKOUT, 'tests/fixtures');
export const PAGE = join(CHECKOUT, 'out/web');
export const CONVERTER = process.env.ORVANE_CONVERT ?? join(CHECKOUT, 'build/tools/orvane-convert');

// The five modes of the path comparison: full, half, auto, gray only at full
// and half size.
export const MODES = [
  { grayOnly: false, size: 'full' },
  { grayOnly: false, size: 'half' },
  { grayOnly: false, size: 'auto' },
  { grayOnly: true, size: 'full' },
  { grayOnly: true, size: 'half' },
];

export function converterArguments({ grayOnly, size }, input) {
  return [...(grayOnly ? ['--gray'] : []), `--size=${size}`, '--', input, '-'];
}
