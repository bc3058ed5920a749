/** splashpage.dll, the start-up splash on a thread of its own. */

export interface SplashThread {
    /** The thread's handle as ShowDialog returned it (closed by the binding once it has ended). */
    readonly handle: number | bigint;
    /** Settles when the splash thread has ended. */
    readonly ended: Promise<void>;
}

export interface SplashPage {
    readonly file: string;
    /** Starts the splash; null when none was started (one is starting or showing already). */
    ShowDialog(): SplashThread | null;
    /** Closes the splash and waits until its window has handled the close; 0. */
    CloseDialog(): number | bigint;
    /** CloseDialog, the splash thread's end, then FreeLibrary. */
    unload(): Promise<void>;
}

export function load(where: string): SplashPage;
