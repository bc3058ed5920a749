'use strict';
// The binding against the real DLLs, as a client of the kit runs it: results, events,
// the threads callbacks come from and reach, when each callback's registration goes, and
// the unload. Runs in one process with Node's own test runner:
//   node binding.test.js --dlls=<folder of the four DLLs and ZegoExpressEngine.dll>
//        [--credential=<Base64 credential> | --credential-file=<file holding it>]
//        [--other-width=<folder of the other width's DLLs, when it has them>]
// (the credential also from TORVIA_CREDENTIAL; without one the engine's tests are skipped).
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const koffi = require('koffi');
const binding = require('..');

const options = Object.fromEntries(
    process.argv.slice(2).filter((a) => a.startsWith('--')).map((a) => {
        const at = a.indexOf('=');
        return at < 0 ? [a.slice(2), ''] : [a.slice(2, at), a.slice(at + 1)];
    }));
const dlls = options.dlls;
if (!dlls) throw new Error('--dlls=<folder> is needed');
const credential = options.credential ||
    (options['credential-file'] ? fs.readFileSync(options['credential-file'], 'utf8').trim() : process.env.TORVIA_CREDENTIAL) || '';

// The system, for what the test looks at from outside the binding.
const kernel32 = koffi.load('kernel32.dll');
const user32 = koffi.load('user32.dll');
const win = {
    GetCurrentThreadId: kernel32.func('uint32_t __stdcall GetCurrentThreadId(void)'),
    OpenFileMappingW: kernel32.func('void *__stdcall OpenFileMappingW(uint32_t access, int inherit, const char16_t *name)'),
    MapViewOfFile: kernel32.func('void *__stdcall MapViewOfFile(void *mapping, uint32_t access, uint32_t high, ' +
        'uint32_t low, uintptr_t bytes)'),
    UnmapViewOfFile: kernel32.func('int __stdcall UnmapViewOfFile(void *view)'),
    CloseHandle: kernel32.func('int __stdcall CloseHandle(void *handle)'),
    FindWindowExW: user32.func('void *__stdcall FindWindowExW(void *parent, void *after, const char16_t *cls, ' +
        'const char16_t *title)'),
    GetWindowThreadProcessId: user32.func('uint32_t __stdcall GetWindowThreadProcessId(void *window, _Out_ uint32_t *pid)'),
    IsWindow: user32.func('int __stdcall IsWindow(void *window)'),
    PostMessageW: user32.func('int __stdcall PostMessageW(void *window, uint32_t msg, uintptr_t wparam, intptr_t lparam)'),
    SendMessageTimeoutW: user32.func('intptr_t __stdcall SendMessageTimeoutW(void *window, uint32_t msg, ' +
        'uintptr_t wparam, intptr_t lparam, uint32_t flags, uint32_t ms, _Out_ uintptr_t *result)'),
};
const TimerProc = koffi.proto('void __stdcall TorviaTestTimerProc(void *hwnd, uint32_t msg, uintptr_t id, uint32_t time)');
const SetTimer = user32.func('uintptr_t __stdcall SetTimer(void *hwnd, uintptr_t id, uint32_t ms, TorviaTestTimerProc *proc)');
const KillTimer = user32.func('int __stdcall KillTimer(void *hwnd, uintptr_t id)');
const MAIN = win.GetCurrentThreadId();

// A handler that keeps what it got, with the thread it ran on, and lets a test await an
// event that matches, within a deadline.
function collector() {
    const events = [];
    const waiters = [];
    const handler = (event) => {
        events.push({ event, thread: win.GetCurrentThreadId() });
        for (const w of waiters.splice(0)) {
            if (w.match(event)) w.resolve(event);
            else waiters.push(w);
        }
    };
    const next = (match, ms = 20000) => {
        const found = events.find((e) => match(e.event));
        if (found) return Promise.resolve(found.event);
        return within(new Promise((resolve) => waiters.push({ match, resolve })), ms, 'the awaited event');
    };
    return { handler, events, next };
}

