'use strict';
// hostutil.dll: desktop services. Every export under its own name, with the header's
// types (UTF-16 texts, one-byte bools); the tray and waitProcess callbacks are the
// binding's, each registered for as long as the library may still call it.

const native = require('./native');
const { koffi } = native;

const TrayEventCallback = koffi.proto('void __cdecl TorviaTrayEventCallback(int32_t code, const char *text)');
const ProcessEndCallback = koffi.proto('void __cdecl TorviaProcessEndCallback(int32_t waitResult)');

const SIGNATURES = {
    getWindowInfo: 'const char *getWindowInfo(const char16_t *titleFilter, const char16_t *classFilter, ' +
        'uint8_t toolWindows, uint8_t childWindows)',
    getProcessInfo: 'const char *getProcessInfo(const char16_t *exeFilter)',
    killProcess: 'int32_t killProcess(const char16_t *exeName)',
    killProcessById: 'bool killProcessById(uint32_t processId)',
    openProcess: 'int32_t openProcess(const char16_t *application, const char16_t *commandLine, const char16_t *directory)',
    waitProcess: 'int32_t waitProcess(uint32_t processId, TorviaProcessEndCallback *callback)',
    GetMacAddress: 'const char16_t *GetMacAddress(void)',
    addDllDirectory: 'int32_t addDllDirectory(const char16_t *directory)',
    createSharedMemory: 'bool createSharedMemory(const char16_t *name, int32_t width, int32_t height, int32_t depth)',
    openSharedMemory: 'bool openSharedMemory(const char16_t *name, _Out_ int32_t *width, _Out_ int32_t *height, ' +
        '_Out_ int32_t *depth)',
    writeSharedMemory: 'bool writeSharedMemory(const void *source, uint32_t count)',
    readSharedMemory: 'bool readSharedMemory(void *destination, uint32_t unused, int32_t pitch)',
    closeSharedMemory: 'bool closeSharedMemory(void)',
    core_initTray: 'int32_t core_initTray(int32_t unused, TorviaTrayEventCallback *callback)',
    core_uninitTray: 'int32_t core_uninitTray(void)',
    core_SetTrayIconFromFile: 'bool core_SetTrayIconFromFile(const char16_t *path)',
    core_SetTrayIconFromBase64: 'bool core_SetTrayIconFromBase64(const char *base64)',
    core_SetTrayIconTip: 'int32_t core_SetTrayIconTip(const char16_t *tip)',
    core_ShowIcon: 'int32_t core_ShowIcon(void)',
    core_HideIcon: 'int32_t core_HideIcon(void)',
    core_flicker: 'int32_t core_flicker(int32_t periodMs)',
    pipclient: 'int32_t pipclient(void)',
    initOverlay: 'bool initOverlay(void)',
    presentOverlay: 'bool presentOverlay(void)',
    uninitOverlay: 'bool uninitOverlay(void)',
};

// The byte count the reader may write at `pitch` for a channel of these sizes (the
// header's rule: at most `height` rows, each at most width * depth bytes and |pitch|).
function readExtent(sizes, pitch) {
    const { width, height, depth } = sizes;
    if (height <= 0) return 0;
    const row = Math.min(Math.max(width * depth, 0), Math.abs(pitch));
    return (height - 1) * Math.abs(pitch) + row;
}

