/** camfeed.dll, RGB24 frames into the virtual camera's shared region. */

import type { Flag } from './rtcbridge';

/** The largest frame, in bytes: 8294404. */
export const MAX_FRAME: number;

export interface CamFeed {
    readonly file: string;
    /** 1 when the region is mapped, else 0. */
    IpcOpen(): number;
    /** One frame of width * height * 3 bytes (RGB24, no row padding). Throws a RangeError
     * when pixels is shorter than a frame the DLL would write. Always 0. */
    IpcWrite(width: number, height: number, pixels: ArrayBufferView | null): number;
    IpcClose(): void;
    /** The low byte of value becomes the writable flag; returns value. */
    SetWritable(value: Flag): number;
    GetWritable(): boolean;
    /** IpcClose, then FreeLibrary. */
    unload(): Promise<void>;
}

export function load(where: string): CamFeed;
