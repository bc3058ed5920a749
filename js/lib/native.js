'use strict';
// What the four modules share: loading a DLL by full path (its width checked against this
// process's first), the few system functions the binding needs, text checks, keeping the
// event loop alive while a callback is still to come, and the message pump a timer of the
// main thread needs under Node.

const fs = require('fs');
const path = require('path');
const koffi = require('koffi');

const MACHINES = { 0x14c: 'ia32', 0x8664: 'x64', 0xaa64: 'arm64' };
const WIDTH_NAMES = { ia32: '32-bit (x86)', x64: '64-bit (x64)', arm64: 'ARM64' };

// The machine a PE file is built for, read from its headers; null when it is not one.
function peMachine(file) {
    const fd = fs.openSync(file, 'r');
    try {
        const head = Buffer.alloc(64);
        if (fs.readSync(fd, head, 0, 64, 0) < 64 || head.readUInt16LE(0) !== 0x5a4d) return null;
        const pe = Buffer.alloc(6);
        if (fs.readSync(fd, pe, 0, 6, head.readUInt32LE(0x3c)) < 6 || pe.readUInt32LE(0) !== 0x4550) return null;
        return MACHINES[pe.readUInt16LE(4)] || 'unknown';
    } finally {
        fs.closeSync(fd);
    }
}

// The full path of <name>.dll from a path given by the client: the DLL itself, or the
// folder that holds it. Relative paths are taken from the current folder, so the library
// is always loaded by its full path, never looked for along the DLL search path.
function dllPath(name, where) {
    if (typeof where !== 'string' || where === '') {
        throw new TypeError(`${name}: load() needs the folder of ${name}.dll or its full path`);
    }
    const full = path.resolve(where);
    return /\.dll$/i.test(full) ? full : path.join(full, `${name}.dll`);
}

function loadLibrary(name, where) {
    if (process.platform !== 'win32') {
        throw new Error(`${name}.dll is a Windows library: this is ${process.platform}`);
    }
    const file = dllPath(name, where);
    if (!fs.existsSync(file)) throw new Error(`${name}: no ${file}`);
    const machine = peMachine(file);
    if (machine !== process.arch) {
        throw new Error(
            `${file} is a ${WIDTH_NAMES[machine] || machine} DLL, this process is ${WIDTH_NAMES[process.arch] || process.arch}` +
                ` Node: load it into the ${WIDTH_NAMES[machine] || machine} build of Node or Electron` +
                ` (the kit's win32/ DLLs need the 32-bit one)`);
    }
    return { lib: koffi.load(file), file };
}

// The system functions the binding calls itself (__stdcall: it matters at 32 bits).
const kernel32 = koffi.load('kernel32.dll');
const user32 = koffi.load('user32.dll');
const MSG = koffi.struct('TorviaMSG', {
    hwnd: 'void *',
    message: 'uint32_t',
    wParam: 'uintptr_t',
    lParam: 'intptr_t',
    time: 'uint32_t',
    x: 'int32_t',
    y: 'int32_t',
    // lPrivate, and the padding that keeps the size a multiple of the pointer's.
    lPrivate: 'uint32_t',
});
const system = {
    GetCurrentThreadId: kernel32.func('uint32_t __stdcall GetCurrentThreadId(void)'),
    WaitForSingleObject: kernel32.func('uint32_t __stdcall WaitForSingleObject(uintptr_t handle, uint32_t ms)'),
    CloseHandle: kernel32.func('int __stdcall CloseHandle(uintptr_t handle)'),
    GetModuleHandleExW: kernel32.func(
        'int __stdcall GetModuleHandleExW(uint32_t flags, const char16_t *name, _Out_ void **module)'),
    PeekMessageW: user32.func(
        'int __stdcall PeekMessageW(_Out_ TorviaMSG *msg, void *hwnd, uint32_t first, uint32_t last, uint32_t remove)'),
    TranslateMessage: user32.func('int __stdcall TranslateMessage(const TorviaMSG *msg)'),
    DispatchMessageW: user32.func('intptr_t __stdcall DispatchMessageW(const TorviaMSG *msg)'),
};
const MAIN_THREAD = system.GetCurrentThreadId();

