// The page's title line, word for word the viewer's.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pictureTitle, progressPercent, progressTitle } from '../../web/titles.js';

test('picture titles', () => {
  const cases = [
    [['HOUSE.JPG', 640, 480, 1, false], 'Orvane 1.1 <HOUSE.JPG 640x480 422>'],
    [['HOUSE.JPG', 320, 240, 1, true], 'Orvane 1.1 <HOUSE.JPG 320x240 422> shrinked 2x'],
    [['GRAY.JPG', 320, 200, 0, false], 'Orvane 1.1 <GRAY.JPG 320x200  Y >'],
    [['SCAN', 640, 480, 3, false], 'Orvane 1.1 <SCAN 640x480 444>'],
    [['holiday-pictures.jpeg', 8, 8, 2, false], 'Orvane 1.1 <holiday-.jpe 8x8 411>'],
    [['a.b.c.jpg', 1, 1, 2, false], 'Orvane 1.1 <a.b.c.jpg 1x1 411>'],
    [['Ünïcödé日本語.jpg', 1, 1, 0, false], 'Orvane 1.1 <Ünïcödé日.jpg 1x1  Y >'],
    [['a\tb\x7f.jpg', 1, 1, 0, false], 'Orvane 1.1 <a\ufffdb\ufffd.jpg 1x1  Y >'],
  ];
  for (const [args, title] of cases) assert.equal(pictureTitle(...args), title, args[0]);
});

test('progress titles change every 64 rows, and show the last multiple of 64 reached', () => {
  assert.deepEqual([64, 128, 960, 0, 63, 65, 127, 1000].map((rows) => progressPercent(rows, 1000)), [6, 12, 96, -1, -1, 6, 6, 96]);
  // A height a few rows short of a multiple of 64 would pass 100.
  assert.equal(progressPercent(128, 126), 100);
  assert.equal(progressTitle('HOUSE.JPG', 51), 'Orvane 1.1 <HOUSE.JPG 51%>');
});
