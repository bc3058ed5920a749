'use strict';
// camfeed.dll: colour bars as RGB24 frames into the virtual camera's region.
//   node camfeed.js [folder of camfeed.dll]
const path = require('path');
const { camfeed } = require('..');

const folder = process.argv[2] || path.join(__dirname, '..', '..', process.arch === 'ia32' ? 'win32' : 'win64', 'bin');
const camera = camfeed.load(folder);

const width = 640;
const height = 360;
const bars = [[255, 255, 255], [255, 255, 0], [0, 255, 255], [0, 255, 0], [255, 0, 255], [255, 0, 0], [0, 0, 255]];
const frame = Buffer.alloc(width * height * 3);  // RGB24, no row padding
for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
        const [r, g, b] = bars[Math.floor((x * bars.length) / width)];
        frame.set([r, g, b], (y * width + x) * 3);
    }
}

console.log(`IpcOpen = ${camera.IpcOpen()}`);
console.log(`SetWritable(1) = ${camera.SetWritable(1)}, GetWritable = ${camera.GetWritable()}`);
for (let i = 0; i < 30; i++) camera.IpcWrite(width, height, frame);
console.log(`30 frames of ${width} x ${height} written`);
camera.SetWritable(0);
camera.IpcClose();
camera.unload().then(() => console.log('unloaded'));
