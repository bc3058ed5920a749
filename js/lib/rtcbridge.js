'use strict';
// rtcbridge.dll: the voice engine bridge. Every export under its own name, with the
// header's types; the event callback is the binding's, so that it stays registered for as
// long as the bridge may call it (the rest of the process: the kit's rtcbridge.md).

const native = require('./native');
const { koffi } = native;

const EventCallback = koffi.proto(
    'void __cdecl TorviaRtcEventCallback(const char *eventName, int32_t reserved, const char *payload)');

const SIGNATURES = {
    InitDLL: 'void InitDLL(void)',
    // The address of a variable that holds the callback: the bridge reads it during the call.
    SetCallBack: 'void SetCallBack(TorviaRtcEventCallback **callback)',
    SetLogPath: 'int32_t SetLogPath(void)',
    setLogFile: 'void setLogFile(const char *path)',
    ZegoInit: 'int32_t ZegoInit(uint32_t appId, const char *credential, int32_t testEnvironment)',
    ZegoUnInit: 'int32_t ZegoUnInit(void)',
    setEngineConfig: 'int32_t setEngineConfig(const char *config)',
    loginRoom: 'int32_t loginRoom(const char *roomId, const char *userId, const char *token)',
    logoutRoom: 'int32_t logoutRoom(const char *roomId)',
    switchRoom: 'int32_t switchRoom(const char *fromRoomId, const char *toRoomId, const char *userId, const char *token)',
    loginMultiRoom: 'int32_t loginMultiRoom(const char *roomId, const char *userId, const char *token)',
    mutePublishStreamAudio: 'int32_t mutePublishStreamAudio(int32_t mute, int32_t channel)',
    startPublishingStream: 'int32_t startPublishingStream(const char *streamId, int32_t channel)',
    stopPublishingStream: 'int32_t stopPublishingStream(int32_t channel)',
    startPlayingStream: 'int32_t startPlayingStream(const char *streamId, const char *unused1, const char *unused2)',
    stopPlayingStream: 'int32_t stopPlayingStream(const char *streamId)',
    setAudioConfig: 'int32_t setAudioConfig(int32_t bitrate, int32_t channels, int32_t codecId)',
    setAudioCaptureStereoMode: 'int32_t setAudioCaptureStereoMode(int32_t mode)',
    SetEffect: 'int32_t SetEffect(int32_t echoCancellation, int32_t gainControl, int32_t noiseSuppression, ' +
        'int32_t transientNoiseSuppression)',
    startSoundLevelMonitor: 'int32_t startSoundLevelMonitor(int32_t enable, uint32_t intervalMs)',
    muteMicrophone: 'int32_t muteMicrophone(int32_t mute)',
    muteSpeaker: 'int32_t muteSpeaker(int32_t mute)',
    isMicrophoneMuted: 'bool isMicrophoneMuted(void)',
    isSpeakerMuted: 'bool isSpeakerMuted(void)',
    setAudioDeviceVolume: 'int32_t setAudioDeviceVolume(int32_t deviceType, int32_t volume)',
    getAudioDeviceVolume: 'int32_t getAudioDeviceVolume(int32_t deviceType)',
};

// Which parameters are texts (T), flags (F: boolean or integer) or numbers (N), by export.
const PARAMETERS = {
    setLogFile: 'T',
    ZegoInit: 'NTF',
    setEngineConfig: 'T',
    loginRoom: 'TTT',
    logoutRoom: 'T',
    switchRoom: 'TTTT',
    loginMultiRoom: 'TTT',
    mutePublishStreamAudio: 'FN',
    startPublishingStream: 'TN',
    stopPublishingStream: 'N',
    startPlayingStream: 'TTT',
    stopPlayingStream: 'T',
    setAudioConfig: 'NNN',
    setAudioCaptureStereoMode: 'N',
    SetEffect: 'FFFF',
    startSoundLevelMonitor: 'FN',
    muteMicrophone: 'F',
    muteSpeaker: 'F',
    setAudioDeviceVolume: 'NN',
    getAudioDeviceVolume: 'N',
};

function load(where) {
    const { lib, file } = native.loadLibrary('rtcbridge', where);
    const fn = {};
    for (const [name, signature] of Object.entries(SIGNATURES)) fn[name] = lib.func(signature);

    // One registration per handler the client has set, kept for the rest of the process:
    // once SetCallBack has run the bridge stays loaded, and an event already posted (also
    // one posted before a later SetCallBack or ZegoUnInit) may still call the callback it
    // read. An event reaches the handler it was meant for.
    const registered = new Map();
    let engine = null;  // the event loop is held while an engine exists
    let unloaded = false;

    function trampoline(handler) {
        let cb = registered.get(handler);
        if (!cb) {
            // koffi copies both texts into JavaScript strings while the bridge's thread
            // waits inside the call, so they are the event's own before it returns.
            cb = koffi.register((eventName, reserved, payload) => {
                const event = native.jsonGetter({ name: eventName, reserved, payload }, payload);
                native.callHandler(handler, event);
            }, koffi.pointer(EventCallback));
            registered.set(handler, cb);
        }
        return cb;
    }

    const api = {
        file,
        /** Registrations this binding holds for the bridge (never released: see above). */
        get registeredCallbacks() {
            return registered.size;
        },
    };
    for (const name of Object.keys(SIGNATURES)) {
        const kinds = PARAMETERS[name] || '';
        api[name] = (...args) => {
            if (unloaded) throw native.unloadedError('rtcbridge');
            if (args.length !== kinds.length) throw new TypeError(`${name}: ${kinds.length} arguments, got ${args.length}`);
            const values = args.map((value, i) => {
                if (kinds[i] === 'T') return native.text(value, `${name} argument ${i + 1}`, true);
                if (kinds[i] === 'F') return native.flag(value);
                return value;
            });
            return fn[name](...values);
        };
    }
    // handler(event) on the main thread, one event at a time; null: no callback (events are
    // dropped until one is set).
    api.SetCallBack = (handler) => {
        if (unloaded) throw native.unloadedError('rtcbridge');
        if (handler !== null && typeof handler !== 'function') throw new TypeError('SetCallBack: a function or null');
        fn.SetCallBack([handler ? trampoline(handler) : null]);
    };
    api.ZegoInit = (appId, credential, testEnvironment) => {
        if (unloaded) throw native.unloadedError('rtcbridge');
        const result = fn.ZegoInit(appId, native.text(credential, 'ZegoInit credential', true), native.flag(testEnvironment));
        if (result === 1 && !engine) engine = native.keepAlive();
        return result;
    };
    api.ZegoUnInit = () => {
        if (unloaded) throw native.unloadedError('rtcbridge');
        const result = fn.ZegoUnInit();
        if (engine) engine();
        engine = null;
        return result;
    };
    // The kit's steps before FreeLibrary: the engine destroyed. The library stays in the
    // process all the same once SetCallBack or ZegoInit has run; so do the registrations.
    api.unload = async () => {
        if (unloaded) return;
        api.ZegoUnInit();
        unloaded = true;
        lib.unload();
    };
    return api;
}

module.exports = { load };
