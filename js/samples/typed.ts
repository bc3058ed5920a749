// The binding from TypeScript: every module's types in use (checked with tsc --noEmit).
import * as path from 'path';
import { rtcbridge, hostutil, splashpage, camfeed } from '..';
import type { RtcEvent, TrayEvent, TrayPosition, ChannelSizes, SplashThread } from '..';

const folder: string = process.argv[2] ?? path.join(__dirname, '..', '..', 'win32', 'bin');

async function main(): Promise<void> {
    const bridge = rtcbridge.load(folder);
    bridge.SetCallBack((event: RtcEvent) => {
        const state = event.json as { ZegoEngineState?: number } | undefined;
        console.log(event.name, event.payload.length, state?.ZegoEngineState);
    });
    const created: number = bridge.ZegoInit(1, process.env.TORVIA_CREDENTIAL ?? null, true);
    const muted: boolean = bridge.isMicrophoneMuted();
    bridge.SetEffect(true, true, 1, 0);
    console.log(created, muted, bridge.getAudioDeviceVolume(0), bridge.registeredCallbacks);
    bridge.ZegoUnInit();

    const host = hostutil.load(folder);
    const windows: Array<{ class: string; title: string }> = JSON.parse(host.getWindowInfo('', '', false, false));
    const sizes: ChannelSizes | null = host.openSharedMemory('Local\\example');
    if (sizes) host.readSharedMemory(Buffer.alloc(sizes.height * sizes.width * sizes.depth), sizes.width * sizes.depth);
    host.waitProcess(host.openProcess(null, 'cmd.exe /c exit', null), (result: number) => console.log(result));
    host.core_initTray(0, (event: TrayEvent) => {
        const where = event.json as TrayPosition | undefined;
        console.log(event.code, where?.x, windows.length);
    });
    const flash: number = host.core_flicker(500);
    host.core_SetTrayIconFromBase64(Buffer.from([0x89, 0x50, 0x4e, 0x47]));
    host.core_uninitTray();
    await host.unload();

    const splash = splashpage.load(folder);
    const thread: SplashThread | null = splash.ShowDialog();
    splash.CloseDialog();
    if (thread) await thread.ended;

    const camera = camfeed.load(folder);
    if (camera.IpcOpen() === 1) camera.IpcWrite(2, 2, new Uint8Array(12));
    console.log(flash, camfeed.MAX_FRAME, camera.GetWritable());
}

main().catch((err: unknown) => {
    console.error(err);
    process.exitCode = 1;
});
