// A picture's packed DIB (8-bit indices, rows bottom-up, behind a 40-byte
// header and its colour table) as the PNG file the converter writes: 8-bit
// indexed, the colour table as the palette, the rows top-down and unfiltered,
// deflated by the browser's zlib.

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const COLOUR_TYPE_PALETTE = 3;

const CRC_TABLE = Uint32Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// Length, type, data and the CRC of type and data.
function chunk(type, data) {
  const bytes = new Uint8Array(12 + data.length);
  const view = new DataView(bytes.buffer);
  view.setUint32(0, data.length);
  bytes.set(Array.from(type, (letter) => letter.charCodeAt(0)), 4);
  bytes.set(data, 8);
  view.setUint32(8 + data.length, crc32(bytes.subarray(4, 8 + data.length)));
  return bytes;
}

async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

export async function indexedPng(dibBuffer) {
  const dib = new DataView(dibBuffer);
  const headerSize = dib.getUint32(0, true);
  const width = dib.getInt32(4, true);
  const height = dib.getInt32(8, true);
  const colours = dib.getUint32(32, true) || 256;
  const table = new Uint8Array(dibBuffer, headerSize, 4 * colours);
  const bits = headerSize + table.length;
  const stride = (width + 3) & ~3;

  const header = new Uint8Array(13);
  new DataView(header.buffer).setUint32(0, width);
  new DataView(header.buffer).setUint32(4, height);
  header.set([8, COLOUR_TYPE_PALETTE, 0, 0, 0], 8);

  // The table's entries are blue, green, red and a reserved byte.
  const palette = new Uint8Array(3 * colours);
  for (let i = 0; i < colours; ++i) palette.set([table[4 * i + 2], table[4 * i + 1], table[4 * i]], 3 * i);

  // Each row behind its filter byte, 0: none.
  const rows = new Uint8Array((width + 1) * height);
  for (let y = 0; y < height; ++y) {
    rows.set(new Uint8Array(dibBuffer, bits + (height - 1 - y) * stride, width), y * (width + 1) + 1);
  }

  return new Blob([
    new Uint8Array(SIGNATURE), chunk('IHDR', header), chunk('PLTE', palette),
    chunk('IDAT', await deflate(rows)), chunk('IEND', new Uint8Array(0)),
  ], { type: 'image/png' });
}
