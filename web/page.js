// The page: a file chosen or dropped is decoded by the worker with the size
// and Gray only choices of the moment, as the viewer's Display menu applies
// them from the next decode; the picture is drawn one canvas pixel per
// picture pixel, or the converter's message and hint are shown.
import { indexedPng } from './png_file.js';
import { APP_TITLE, pictureTitle, progressPercent, progressTitle } from './titles.js';

const fileInput = document.getElementById('file');
const sizeChoice = document.getElementById('size');
const grayChoice = document.getElementById('gray');
const redrawButton = document.getElementById('redraw');
const saveButton = document.getElementById('save');
const savePngButton = document.getElementById('save-png');
const titleLine = document.getElementById('title');
const progressBar = document.getElementById('progress');
const failure = document.getElementById('failure');
const message = document.getElementById('message');
const hint = document.getElementById('hint');
const canvas = document.getElementById('picture');
// The worker's bitmap is shown as it is, without a copy into a 2D canvas.
const view = canvas.getContext('bitmaprenderer');

const worker = new Worker('decode_worker.js');
let current = null; // the file shown or being decoded
let saved = null; // the picture shown: its file's name; the worker keeps its BMP
const bmpsWanted = []; // resolves each BMP asked of the worker, in order
let decoding = false;
let chosenAt = 0; // when the decode shown last was asked for

function setTitle(text) {
  titleLine.textContent = text;
  document.title = text;
}

function setState(state) {
  document.body.dataset.state = state;
}

// At its true size: a canvas pixel per picture pixel, as many CSS pixels as
// make one device pixel each.
function fitCanvas() {
  canvas.style.width = `${canvas.width / devicePixelRatio}px`;
  canvas.style.height = `${canvas.height / devicePixelRatio}px`;
}

function watchPixelRatio() {
  matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
    fitCanvas();
    watchPixelRatio();
  }, { once: true });
}

// NAME.jpg saves as NAME.bmp and NAME.png.
function savedName(name, extension) {
  const dot = name.lastIndexOf('.');
  return `${dot > 0 ? name.slice(0, dot) : name}.${extension}`;
}

function decodeCurrent() {
  if (current === null || decoding) return;
  decoding = true;
  setState('decoding');
  fileInput.disabled = sizeChoice.disabled = grayChoice.disabled = redrawButton.disabled = true;
  saveButton.disabled = savePngButton.disabled = true;
  saved = null;
  view.transferFromImageBitmap(null);
  canvas.width = canvas.height = 0;
  fitCanvas();
  failure.hidden = true;
  progressBar.value = 0;
  progressBar.hidden = false;
  const file = current;
  chosenAt = performance.now();
  delete document.body.dataset.drawnMs;
  worker.postMessage({ type: 'decode', file, grayOnly: grayChoice.checked, size: sizeChoice.value });
}

function endDecode(state) {
  decoding = false;
  progressBar.hidden = true;
  fileInput.disabled = sizeChoice.disabled = grayChoice.disabled = redrawButton.disabled = false;
  setState(state);
}

// For the speed measurements: the worker's decode time, and the time from
// the choice to the end of the frame that shows the picture, a task queued
// from that frame's animation callback running once its rendering is done.
function recordTimes(decodeMs) {
  document.body.dataset.decodeMs = decodeMs.toFixed(1);
  requestAnimationFrame(() => {
    const frameDone = new MessageChannel();
    frameDone.port1.onmessage = () => {
      document.body.dataset.drawnMs = (performance.now() - chosenAt).toFixed(1);
    };
    frameDone.port2.postMessage(null);
  });
}

function showPicture({ width, height, imageType, half, bitmap, decodeMs }) {
  canvas.width = width;
  canvas.height = height;
  fitCanvas();
  view.transferFromImageBitmap(bitmap);
  setTitle(pictureTitle(current.name, width, height, imageType, half));
  saved = { name: current.name };
  saveButton.disabled = savePngButton.disabled = false;
  recordTimes(decodeMs);
  endDecode('shown');
}

// As the viewer's message box: the title keeps what it showed last.
function showRefusal(lines) {
  message.textContent = lines[0] ?? '';
  hint.textContent = lines.slice(1).join('\n');
  hint.hidden = lines.length < 2;
  failure.hidden = false;
  endDecode('refused');
}

worker.onmessage = ({ data }) => {
  switch (data.type) {
  case 'ready':
    document.body.dataset.build = data.build;
    document.body.dataset.codePath = data.codePath;
    fileInput.disabled = false;
    setState('ready');
    break;
  case 'failed':
    showRefusal([`The decoder could not be loaded: ${data.reason}`]);
    break;
  case 'progress': {
    progressBar.value = (100 * data.rowsDone) / data.height;
    const percent = progressPercent(data.rowsDone, data.height);
    if (percent >= 0) setTitle(progressTitle(current.name, percent));
    break;
  }
  case 'shown':
    showPicture(data);
    break;
  case 'refused':
    showRefusal(data.lines);
    break;
  case 'bmp':
    bmpsWanted.shift()?.(data);
    break;
  }
};

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// The shown picture's BMP file header and DIB, from the worker.
function shownBmp() {
  return new Promise((resolve) => {
    bmpsWanted.push(resolve);
    worker.postMessage({ type: 'bmp' });
  });
}

// The converter's indexed PNG; where the browser has no zlib stream, the
// canvas's own PNG: true colour, of the same pixels.
function shownPng() {
  if (typeof CompressionStream === 'function') return shownBmp().then(({ dib }) => indexedPng(dib));
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}

function openFile(file) {
  if (file === undefined || decoding) return;
  current = file;
  decodeCurrent();
}

fileInput.addEventListener('change', () => openFile(fileInput.files[0]));
redrawButton.addEventListener('click', decodeCurrent);
saveButton.addEventListener('click', () => {
  if (saved === null) return;
  const { name } = saved;
  shownBmp().then(({ fileHeader, dib }) =>
    download(new Blob([fileHeader, dib], { type: 'image/bmp' }), savedName(name, 'bmp')));
});
savePngButton.addEventListener('click', () => {
  if (saved === null) return;
  const { name } = saved;
  shownPng().then((blob) => download(blob, savedName(name, 'png')));
});

// A file dropped anywhere on the page is opened; of several, the first.
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', (event) => {
  event.preventDefault();
  openFile(event.dataTransfer.files[0]);
});

setTitle(APP_TITLE);
watchPixelRatio();
