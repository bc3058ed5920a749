/** rtcbridge.dll, the voice engine bridge. Texts are UTF-8 both ways (JavaScript strings here). */

/** One engine event, copied while the bridge's thread waited: yours to keep. */
export interface RtcEvent {
    /** The event's name, e.g. "onRoomStateUpdate". */
    readonly name: string;
    /** Always 0. */
    readonly reserved: number;
    /** The payload as the bridge wrote it: compact JSON ending in a line feed, except
     * "onCapturedSoundLevelUpdate", whose payload is the level ("12.500000"). */
    readonly payload: string;
    /** The payload parsed (on first use); undefined when it is not JSON. */
    readonly json: unknown;
}

/** Runs on the main thread, one event at a time. */
export type RtcEventHandler = (event: RtcEvent) => void;

/** A flag parameter: a boolean, or an integer as the DLL takes it (0 is false). */
export type Flag = boolean | number;

export interface RtcBridge {
    /** The full path of the DLL loaded. */
    readonly file: string;
    /** Registrations the binding holds for the bridge (kept for the rest of the process). */
    readonly registeredCallbacks: number;

    InitDLL(): void;
    /** Makes handler the event callback (null: none, events are dropped). May be called again
     * at any time; an event already on its way reaches the handler it was meant for. */
    SetCallBack(handler: RtcEventHandler | null): void;
    SetLogPath(): number;
    setLogFile(path: string | null): void;
    /** 1 created, -1 not (an engine exists, or the engine refused the credential). While an
     * engine exists the binding keeps Node's event loop alive. */
    ZegoInit(appId: number, credential: string | null, testEnvironment: Flag): number;
    /** Always 1; events already posted may still arrive. */
    ZegoUnInit(): number;
    setEngineConfig(config: string | null): number;
    loginRoom(roomId: string | null, userId: string | null, token: string | null): number;
    logoutRoom(roomId: string | null): number;
    switchRoom(fromRoomId: string | null, toRoomId: string | null, userId: string | null, token: string | null): number;
    loginMultiRoom(roomId: string | null, userId: string | null, token: string | null): number;
    mutePublishStreamAudio(mute: Flag, channel: number): number;
    startPublishingStream(streamId: string | null, channel: number): number;
    stopPublishingStream(channel: number): number;
    startPlayingStream(streamId: string | null, unused1: string | null, unused2: string | null): number;
    stopPlayingStream(streamId: string | null): number;
    setAudioConfig(bitrate: number, channels: number, codecId: number): number;
    setAudioCaptureStereoMode(mode: number): number;
    SetEffect(echoCancellation: Flag, gainControl: Flag, noiseSuppression: Flag, transientNoiseSuppression: Flag): number;
    startSoundLevelMonitor(enable: Flag, intervalMs: number): number;
    muteMicrophone(mute: Flag): number;
    muteSpeaker(mute: Flag): number;
    isMicrophoneMuted(): boolean;
    isSpeakerMuted(): boolean;
    setAudioDeviceVolume(deviceType: number, volume: number): number;
    getAudioDeviceVolume(deviceType: number): number;

    /** ZegoUnInit, then FreeLibrary. The bridge stays in the process all the same once
     * SetCallBack or ZegoInit has run; every call of this object throws afterwards. */
    unload(): Promise<void>;
}

/** Loads rtcbridge.dll by its full path, or from the folder holding it (with
 * ZegoExpressEngine.dll beside it). Throws when its width is not this process's. */
export function load(where: string): RtcBridge;
