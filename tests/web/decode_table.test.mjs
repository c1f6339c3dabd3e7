// The page's decoder, both builds, against the native converter: every
// fixture, whole and cut short, in the five modes, gives the same BMP bytes,
// or the same lines on standard error.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { loadDecoder } from './wasm_decoder.mjs';
import { CONVERTER, FIXTURES, MODES, PAGE, converterArguments } from './paths.mjs';

// Each input as a file named as the decoder is told: the fixtures, each also
// cut to half its length in a folder of its own, and an empty file.
function inputs(scratch) {
  const whole = readdirSync(FIXTURES).filter((name) => name.endsWith('.jpg')).sort()
    .map((name) => ({ folder: FIXTURES, name }));
  const cut = whole.map(({ name }) => {
    const bytes = readFileSync(join(FIXTURES, name));
    writeFileSync(join(scratch, name), bytes.subarray(0, bytes.length >> 1));
    return { folder: scratch, name };
  });
  writeFileSync(join(scratch, 'empty.jpg'), '');
  return [...whole, ...cut, { folder: scratch, name: 'empty.jpg' }];
}

function convert(mode, { folder, name }) {
  const run = spawnSync(CONVERTER, converterArguments(mode, name), { cwd: folder, maxBuffer: 1 << 28 });
  assert.ok(run.status === 0 || run.status === 1, `${CONVERTER} ${name}: status ${run.status} ${run.error ?? ''}`);
  return run.status === 0 ? { bmp: run.stdout } : { failure: run.stderr.toString() };
}

function describe(outcome) {
  return outcome.bmp ? `a BMP of ${outcome.bmp.length} bytes` : JSON.stringify(outcome.failure);
}

// Each build with the code path that it says it runs.
const BUILDS = [['simd', 'simd128'], ['plain', 'reference']];

for (const [build, path] of BUILDS) {
  test(`the ${build} build decodes as orvane-convert does`, async () => {
    const { decode, codePath } = await loadDecoder(join(PAGE, `orvane-${build}.js`));
    assert.equal(codePath, path);
    const scratch = mkdtempSync(join(tmpdir(), 'orvane-web-table-'));
    try {
      const differences = [];
      let pictures = 0;
      let failures = 0;
      for (const input of inputs(scratch)) {
        const bytes = readFileSync(join(input.folder, input.name));
        for (const mode of MODES) {
          const expected = convert(mode, input);
          const actual = decode(bytes, input.name, mode);
          const same = expected.bmp
            ? actual.bmp !== undefined && actual.bmp.equals(expected.bmp)
            : actual.failure === expected.failure;
          if (!same) {
            differences.push(`${input.folder === FIXTURES ? '' : 'cut '}${input.name} ${JSON.stringify(mode)}: ` +
              `converter ${describe(expected)}, page ${describe(actual)}`);
          }
          if (expected.bmp) ++pictures;
          else ++failures;
        }
      }
      assert.deepEqual(differences, []);
      // The table holds both kinds of outcome.
      assert.ok(pictures > 0 && failures > 0, `${pictures} pictures, ${failures} failures`);
    } finally {
      rmSync(scratch, { recursive: true, force: true });
    }
  });
}
