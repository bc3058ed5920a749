/*
 * ZegoExpressEngine.dll - the engine SDK's plain C surface.
 *
 * This DLL is our own stand-in for the commercial engine: it keeps one engine per
 * process, runs a deterministic simulated room service on its service thread, and
 * delivers everything through the message thread (see engine.h for the C++ side).
 *
 * Module boundary. Every module here links its own static C++ runtime, so only plain C
 * crosses this boundary: integers, reals, bools, NUL-terminated UTF-8 texts and the
 * structs below, whose text members point at memory owned by the side that makes the
 * call and valid only during it (the receiving side copies what it keeps). Nothing
 * allocated on one side is ever freed on the other. The C++ engine interface
 * (IZegoExpressEngine, the handler classes, their shared ownership and the interface's
 * lock) lives entirely in the header-only layer of engine.h, compiled into the module
 * that uses the SDK; this DLL sees only the C callback tables and opaque pointers.
 *
 * Threads. The DLL runs two threads of its own, started on first use and kept for the
 * life of the process (the DLL pins itself in memory once they exist):
 *   - the service thread raises the C event callbacks and API-call results, in order;
 *   - the message thread hands each message posted with zego_express_post_windows_message
 *     to the callback of zego_register_recv_windows_message_callback, one at a time, in
 *     the order posted.
 *
 * Fixed fields. The log path and the joined advanced configuration travel in 512-byte
 * fields. A field that is not NUL-terminated inside its 512 bytes is refused as a whole
 * (ZEGO_ERR_CONFIG_TOO_LONG); nothing is cut.
 */
#ifndef TORVIA_ENGINESDK_ENGINE_C_H
#define TORVIA_ENGINESDK_ENGINE_C_H

#include <stdint.h>
#include <stddef.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(ENGINESDK_BUILDING)
#define ZEGO_C_API
#else
#define ZEGO_C_API __declspec(dllimport)
#endif
#define ZEGO_CALL __cdecl

