'use strict';
// A voice session through rtcbridge.dll: the event handler, ZegoInit with the credential
// (docs/credential.md; here from the environment variable TORVIA_CREDENTIAL), a room
// joined, the engine's events as they come, the end of the session.
//   node rtcbridge.js [folder of rtcbridge.dll and ZegoExpressEngine.dll]
const path = require('path');
const { rtcbridge } = require('..');

const folder = process.argv[2] || path.join(__dirname, '..', '..', process.arch === 'ia32' ? 'win32' : 'win64', 'bin');
const bridge = rtcbridge.load(folder);

// Resolves with the first event that `match` accepts, or rejects after `ms`.
const waiters = [];
function nextEvent(match, ms) {
    return new Promise((resolve, reject) => {
        const waiter = { match, resolve, timer: setTimeout(() => reject(new Error(`no such event in ${ms} ms`)), ms) };
        waiters.push(waiter);
    });
}

// The handler runs on the main thread; event.payload is already a copy of the bridge's text.
bridge.SetCallBack((event) => {
    console.log(`  event ${event.name.padEnd(28)} ${event.payload.trim()}`);
    for (const w of waiters.splice(0)) {
        if (w.match(event)) {
            clearTimeout(w.timer);
            w.resolve(event);
        } else {
            waiters.push(w);
        }
    }
});

async function main() {
    const credential = process.env.TORVIA_CREDENTIAL;
    if (!credential) throw new Error('set TORVIA_CREDENTIAL to the enciphered credential');
    const created = bridge.ZegoInit(1234567, credential, true);
    console.log(`ZegoInit = ${created}`);
    if (created !== 1) throw new Error('the engine was not created');
    const connected = nextEvent((e) => e.name === 'onRoomStateUpdate' && e.json && e.json.ZegoEngineState === 2, 20000);
    console.log(`loginRoom = ${bridge.loginRoom('voice-lobby', 'alice', 'token-1')}`);
    await connected;
    console.log(`startPublishingStream = ${bridge.startPublishingStream('alice-mic', 0)}`);
    const left = nextEvent((e) => e.name === 'onApiCalledResult' && /logoutRoom/.test(e.payload), 20000);
    console.log(`logoutRoom = ${bridge.logoutRoom('voice-lobby')}`);
    await left;
    // The end of the session: no new events follow, the handler stays registered for
    // those the engine had posted already (the binding keeps it for the process).
    console.log(`ZegoUnInit = ${bridge.ZegoUnInit()}`);
}

main().catch((err) => {
    console.error(`rtcbridge sample: ${err.message}`);
    bridge.ZegoUnInit();
    process.exitCode = 1;
});
