'use strict';
// camfeed.dll: RGB24 frames into the virtual camera's shared region.

const native = require('./native');

// The largest frame the region holds (its 8294416 bytes less the 12-byte header).
const MAX_FRAME = 8294416 - 12;

function load(where) {
    const { lib, file } = native.loadLibrary('camfeed', where);
    const fn = {
        IpcOpen: lib.func('int32_t IpcOpen(void)'),
        IpcWrite: lib.func('int32_t IpcWrite(uint32_t width, uint32_t height, const uint8_t *pixels)'),
        IpcClose: lib.func('void IpcClose(void)'),
        SetWritable: lib.func('int32_t SetWritable(int32_t value)'),
        GetWritable: lib.func('bool GetWritable(void)'),
    };
    let unloaded = false;
    const check = () => {
        if (unloaded) throw native.unloadedError('camfeed');
    };
    return {
        file,
        IpcOpen() {
            check();
            return fn.IpcOpen();
        },
        // pixels: width * height * 3 bytes of RGB24, no row padding (a Buffer or typed
        // array). A buffer shorter than a frame the DLL would write is refused with a
        // RangeError, before the DLL could read past its end. Always 0, as the export.
        IpcWrite(width, height, pixels) {
            check();
            if (pixels !== null && !ArrayBuffer.isView(pixels)) throw new TypeError('IpcWrite: a Buffer, a typed array or null');
            const frame = width * height * 3;
            const bytes = pixels && Buffer.from(pixels.buffer, pixels.byteOffset, pixels.byteLength);
            if (bytes && frame > 0 && frame <= MAX_FRAME && bytes.length < frame) {
                throw new RangeError(`IpcWrite: a ${width} x ${height} frame is ${frame} bytes, the buffer has ${bytes.length}`);
            }
            return fn.IpcWrite(width, height, bytes);
        },
        IpcClose() {
            check();
            fn.IpcClose();
        },
        SetWritable(value) {
            check();
            return fn.SetWritable(native.flag(value));
        },
        GetWritable() {
            check();
            return fn.GetWritable();
        },
        // The kit's steps before FreeLibrary: no write running (calls here are synchronous
        // on the main thread), the region closed.
        async unload() {
            if (unloaded) return;
            fn.IpcClose();
            unloaded = true;
            lib.unload();
        },
    };
}

module.exports = { load, MAX_FRAME };
