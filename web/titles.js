// The viewer's title line: "Orvane 1.1 <HOUSE.JPG 640x480 422>" after a
// decode and "Orvane 1.1 <HOUSE.JPG 51%>" while one runs.

export const APP_TITLE = 'Orvane 1.1';

const BASE_NAME_CHARACTERS = 8;
const EXTENSION_CHARACTERS = 4; // the dot included

// Tags of the image types, indexed as the decoder numbers them; the 2x2-luma
// layout keeps the tag "411" that its title has always shown.
const TYPE_TAGS = [' Y ', '422', '411', '444'];

// C0 controls and DEL, which must not drive what shows the title.
const CONTROL_CHARACTER = /[\u0000-\u001f\u007f]/gu;

function firstCharacters(text, count) {
  return Array.from(text).slice(0, count).join('');
}

// The name cut as the viewer cuts it: what comes before the last dot, at
// most 8 characters, and the dot with what follows, at most 4.
export function splitFileName(name) {
  const dot = name.lastIndexOf('.');
  const base = dot < 0 ? name : name.slice(0, dot);
  const extension = dot < 0 ? '' : name.slice(dot);
  return {
    baseName: firstCharacters(base, BASE_NAME_CHARACTERS).replace(CONTROL_CHARACTER, '\ufffd'),
    extension: firstCharacters(extension, EXTENSION_CHARACTERS).replace(CONTROL_CHARACTER, '\ufffd'),
  };
}

export function pictureTitle(name, width, height, imageType, half) {
  const { baseName, extension } = splitFileName(name);
  const tag = TYPE_TAGS[imageType] ?? '???';
  return `${APP_TITLE} <${baseName}${extension} ${width}x${height} ${tag}>${half ? ' shrinked 2x' : ''}`;
}

// The percentage that the title shows once `rowsDone` of `height` output
// rows are done: it changes only at multiples of 64 rows, so it is the last
// multiple's; -1 before the first, while the title stays as it was.
export function progressPercent(rowsDone, height) {
  const titledRows = rowsDone - (rowsDone % 64);
  if (height <= 0 || titledRows <= 0) return -1;
  return Math.min(100, Math.floor((titledRows * 100) / height));
}

export function progressTitle(name, percent) {
  const { baseName, extension } = splitFileName(name);
  return `${APP_TITLE} <${baseName}${extension} ${percent}%>`;
}