function load(where) {
    const { lib, file } = native.loadLibrary('hostutil', where);
    const fn = {};
    for (const [name, signature] of Object.entries(SIGNATURES)) fn[name] = lib.func(signature);
    let unloaded = false;
    const check = () => {
        if (unloaded) throw native.unloadedError('hostutil');
    };
    const text = native.text;

    // Registrations, each with the moment after which hostutil never enters it again:
    // - a wait's, once its one call has come (the worker calls once, then ends);
    // - a tray session's, once core_uninitTray has returned and no call of that session
    //   can be waiting for the main thread any more. A call that began before
    //   core_uninitTray returned waits for the main thread for as long as it is busy, and
    //   nothing tells when the last of them has come: what does tell is the library leaving
    //   the process (each tray thread holds it until it has ended). So a retired session's
    //   registration is released once the library is gone after unload().
    const waits = new Set();
    const retiredTrays = [];
    let tray = null;  // { cb, release } of the running session
    let channel = null;  // { width, height, depth, creator } of this process's channel
    let flashing = false;

    const api = {
        file,
        /** Registrations this binding holds for hostutil: pending waits and tray sessions. */
        get registeredCallbacks() {
            return waits.size + retiredTrays.length + (tray ? 1 : 0);
        },
    };

    // ---- Windows and processes ----
    api.getWindowInfo = (titleFilter = '', classFilter = '', toolWindows = false, childWindows = false) => {
        check();
        return fn.getWindowInfo(text(titleFilter, 'getWindowInfo titleFilter', true),
                                text(classFilter, 'getWindowInfo classFilter', true), native.flag(toolWindows) & 0xff,
                                native.flag(childWindows) & 0xff);
    };
    api.getProcessInfo = (exeFilter = '') => {
        check();
        return fn.getProcessInfo(text(exeFilter, 'getProcessInfo exeFilter', true));
    };
    api.killProcess = (exeName) => {
        check();
        return fn.killProcess(text(exeName, 'killProcess exeName', true));
    };
    api.killProcessById = (processId) => {
        check();
        return fn.killProcessById(processId);
    };
    api.openProcess = (application, commandLine, directory) => {
        check();
        return fn.openProcess(text(application, 'openProcess application', true),
                              text(commandLine, 'openProcess commandLine', true),
                              text(directory, 'openProcess directory', true));
    };
    // callback(waitResult) on the main thread, once: 0 when the process has ended, -1 when
    // the wait failed. Returns 0 (the wait is set up) or -1 (no call will come).
    api.waitProcess = (processId, callback) => {
        check();
        if (typeof callback !== 'function') throw new TypeError('waitProcess: a callback function');
        const wait = { cb: null, release: native.keepAlive() };
        const done = () => {
            wait.release();
            waits.delete(wait);
            // Released once the worker's call has returned to it: the next turn of the loop.
            setImmediate(() => koffi.unregister(wait.cb));
        };
        wait.cb = koffi.register((result) => {
            done();
            native.callHandler(callback, result);
        }, koffi.pointer(ProcessEndCallback));
        waits.add(wait);
        const result = fn.waitProcess(processId, wait.cb);
        if (result !== 0) {
            // No worker took the callback: nothing will call it.
            wait.release();
            waits.delete(wait);
            koffi.unregister(wait.cb);
        }
        return result;
    };

    // ---- Machine ----
    api.GetMacAddress = () => {
        check();
        return fn.GetMacAddress();
    };
    api.addDllDirectory = (directory) => {
        check();
        return fn.addDllDirectory(text(directory, 'addDllDirectory directory', true));
    };

    // ---- Shared-memory image channel ----
    api.createSharedMemory = (name, width, height, depth) => {
        check();
        channel = null;  // a channel the process had is closed first
        const ok = fn.createSharedMemory(text(name, 'createSharedMemory name', true), width, height, depth);
        if (ok) channel = { width, height, depth, creator: true };
        return ok;
    };
    // The channel's sizes as its creator gave them, or null when there is no such channel.
    api.openSharedMemory = (name) => {
        check();
        channel = null;
        const width = [0];
        const height = [0];
        const depth = [0];
        if (!fn.openSharedMemory(text(name, 'openSharedMemory name', true), width, height, depth)) return null;
        channel = { width: width[0], height: height[0], depth: depth[0], creator: false };
        return { width: width[0], height: height[0], depth: depth[0] };
    };
    // The whole buffer is written (its byteLength is the count).
    api.writeSharedMemory = (source) => {
        check();
        if (!ArrayBuffer.isView(source)) throw new TypeError('writeSharedMemory: a Buffer or typed array');
        return fn.writeSharedMemory(source, source.byteLength);
    };
    // Copies the image's rows into destination, row i at i * pitch; with a negative pitch
    // the rows go bottom-up, row 0 into the buffer's last row. The buffer must hold what
    // the channel's sizes allow, or nothing is called (a RangeError): the DLL cannot know
    // the size of a client's buffer.
    api.readSharedMemory = (destination, pitch) => {
        check();
        if (!ArrayBuffer.isView(destination)) throw new TypeError('readSharedMemory: a Buffer or typed array');
        if (!Number.isInteger(pitch) || pitch < -0x80000000 || pitch > 0x7fffffff) {
            throw new TypeError('readSharedMemory: pitch is a 32-bit integer');
        }
        const bytes = Buffer.from(destination.buffer, destination.byteOffset, destination.byteLength);
        if (!channel) return fn.readSharedMemory(bytes, 0, pitch);  // no channel: false, nothing written
        const need = readExtent(channel, pitch);
        if (bytes.length < need) {
            throw new RangeError(`readSharedMemory: ${need} bytes needed at pitch ${pitch}, the buffer has ${bytes.length}`);
        }
        const lastRow = pitch < 0 && channel.height > 0 ? (channel.height - 1) * -pitch : 0;
        return fn.readSharedMemory(bytes.subarray(lastRow), 0, pitch);
    };
    api.closeSharedMemory = () => {
        check();
        channel = null;
        return fn.closeSharedMemory();
    };

    // ---- Tray ----
    // handler(event) on the main thread: event.code, event.text (copied while the tray
    // thread waited), event.json (the position object; undefined for "" and 404's atom).
    api.core_initTray = (unused, handler) => {
        check();
        if (handler !== null && typeof handler !== 'function') throw new TypeError('core_initTray: a function or null');
        if (!handler) return fn.core_initTray(unused, null);
        const session = { cb: null, release: native.keepAlive() };
        session.cb = koffi.register((code, eventText) => {
            if (code === 404) session.release();  // no window: the tray thread ends after this
            native.callHandler(handler, native.jsonGetter({ code, text: eventText }, eventText));
        }, koffi.pointer(TrayEventCallback));
        const result = fn.core_initTray(unused, session.cb);
        if (result !== 0) {
            // Nothing started: no call will come.
            session.release();
            koffi.unregister(session.cb);
            return result;
        }
        if (tray) retireTray();  // a session the library had ended by itself (404)
        tray = session;
        return result;
    };
    function retireTray() {
        tray.release();
        retiredTrays.push(tray);
        tray = null;
    }
    api.core_uninitTray = () => {
        check();
        const result = fn.core_uninitTray();
        if (tray) retireTray();
        native.stopPump();  // core_uninitTray stopped the flashing of this thread
        flashing = false;
        return result;
    };
    api.core_SetTrayIconFromFile = (filePath) => {
        check();
        return fn.core_SetTrayIconFromFile(text(filePath, 'core_SetTrayIconFromFile path', true));
    };
    // A string is the Base64 text the export takes; a Buffer the image file's bytes, which
    // the binding encodes.
    api.core_SetTrayIconFromBase64 = (image) => {
        check();
        const base64 = ArrayBuffer.isView(image)
            ? Buffer.from(image.buffer, image.byteOffset, image.byteLength).toString('base64')
            : text(image, 'core_SetTrayIconFromBase64 text', true);
        return fn.core_SetTrayIconFromBase64(base64);
    };
    api.core_SetTrayIconTip = (tip) => {
        check();
        return fn.core_SetTrayIconTip(text(tip, 'core_SetTrayIconTip tip', true));
    };
    api.core_ShowIcon = () => {
        check();
        return fn.core_ShowIcon();
    };
    api.core_HideIcon = () => {
        check();
        return fn.core_HideIcon();
    };
    // The flash timer belongs to the calling thread, the main thread here: under Node the
    // binding dispatches that thread's messages while a flash runs (Electron's main process
    // does it itself). Start and stop it from the main thread.
    api.core_flicker = (periodMs) => {
        check();
        const result = fn.core_flicker(periodMs);
        flashing = periodMs !== 0 && result !== 0;
        if (flashing) native.startPump(periodMs);
        else native.stopPump();
        return result;
    };

    // ---- Pipe and overlay ----
    api.pipclient = () => {
        check();
        return fn.pipclient();
    };
    for (const name of ['initOverlay', 'presentOverlay', 'uninitOverlay']) {
        api[name] = () => {
            check();
            return fn[name]();
        };
    }

    // The kit's steps before FreeLibrary: the tray ended, the channel closed. A pending
    // wait may stay (its worker holds the library, and its registration stays until its
    // call). Retired tray sessions are released once the library has left the process.
    api.unload = async () => {
        if (unloaded) return;
        if (tray) api.core_uninitTray();
        if (flashing) api.core_flicker(0);
        fn.closeSharedMemory();
        channel = null;
        unloaded = true;
        lib.unload();
        releaseRetiredTrays();
    };
    function releaseRetiredTrays() {
        if (retiredTrays.length === 0) return;
        if (native.moduleLoaded(file)) {
            // A tray thread still ends (it holds the library until then): look again soon,
            // without holding the process for it.
            setTimeout(releaseRetiredTrays, 50).unref();
            return;
        }
        for (const session of retiredTrays.splice(0)) koffi.unregister(session.cb);
    }
    return api;
}

module.exports = { load };
