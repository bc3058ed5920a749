'use strict';
// hostutil.dll: the process list, a process awaited, the shared-memory channel, and the
// tray icon with its events, flashing, and its end before unloading.
//   node hostutil.js [folder of hostutil.dll]
const path = require('path');
const { hostutil } = require('..');

const folder = process.argv[2] || path.join(__dirname, '..', '..', process.arch === 'ia32' ? 'win32' : 'win64', 'bin');
const host = hostutil.load(folder);

function deadline(promise, ms, what) {
    let timer;
    return Promise.race([promise, new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${what}: nothing within ${ms} ms`)), ms);
    })]).finally(() => clearTimeout(timer));
}

async function main() {
    // Queries return JSON texts (UTF-8, copied into JavaScript strings).
    const me = JSON.parse(host.getProcessInfo('node.exe')).find((p) => p.th32ProcessID === process.pid);
    console.log(`this process: ${me ? me.szExeFile : 'not listed'}`);
    console.log(`MAC address: "${host.GetMacAddress()}"`);

    // A process started and awaited: the callback comes once, on the main thread.
    const system32 = path.join(process.env.SystemRoot || 'C:\\windows', 'system32');
    const child = host.openProcess(null, 'cmd.exe /c exit 0', system32);
    console.log(`openProcess = ${child > 0 ? 'a process id' : child}`);
    const ended = new Promise((resolve) => console.log(`waitProcess = ${host.waitProcess(child, resolve)}`));
    console.log(`the process ended: wait result ${await deadline(ended, 20000, 'waitProcess')}`);

    // The channel: a 2 x 2 image of 32-bit pixels behind its 54-byte BMP header.
    const name = `Local\\torvia-sample-${process.pid}`;
    console.log(`createSharedMemory = ${host.createSharedMemory(name, 2, 2, 4)}`);
    const image = Buffer.alloc(54 + 16);
    image.writeInt32LE(2, 18);  // biWidth
    image.writeInt32LE(2, 22);  // biHeight
    image.writeUInt16LE(32, 28);  // biBitCount
    for (let i = 0; i < 16; i++) image[54 + i] = i;
    console.log(`writeSharedMemory = ${host.writeSharedMemory(image)}`);
    const rows = Buffer.alloc(2 * 8);
    console.log(`readSharedMemory = ${host.readSharedMemory(rows, 8)}: ${rows.toString('hex')}`);
    console.log(`closeSharedMemory = ${host.closeSharedMemory()}`);

    // The tray: events reach the handler on the main thread; flashing needs the main
    // thread's messages dispatched, which the binding does under Node.
    const ready = new Promise((resolve) => {
        console.log(`core_initTray = ${host.core_initTray(0, (event) => {
            console.log(`  tray event ${event.code} ${JSON.stringify(event.text)}`);
            if (event.code === 200 || event.code === 404) resolve(event.code);
        })}`);
    });
    if ((await deadline(ready, 20000, 'the tray')) === 200) {
        console.log(`core_SetTrayIconTip = ${host.core_SetTrayIconTip('Torvia')}`);
        console.log(`core_flicker(250) ${host.core_flicker(250) !== 0 ? 'started' : 'failed'}`);
        await new Promise((resolve) => setTimeout(resolve, 1000));
        console.log(`core_flicker(0) = ${host.core_flicker(0)}`);
    }
    console.log(`core_uninitTray = ${host.core_uninitTray()}`);
    await host.unload();
    console.log('unloaded');
}

main().catch((err) => {
    console.error(`hostutil sample: ${err.message}`);
    process.exitCode = 1;
});
