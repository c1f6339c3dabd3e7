import { readFileSync } from 'node:fs';
import { serveFolder } from '../../scripts/serve_static.mjs';
import { decodeInPage, openBrowser } from './browser.mjs';
const server = await serveFolder('/tmp/webprobe', 0);
const browser = await openBrowser();
const page = await browser.context.newPage();
page.on('console', (m) => console.log(m.text()));
await page.goto(`http://127.0.0.1:${server.address().port}/`);
await page.waitForFunction(() => document.body.dataset.state === 'ready');
await page.selectOption('#size', 'full');
for (let i = 0; i < 4; ++i) {
await decodeInPage(page, { name: 'a.jpg', mimeType: 'image/jpeg', buffer: readFileSync('/work/shared/bench-corpus/3mp_420q90.jpg') });
await page.waitForFunction(() => document.body.dataset.drawnMs !== undefined);
console.log(await page.evaluate(() => [document.body.dataset.decodeMs, document.body.dataset.drawnMs]));
}
await browser.close(); server.close();
