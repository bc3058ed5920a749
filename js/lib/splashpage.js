'use strict';
// splashpage.dll: the start-up splash on a thread of its own.

const native = require('./native');

function load(where) {
    const { lib, file } = native.loadLibrary('splashpage', where);
    const fn = {
        ShowDialog: lib.func('uintptr_t ShowDialog(void)'),
        CloseDialog: lib.func('intptr_t CloseDialog(void)'),
    };
    let unloaded = false;
    const threads = new Set();
    const check = () => {
        if (unloaded) throw native.unloadedError('splashpage');
    };
    // The wait runs on a thread of libuv's pool, so the main thread stays free; the handle
    // ShowDialog gave is the client's, closed here once the thread has ended.
    function awaitThread(handle) {
        return new Promise((resolve, reject) => {
            const INFINITE = 0xffffffff;
            native.system.WaitForSingleObject.async(handle, INFINITE, (err, result) => {
                native.system.CloseHandle(handle);
                if (err) reject(err);
                else if (result !== 0) reject(new Error(`splashpage: waiting for the splash thread gave ${result}`));
                else resolve();
            });
        });
    }
    return {
        file,
        // The splash thread: { handle, ended } (ended settles when the thread has gone, its
        // handle then closed), or null when no splash was started (one is starting or showing
        // already, or no thread could be made).
        ShowDialog() {
            check();
            const handle = fn.ShowDialog();
            if (!handle) return null;
            const thread = { handle, ended: awaitThread(handle) };
            threads.add(thread);
            thread.ended.finally(() => threads.delete(thread)).catch(() => {});
            return thread;
        },
        // Closes the splash and waits until its window has handled the close (0 in
        // practice); 0 and nothing done when no splash is showing.
        CloseDialog() {
            check();
            return fn.CloseDialog();
        },
        // The kit's steps before FreeLibrary: the splash closed and its thread ended.
        async unload() {
            if (unloaded) return;
            fn.CloseDialog();
            await Promise.allSettled([...threads].map((t) => t.ended));
            unloaded = true;
            lib.unload();
        },
    };
}

module.exports = { load };
