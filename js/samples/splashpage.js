'use strict';
// splashpage.dll: the splash shown while the client starts, closed, its thread awaited.
//   node splashpage.js [folder of splashpage.dll]
const path = require('path');
const { splashpage } = require('..');

const folder = process.argv[2] || path.join(__dirname, '..', '..', process.arch === 'ia32' ? 'win32' : 'win64', 'bin');
const splash = splashpage.load(folder);

async function main() {
    const thread = splash.ShowDialog();
    console.log(`ShowDialog: ${thread ? 'the splash thread started' : 'no splash'}`);
    if (!thread) throw new Error('no splash was started');
    // The client's own start-up would run here; the splash animates on its own thread.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    console.log(`CloseDialog = ${splash.CloseDialog()}`);
    await thread.ended;
    console.log('the splash thread ended');
    await splash.unload();
}

main().catch((err) => {
    console.error(`splashpage sample: ${err.message}`);
    process.exitCode = 1;
});
