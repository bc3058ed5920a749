/** hostutil.dll, desktop services. Text arguments are UTF-16 (JavaScript strings here). */

import type { Flag } from './rtcbridge';

/** One tray event, copied while the tray thread waited: yours to keep. */
export interface TrayEvent {
    /** 200 ready, 404 no window (text: the class atom), 673 hover, 675 leave, or the mouse
     * message of a click (513, 514, ...). */
    readonly code: number;
    /** The text as the library wrote it: "" (200), the atom (404), or the icon's position. */
    readonly text: string;
    /** The text parsed (on first use): the position object, or undefined when not JSON. */
    readonly json: TrayPosition | number | undefined;
}

export interface TrayPosition {
    h: number;
    w: number;
    x: number;
    y: number;
}

/** Runs on the main thread, one event at a time. */
export type TrayEventHandler = (event: TrayEvent) => void;

export interface ChannelSizes {
    width: number;
    height: number;
    depth: number;
}

export interface HostUtil {
    /** The full path of the DLL loaded. */
    readonly file: string;
    /** Registrations the binding holds for hostutil: pending waits and tray sessions. */
    readonly registeredCallbacks: number;

    /** The visible top-level windows as a JSON array text. */
    getWindowInfo(titleFilter?: string | null, classFilter?: string | null, toolWindows?: Flag, childWindows?: Flag): string;
    /** The running processes as a JSON array text. */
    getProcessInfo(exeFilter?: string | null): string;
    killProcess(exeName: string | null): number;
    killProcessById(processId: number): boolean;
    /** The new process's id, or -1. */
    openProcess(application: string | null, commandLine: string | null, directory: string | null): number;
    /** 0 when the wait is set up (callback then runs once, on the main thread, with 0 when
     * the process has ended or -1 when the wait failed; the event loop is held until then),
     * -1 when not (no call follows). */
    waitProcess(processId: number, callback: (waitResult: number) => void): number;
    /** Twelve lowercase hexadecimal digits, or "". */
    GetMacAddress(): string;
    /** 0, or -1 (see the kit's hostutil.md: the first success changes the whole process's DLL search). */
    addDllDirectory(directory: string | null): number;

    createSharedMemory(name: string | null, width: number, height: number, depth: number): boolean;
    /** The creator's sizes, or null when there is no such channel. */
    openSharedMemory(name: string | null): ChannelSizes | null;
    /** Writes the whole view (its byteLength is the count). */
    writeSharedMemory(source: ArrayBufferView): boolean;
    /** Copies the image's rows to destination at pitch (negative: bottom-up, row 0 into the
     * last row). Throws a RangeError, calling nothing, when destination is smaller than the
     * channel's sizes allow the copy to be. */
    readSharedMemory(destination: ArrayBufferView, pitch: number): boolean;
    closeSharedMemory(): boolean;

    /** 0 started (handler gets 200 or 404 first; the event loop is held until
     * core_uninitTray), -1 when a tray is starting or running, or nothing could start. */
    core_initTray(unused: number, handler: TrayEventHandler | null): number;
    /** 0. After it has returned no tray event begins; one that began before may still reach
     * the handler (it was waiting for the main thread). */
    core_uninitTray(): number;
    core_SetTrayIconFromFile(path: string | null): boolean;
    /** A string: the Base64 text of an image file; a Buffer: the image file's bytes. */
    core_SetTrayIconFromBase64(image: string | ArrayBufferView | null): boolean;
    core_SetTrayIconTip(tip: string | null): number;
    core_ShowIcon(): number;
    core_HideIcon(): number;
    /** Flashes on a timer of the main thread, whose messages the binding dispatches while it
     * runs under Node (Electron's main process does that itself). 0 stops. */
    core_flicker(periodMs: number): number;

    pipclient(): number;
    initOverlay(): boolean;
    presentOverlay(): boolean;
    uninitOverlay(): boolean;

    /** The tray ended and the channel closed, then FreeLibrary; a pending wait may stay.
     * Every call of this object throws afterwards. */
    unload(): Promise<void>;
}

/** Loads hostutil.dll by its full path, or from the folder holding it. Throws when its
 * width is not this process's. */
export function load(where: string): HostUtil;