#ifdef __cplusplus
extern "C" {
#endif

enum { ZEGO_FIXED_FIELD_SIZE = 512 };

/* Error codes of the stand-in (0 is success). */
enum zego_error_code {
    ZEGO_ERR_OK = 0,
    ZEGO_ERR_INTERNAL = 1000001, /* the engine failed inside (nothing was done) */
    ZEGO_ERR_ENGINE_EXISTS = 1001001,
    ZEGO_ERR_ENGINE_SIGN_INVALID = 1001005,
    ZEGO_ERR_ENGINE_NOT_CREATED = 1001010,
    ZEGO_ERR_CONFIG_TOO_LONG = 1001020,
    ZEGO_ERR_ROOM_NOT_LOGGED_IN = 1002001,
    ZEGO_ERR_ROOM_TOKEN_INVALID = 1002033,
    ZEGO_ERR_ROOM_ID_INVALID = 1002014,
    ZEGO_ERR_PUBLISHER_INVALID_CHANNEL = 1003002,
    ZEGO_ERR_PUBLISHER_NOT_LOGGED_IN = 1003005,
    ZEGO_ERR_PUBLISHER_STREAM_ID_INVALID = 1003020,
    ZEGO_ERR_PLAYER_NOT_LOGGED_IN = 1004001,
    ZEGO_ERR_PLAYER_STREAM_ID_INVALID = 1004002,
    ZEGO_ERR_DEVICE_INVALID_TYPE = 1008001,
    ZEGO_ERR_DEVICE_INVALID_ID = 1008002,
    ZEGO_ERR_DEVICE_INVALID_VOLUME = 1008003,
    ZEGO_ERR_SOUND_LEVEL_INVALID_INTERVAL = 1009001
};

typedef struct zego_user {
    const char* user_id;
    const char* user_name;
} zego_user;

typedef struct zego_stream {
    zego_user user;
    const char* stream_id;
    const char* extra_info;
} zego_stream;

typedef struct zego_room_extra_info {
    const char* key;
    const char* value;
    zego_user update_user;
    uint64_t update_time;
} zego_room_extra_info;

typedef struct zego_room_config {
    uint32_t max_member_count;
    bool is_user_status_notify;
    const char* token;
} zego_room_config;

typedef struct zego_audio_config {
    int32_t bitrate;
    int32_t channel;
    int32_t codec_id;
} zego_audio_config;

typedef struct zego_publish_stream_quality {
    int32_t rtt;
    double packet_lost_rate;
    int32_t level;
    double total_send_bytes;
    double audio_send_bytes;
} zego_publish_stream_quality;

typedef struct zego_play_stream_quality {
    int32_t rtt;
    double packet_lost_rate;
    int32_t level;
    int32_t peer_to_peer_delay;
    double peer_to_peer_packet_lost_rate;
    double total_recv_bytes;
    double audio_recv_bytes;
} zego_play_stream_quality;

typedef struct zego_sound_level_info {
    const char* stream_id;
    float sound_level;
} zego_sound_level_info;

typedef struct zego_log_config {
    char log_path[ZEGO_FIXED_FIELD_SIZE];
    uint64_t log_size;
} zego_log_config;

typedef struct zego_engine_config {
    const zego_log_config* log_config;           /* may be NULL: the log settings stay as they are */
    char advanced_config[ZEGO_FIXED_FIELD_SIZE]; /* "key=value;" pairs, NUL-terminated */
} zego_engine_config;

/* Engine events, raised on the service thread. Texts and arrays are valid during the
 * call only. Every member may be NULL (the event is then not raised). */
typedef struct zego_event_callbacks {
    void(ZEGO_CALL* debug_error)(int32_t error_code, const char* func_name, const char* info, void* context);
    void(ZEGO_CALL* engine_state_update)(int32_t state, void* context);
    void(ZEGO_CALL* room_state_update)(const char* room_id, int32_t state, int32_t error_code,
                                       const char* extended_data, void* context);
    void(ZEGO_CALL* room_online_user_count_update)(const char* room_id, int32_t count, void* context);
    void(ZEGO_CALL* room_user_update)(const char* room_id, int32_t update_type, const zego_user* users, uint32_t count,
                                      void* context);
    void(ZEGO_CALL* room_stream_update)(const char* room_id, int32_t update_type, const zego_stream* streams,
                                        uint32_t count, const char* extended_data, void* context);
    void(ZEGO_CALL* room_stream_extra_info_update)(const char* room_id, const zego_stream* streams, uint32_t count,
                                                   void* context);
    void(ZEGO_CALL* room_extra_info_update)(const char* room_id, const zego_room_extra_info* infos, uint32_t count,
                                            void* context);
    void(ZEGO_CALL* publisher_state_update)(const char* stream_id, int32_t state, int32_t error_code,
                                            const char* extended_data, void* context);
    void(ZEGO_CALL* publisher_quality_update)(const char* stream_id, const zego_publish_stream_quality* quality,
                                              void* context);
    void(ZEGO_CALL* player_state_update)(const char* stream_id, int32_t state, int32_t error_code,
                                         const char* extended_data, void* context);
    void(ZEGO_CALL* player_quality_update)(const char* stream_id, const zego_play_stream_quality* quality,
                                           void* context);
    void(ZEGO_CALL* captured_sound_level_update)(float sound_level, void* context);
    void(ZEGO_CALL* remote_sound_level_update)(const zego_sound_level_info* infos, uint32_t count, void* context);
} zego_event_callbacks;

typedef void(ZEGO_CALL* zego_api_called_result_callback)(int32_t error_code, const char* func_name, const char* info,
                                                         void* context);
typedef void(ZEGO_CALL* zego_recv_windows_message_callback)(void* message);
typedef void(ZEGO_CALL* zego_engine_destroyed_callback)(void* context);

/* Life cycle. init copies the callback table; it returns 0 and the engine exists, or an
 * error code (ZEGO_ERR_ENGINE_SIGN_INVALID for an empty or unexpected sign), raising the
 * API-call result and the debug error through the given table. After uninit_async
 * returns, no event of that engine is raised any more; destroyed (may be NULL) is then
 * called once on the service thread. */
ZEGO_C_API int32_t ZEGO_CALL zego_express_engine_init(uint32_t app_id, const char* app_sign, bool is_test_env,
                                                      int32_t scenario, const zego_event_callbacks* callbacks,
                                                      void* context);
ZEGO_C_API int32_t ZEGO_CALL zego_express_engine_uninit_async(zego_engine_destroyed_callback destroyed, void* context);
ZEGO_C_API int32_t ZEGO_CALL zego_express_set_engine_config(const zego_engine_config* config);
ZEGO_C_API int32_t ZEGO_CALL zego_express_set_log_config(const zego_log_config* config);
/* Replaces the last registration; NULL removes it. */
ZEGO_C_API void ZEGO_CALL zego_register_api_called_result_callback(zego_api_called_result_callback callback,
                                                                   void* context);

/* The message thread. */
ZEGO_C_API void ZEGO_CALL zego_register_recv_windows_message_callback(zego_recv_windows_message_callback callback);
ZEGO_C_API void ZEGO_CALL zego_express_post_windows_message(void* message);

/* Rooms. */
ZEGO_C_API int32_t ZEGO_CALL zego_express_login_room(const char* room_id, const zego_user* user,
                                                     const zego_room_config* config);
ZEGO_C_API int32_t ZEGO_CALL zego_express_login_multi_room(const char* room_id, const zego_room_config* config);
ZEGO_C_API int32_t ZEGO_CALL zego_express_switch_room(const char* from_room_id, const char* to_room_id,
                                                      const zego_room_config* config);
ZEGO_C_API int32_t ZEGO_CALL zego_express_logout_room(const char* room_id);

/* Streams. */
ZEGO_C_API int32_t ZEGO_CALL zego_express_start_publishing_stream(const char* stream_id, int32_t channel);
ZEGO_C_API int32_t ZEGO_CALL zego_express_stop_publishing_stream(int32_t channel);
ZEGO_C_API int32_t ZEGO_CALL zego_express_mute_publish_stream_audio(bool mute, int32_t channel);
ZEGO_C_API int32_t ZEGO_CALL zego_express_start_playing_stream(const char* stream_id, const void* canvas);
ZEGO_C_API int32_t ZEGO_CALL zego_express_stop_playing_stream(const char* stream_id);

/* Audio path. */
ZEGO_C_API int32_t ZEGO_CALL zego_express_set_audio_config_by_channel(const zego_audio_config* config, int32_t channel);
ZEGO_C_API int32_t ZEGO_CALL zego_express_set_audio_capture_stereo_mode(int32_t mode);
ZEGO_C_API int32_t ZEGO_CALL zego_express_enable_aec(bool enable);
ZEGO_C_API int32_t ZEGO_CALL zego_express_enable_agc(bool enable);
ZEGO_C_API int32_t ZEGO_CALL zego_express_enable_ans(bool enable);
ZEGO_C_API int32_t ZEGO_CALL zego_express_enable_transient_ans(bool enable);
ZEGO_C_API int32_t ZEGO_CALL zego_express_start_sound_level_monitor(uint32_t millisecond);
ZEGO_C_API int32_t ZEGO_CALL zego_express_stop_sound_level_monitor(void);
ZEGO_C_API int32_t ZEGO_CALL zego_express_mute_microphone(bool mute);
ZEGO_C_API int32_t ZEGO_CALL zego_express_mute_speaker(bool mute);
ZEGO_C_API int32_t ZEGO_CALL zego_express_is_microphone_muted(bool* muted);
ZEGO_C_API int32_t ZEGO_CALL zego_express_is_speaker_muted(bool* muted);

/* Devices (type 0: input, 1: output). The default device's id is written into the
 * caller's buffer, NUL-terminated and cut to fit; an invalid type gives an empty id. */
ZEGO_C_API int32_t ZEGO_CALL zego_express_get_default_audio_device_id(int32_t device_type, char* device_id,
                                                                      uint32_t capacity);
ZEGO_C_API int32_t ZEGO_CALL zego_express_set_audio_device_volume(int32_t device_type, const char* device_id,
                                                                  int32_t volume);
/* Writes the volume (0..100) or -1 when the device is unknown. */
ZEGO_C_API int32_t ZEGO_CALL zego_express_get_audio_device_volume(int32_t device_type, const char* device_id,
                                                                  int32_t* volume);

#ifdef __cplusplus
}
#endif

#endif /* TORVIA_ENGINESDK_ENGINE_C_H */