// Whether a module of that full path is still in the process (no reference taken).
function moduleLoaded(file) {
    const GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 2;
    const out = [null];
    return system.GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, file, out) !== 0;
}

// A text handed to a DLL: a string without zero characters (a zero would end it there and
// so change what it says), or null where the export takes null.
function text(value, what, nullable) {
    if (value === null || value === undefined) {
        if (nullable) return null;
        throw new TypeError(`${what}: a string is needed`);
    }
    if (typeof value !== 'string') throw new TypeError(`${what}: a string is needed, not ${typeof value}`);
    if (value.includes('\0')) throw new TypeError(`${what}: a string with a zero character would be cut there`);
    return value;
}

// A flag parameter: booleans as 1 and 0, numbers as they are (the DLL reads what it reads).
function flag(value) {
    if (typeof value === 'boolean') return value ? 1 : 0;
    if (typeof value === 'number' && Number.isInteger(value)) return value;
    throw new TypeError(`a flag is a boolean or an integer, not ${value}`);
}

// Node ends when its event loop has nothing left to wait for, and a callback of a DLL's
// thread is not something it waits for. Each of these holds the loop while a callback is
// still to come (a tray that runs, a pending wait); release() lets it go, once.
function keepAlive() {
    let timer = setInterval(() => {}, 0x7fffffff);
    return () => {
        if (timer) clearInterval(timer);
        timer = null;
    };
}

// A timer of the main thread (core_flicker's) ticks only while the thread dispatches its
// messages. Electron's main process runs a message loop; Node runs none, so while a
// flash runs the binding dispatches the main thread's messages itself, every few ms.
const ELECTRON = Boolean(process.versions.electron);
let pump = null;
function pumpMessages() {
    const msg = {};
    const PM_REMOVE = 1;
    while (system.PeekMessageW(msg, null, 0, 0, PM_REMOVE)) {
        system.TranslateMessage(msg);
        system.DispatchMessageW(msg);
    }
}
function startPump(periodMs) {
    if (ELECTRON) return;
    stopPump();
    pump = setInterval(pumpMessages, Math.max(5, Math.min(50, Math.floor(periodMs / 4))));
    pump.unref();  // the tray (or whatever flashes) holds the loop, not the pump
}
function stopPump() {
    if (pump) clearInterval(pump);
    pump = null;
}

// Calls a handler of the client's with what a callback brought. A handler that throws
// must not throw into the DLL's thread (koffi would answer it 0 and drop the error): the
// error is thrown again on its own, as an uncaught exception of the main thread.
function callHandler(handler, ...args) {
    try {
        handler(...args);
    } catch (err) {
        setImmediate(() => {
            throw err;
        });
    }
}

// A JSON text offered both ways: the text as the DLL wrote it, and parsed on first use
// (undefined when it is not JSON).
function jsonGetter(target, raw) {
    let parsed;
    let done = false;
    Object.defineProperty(target, 'json', {
        enumerable: true,
        get() {
            if (!done) {
                done = true;
                try {
                    parsed = JSON.parse(raw);
                } catch {
                    parsed = undefined;
                }
            }
            return parsed;
        },
    });
    return target;
}

// A module's functions once unload() has run: every call says so instead of calling into
// a library that may be gone.
function unloadedError(name) {
    return new Error(`${name}.dll was unloaded by this binding`);
}

module.exports = {
    koffi,
    loadLibrary,
    moduleLoaded,
    system,
    MAIN_THREAD,
    ELECTRON,
    text,
    flag,
    keepAlive,
    startPump,
    stopPump,
    callHandler,
    jsonGetter,
    unloadedError,
};