function within(promise, ms, what) {
    let timer;
    const late = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${what}: not within ${ms} ms`)), ms);
    });
    return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Polls a condition every 20 ms until it holds, within a deadline.
async function until(condition, ms, what) {
    const end = Date.now() + ms;
    while (!condition()) {
        if (Date.now() > end) throw new Error(`${what}: not within ${ms} ms`);
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
}

// Keeps the main thread busy without yielding, as a client's long synchronous work does:
// a callback of a DLL's thread then waits for it.
function busy(ms) {
    const end = Date.now() + ms;
    while (Date.now() < end) { /* the main thread is taken */ }
}

const POSITION = /^\{"h":-?\d+,"w":-?\d+,"x":-?\d+,"y":-?\d+\}$/;

test('each module binds every export of its DLL and refuses a DLL of the other width', async () => {
    const counts = { rtcbridge: 26, hostutil: 25, splashpage: 2, camfeed: 5 };
    for (const [name, count] of Object.entries(counts)) {
        const module = binding[name].load(dlls);
        const exports = Object.keys(module).filter((k) => typeof module[k] === 'function' && k !== 'unload');
        assert.equal(exports.length, count, `${name}: ${exports.join(' ')}`);
        assert.equal(module.file, path.join(path.resolve(dlls), `${name}.dll`));
        await module.unload();  // each load holds the library once
    }
    if (options['other-width'] && fs.existsSync(path.join(options['other-width'], 'hostutil.dll'))) {
        assert.throws(() => binding.hostutil.load(options['other-width']), /is a (32|64)-bit .* DLL, this process is/);
    }
    assert.throws(() => binding.camfeed.load(path.join(dlls, 'no-such-folder')), /no .*camfeed\.dll/);
});

test('rtcbridge: results, events copied and parsed on the main thread, a busy main thread\'s ZegoUnInit', async (t) => {
    const bridge = binding.rtcbridge.load(dlls);
    // No engine: refused, the one-byte bool false.
    assert.equal(bridge.loginRoom('room', 'user', 'token'), -1);
    assert.equal(bridge.isMicrophoneMuted(), false);
    assert.equal(bridge.SetLogPath(), -1);
    assert.equal(bridge.getAudioDeviceVolume(0), -1);
    // A zero character would cut the text where the bridge reads it: refused here.
    assert.throws(() => bridge.loginRoom('room\0other', 'user', 'token'), TypeError);
    if (!credential) {
        t.skip('no credential given');
        return;
    }

    const first = collector();
    const second = collector();
    bridge.SetCallBack(first.handler);
    assert.equal(bridge.ZegoInit(1234567, credential, true), 1);
    assert.equal(bridge.ZegoInit(1234567, credential, true), -1);
    assert.equal(bridge.loginRoom('js-room', 'js-user', 'token'), 1);
    // The events come from the engine's thread and wait for the main thread: none can have
    // reached the handler inside the calls above.
    assert.equal(first.events.length, 0);
    const connected = await first.next((e) => e.name === 'onRoomStateUpdate' && e.json && e.json.ZegoEngineState === 2);
    assert.equal(connected.json.roomID, 'js-room');
    assert.match(connected.payload, /^\{"ZegoEngineState":2,"errorCode":0,.*\}\n$/);
    assert.ok(first.events.every((e) => e.thread === MAIN), 'every handler call on the main thread');

    // A new handler: what is called from now on goes to it.
    bridge.SetCallBack(second.handler);
    assert.equal(bridge.startPublishingStream('js-mic', 0), 1);
    assert.equal(bridge.startSoundLevelMonitor(true, 100), 1);
    const level = await second.next((e) => e.name === 'onCapturedSoundLevelUpdate');
    assert.match(level.payload, /^\d+\.\d{6}$/);
    assert.equal(typeof level.json, 'number');
    await second.next((e) => e.name === 'onApiCalledResult' && /startPublishingStream/.test(e.payload));
    assert.ok(!first.events.some((e) => /startPublishingStream/.test(e.event.payload)), 'the old handler got none');

    // Sound levels keep coming every 100 ms and wait for the main thread while it is busy;
    // ZegoUnInit from the busy main thread must not wait for them.
    const before = second.events.length;
    busy(600);
    assert.equal(bridge.ZegoUnInit(), 1);
    await until(() => second.events.length > before, 10000, 'the events that waited');
    assert.ok(second.events.slice(before).every((e) => e.event.name !== 'onCapturedSoundLevelUpdate' ||
        typeof e.event.json === 'number'), 'intact payloads');
    assert.equal(bridge.registeredCallbacks, 2);
    await bridge.unload();
    assert.throws(() => bridge.loginRoom('a', 'b', 'c'), /unloaded/);
    assert.equal(bridge.registeredCallbacks, 2, 'kept: the bridge may still deliver what it had posted');
});

const host = binding.hostutil.load(dlls);

// The tray thread's window (class pavoTray) of this process.
function trayWindows() {
    const found = [];
    for (let w = win.FindWindowExW(null, null, 'pavoTray', null); w; w = win.FindWindowExW(null, w, 'pavoTray', null)) {
        const pid = [0];
        const thread = win.GetWindowThreadProcessId(w, pid);
        if (pid[0] === process.pid) found.push({ window: w, thread });
    }
    return found;
}

// Whether the window's thread no longer answers (it waits inside a callback for the main
// thread): a message sent to it times out.
function waitsInCallback(window) {
    return win.SendMessageTimeoutW(window, 0 /* WM_NULL */, 0, 0, 0, 50, [0]) === 0;
}

test('hostutil: results, UTF-16 texts, buffers checked against the channel', () => {
    const me = JSON.parse(host.getProcessInfo('node.exe')).find((p) => p.th32ProcessID === process.pid);
    assert.ok(me, 'this process is listed');
    assert.ok(Array.isArray(JSON.parse(host.getWindowInfo('', '', false, false))));
    assert.equal(host.getWindowInfo('no window has this title, 标题', '', true, true), '[]');
    assert.equal(host.killProcessById(0xfffffff0), false);
    assert.equal(host.addDllDirectory('plugins'), -1);
    assert.match(host.GetMacAddress(), /^([0-9a-f]{12})?$/);
    assert.equal(host.pipclient(), -1);
    for (const name of ['initOverlay', 'presentOverlay', 'uninitOverlay']) assert.equal(host[name](), true);
    assert.throws(() => host.getProcessInfo('node.exe\0x'), TypeError);
    assert.equal(host.openSharedMemory(`Local\\torvia-js-none-${process.pid}`), null);

    // The channel: a 2 x 2 image of 32-bit pixels behind its 54-byte BMP header.
    const name = `Local\\torvia-js-${process.pid}`;
    assert.equal(host.createSharedMemory(name, 2, 2, 4), true);
    const image = Buffer.alloc(70);
    image.writeInt32LE(2, 18);
    image.writeInt32LE(2, 22);
    image.writeUInt16LE(32, 28);
    for (let i = 0; i < 16; i++) image[54 + i] = 0x10 + i;
    assert.equal(host.writeSharedMemory(image), true);
    const rows = (buffer, at) => buffer.subarray(at, at + 8).toString('hex');
    const down = Buffer.alloc(108, 0xee);
    assert.equal(host.readSharedMemory(down, 100), true);
    assert.deepEqual([rows(down, 0), rows(down, 100)], ['1011121314151617', '18191a1b1c1d1e1f']);
    const up = Buffer.alloc(108, 0xee);
    assert.equal(host.readSharedMemory(up, -100), true);
    assert.deepEqual([rows(up, 100), rows(up, 0)], ['1011121314151617', '18191a1b1c1d1e1f'], 'bottom-up');
    // Room for one row and a part: refused before the DLL could write past it.
    const short = Buffer.alloc(107, 0xee);
    assert.throws(() => host.readSharedMemory(short, 100), RangeError);
    assert.ok(short.every((b) => b === 0xee));
    assert.equal(host.closeSharedMemory(), true);
    assert.equal(host.readSharedMemory(Buffer.alloc(1), 100), false, 'no channel');
});

test('hostutil: waitProcess calls back once on the main thread, its registration goes with the call', async () => {
    const held = host.registeredCallbacks;
    assert.equal(host.waitProcess(0xfffffff0, () => assert.fail('no wait, no call')), -1);
    assert.equal(host.registeredCallbacks, held, 'a wait not set up holds nothing');
    const system32 = path.join(process.env.SystemRoot || 'C:\\windows', 'system32');
    const child = host.openProcess(null, 'cmd.exe /c exit 3', system32);
    assert.ok(child > 0);
    const calls = [];
    const ended = new Promise((resolve) => {
        assert.equal(host.waitProcess(child, (result) => {
            calls.push({ result, thread: win.GetCurrentThreadId() });
            resolve();
        }), 0);
    });
    assert.equal(host.registeredCallbacks, held + 1);
    await within(ended, 30000, 'the wait');
    assert.deepEqual(calls, [{ result: 0, thread: MAIN }]);
    await until(() => host.registeredCallbacks === held, 5000, 'the wait\'s registration released');
});

test('hostutil tray: events relayed from the tray thread; a click held in its callback across uninit and init', async (t) => {
    const first = collector();
    const second = collector();
    assert.equal(host.core_initTray(0, first.handler), 0);
    const held = host.registeredCallbacks;
    assert.equal(host.core_initTray(0, second.handler), -1, 'one tray at a time');
    assert.equal(host.registeredCallbacks, held, 'a refused start holds nothing');
    const ready = await first.next((e) => e.code === 200 || e.code === 404);
    assert.equal(ready.code, 200);
    assert.equal(ready.text, '');
    const [tray] = trayWindows();
    assert.ok(tray, 'the tray window of this process');
    assert.notEqual(tray.thread, MAIN, 'the tray thread is not the main thread');
    assert.ok(first.events.every((e) => e.thread === MAIN), 'handlers run on the main thread');

    // The image and tooltip exports; a flash runs on the main thread's timer, whose
    // messages the binding dispatches under Node: a timer of ours on that thread ticks too.
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
    assert.equal(host.core_SetTrayIconFromBase64(png), true);
    assert.equal(host.core_SetTrayIconFromBase64('iVBOR\nw0KGgo'), false);
    assert.equal(host.core_SetTrayIconTip('Torvia 托盘'), 1);
    assert.notEqual(host.core_flicker(40), 0);
    let ticks = 0;
    const proc = koffi.register(() => { ticks++; }, koffi.pointer(TimerProc));
    const timer = SetTimer(null, 0, 20, proc);
    await until(() => ticks >= 2, 10000, 'the main thread\'s timer');
    KillTimer(null, timer);
    koffi.unregister(proc);
    assert.equal(host.core_flicker(0), 1);

    // Two clicks queued on the tray window; the main thread stays busy until the tray
    // thread is inside the first one's callback, waiting for it (it no longer answers).
    const WM_LBUTTONDOWN = 513;
    const WM_LBUTTONUP = 514;
    assert.ok(win.PostMessageW(tray.window, 0x406, 1, WM_LBUTTONDOWN));
    assert.ok(win.PostMessageW(tray.window, 0x406, 1, WM_LBUTTONUP));
    const end = Date.now() + 20000;
    while (!waitsInCallback(tray.window)) assert.ok(Date.now() < end, 'the tray thread entered the callback');
    // Neither call may wait for that callback; a new tray may start while it runs. The main
    // thread stays busy until the new tray's thread waits in its 200 too, so that both
    // trays are fully there when the held call returns.
    assert.equal(host.core_uninitTray(), 0);
    assert.equal(host.core_initTray(0, second.handler), 0);
    let fresh;
    while (!(fresh = trayWindows().find((w) => w.thread !== tray.thread)) || waitsInCallback(fresh.window) === false) {
        assert.ok(Date.now() < end, 'the new tray waiting in its first callback');
    }
    const click = await first.next((e) => e.code === WM_LBUTTONDOWN);
    assert.match(click.text, POSITION, 'the text as the tray thread wrote it');
    assert.deepEqual(Object.keys(click.json), ['h', 'w', 'x', 'y']);
    assert.equal((await second.next((e) => e.code === 200 || e.code === 404)).code, 200);
    // Once the first tray's window is gone its thread has delivered all it ever will.
    await until(() => !win.IsWindow(tray.window), 20000, 'the first tray thread\'s end');
    assert.deepEqual(first.events.map((e) => e.event.code), [200, WM_LBUTTONDOWN], 'nothing after core_uninitTray');
    const calls = second.events.map((e) => e.event.code);
    assert.equal(host.core_uninitTray(), 0);
    assert.ok(host.registeredCallbacks >= 2, 'retired sessions stay registered while the library is loaded');
    // The click queued behind the held one came after core_uninitTray had returned: no
    // callback may begin for it, neither the old tray's nor the new one's.
    await t.test('no tray callback begins after core_uninitTray has returned', () => {
        assert.deepEqual(calls, [200], 'the new tray got only its own events');
    });
});

test('splashpage: the splash thread awaited and its handle closed; one splash at a time', async () => {
    const splash = binding.splashpage.load(dlls);
    const thread = splash.ShowDialog();
    assert.ok(thread && thread.handle, 'a thread handle');
    assert.equal(splash.ShowDialog(), null, 'one splash at a time');
    assert.equal(Number(splash.CloseDialog()), 0);
    await within(thread.ended, 60000, 'the splash thread\'s end');
    assert.equal(Number(splash.CloseDialog()), 0, 'nothing left to close');
    await splash.unload();
    assert.throws(() => splash.ShowDialog(), /unloaded/);
});

test('camfeed: frames into the region, a short buffer refused', async () => {
    const camera = binding.camfeed.load(dlls);
    assert.equal(camera.IpcOpen(), 1);
    assert.equal(camera.SetWritable(0x100), 0x100);
    assert.equal(camera.GetWritable(), false, 'only the low byte counts');
    assert.equal(camera.SetWritable(true), 1);
    assert.equal(camera.GetWritable(), true);
    const pixels = Buffer.from([...Array(12).keys()].map((i) => 0xa0 + i));
    assert.equal(camera.IpcWrite(2, 2, pixels), 0);
    assert.throws(() => camera.IpcWrite(2, 2, pixels.subarray(0, 11)), RangeError);
    // What the virtual camera reads.
    const FILE_MAP_READ = 4;
    const mapping = win.OpenFileMappingW(FILE_MAP_READ, 0, 'Local\\KVVirtualCamera');
    assert.ok(mapping);
    const view = win.MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 24);
    const region = Buffer.from(koffi.decode(view, koffi.array('uint8_t', 24)));
    win.UnmapViewOfFile(view);
    win.CloseHandle(mapping);
    assert.equal(region.subarray(0, 4).toString('latin1'), 'RGB3');
    assert.deepEqual([region.readUInt32LE(4), region.readUInt32LE(8)], [2, 2]);
    assert.deepEqual(region.subarray(12, 24), pixels);
    camera.SetWritable(0);
    await camera.unload();
    assert.throws(() => camera.GetWritable(), /unloaded/);
});

test('hostutil unload: the kit\'s steps, then the retired tray sessions released once the library has gone', async () => {
    assert.ok(host.registeredCallbacks > 0);
    await host.unload();
    assert.throws(() => host.GetMacAddress(), /unloaded/);
    await until(() => host.registeredCallbacks === 0, 20000, 'every registration released');
});
