// Headless Chromium for the page's tests and measurements: the chromium found
// on PATH (or ORVANE_CHROMIUM), driven by playwright-core, with a fresh
// profile, on a device of `deviceScaleFactor` device pixels per CSS pixel.
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

function chromiumOnPath() {
  if (process.env.ORVANE_CHROMIUM) return process.env.ORVANE_CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    const candidate = join(folder, 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error('no chromium on PATH: scripts/install-deps.sh browser installs it');
}

// Closed by the returned close(), which also removes the profile.
export async function openBrowser({ deviceScaleFactor = 1 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'orvane-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
  ];
  // Chromium will not start as root inside its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumOnPath(),
    headless: true,
    args,
    deviceScaleFactor,
    viewport: { width: 1000, height: 700 },
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Chooses `file` ({name, mimeType, buffer}, or a file's path) in the page and waits for the
// decode to end; the state is cleared first, so that only this decode's end
// is seen.
export async function decodeInPage(page, file) {
  await page.evaluate(() => { document.body.dataset.state = 'chosen'; });
  await page.setInputFiles('#file', file);
  await page.waitForFunction(() => ['shown', 'refused'].includes(document.body.dataset.state));
  return page.evaluate(() => document.body.dataset.state);
}
