/*
 * Test control of the engine SDK stand-in (exported by ZegoExpressEngine.dll only; the
 * bridge never exports or calls these). Tests and the demo find them with
 * GetModuleHandleW(L"ZegoExpressEngine.dll") + GetProcAddress, like every export.
 *
 * Expected sign. createEngine accepts exactly one sign: the build setting
 * TORVIA_ENGINE_SIGN (baked into the stand-in) unless zego_test_set_expected_sign has
 * replaced it. An empty sign is always refused.
 *
 * Injection. zego_test_inject_* queue an event on the service thread behind everything
 * raised before, so it reaches the handlers in order, through the same path as the
 * simulated service's own events. Engine events need an engine (they return -1 and do
 * nothing without one); API-call results do not.
 */
#ifndef TORVIA_ENGINESDK_ENGINE_TEST_CONTROL_H
#define TORVIA_ENGINESDK_ENGINE_TEST_CONTROL_H

#include "enginesdk/engine_c.h"

#ifdef __cplusplus
extern "C" {
#endif

/* NULL restores the built-in sign. */
ZEGO_C_API void ZEGO_CALL zego_test_set_expected_sign(const char* sign);
/* Period of the simulated publisher and player quality records (default 3000 ms). */
ZEGO_C_API void ZEGO_CALL zego_test_set_quality_interval(uint32_t milliseconds);
/* Id of the thread on which posted messages are delivered (starts it if needed). */
ZEGO_C_API uint32_t ZEGO_CALL zego_test_message_thread_id(void);
/* Waits until everything raised so far has been posted and every posted message has been
 * delivered. Returns 1, or 0 after the timeout. Must not be called on the message thread. */
ZEGO_C_API int32_t ZEGO_CALL zego_test_flush(uint32_t timeout_ms);
/* How many posted messages wait for the message thread (the one it is delivering not
 * counted): a test that holds the message thread waits on this for what it expects. */
ZEGO_C_API uint32_t ZEGO_CALL zego_test_queued_messages(void);
/* Makes zego_express_set_engine_config fail with this code (its API-call result carries
 * it, nothing is applied); 0 makes it accept again. */
ZEGO_C_API void ZEGO_CALL zego_test_set_engine_config_error(int32_t error_code);
/* The calls the engine received, one line each ("login_room r1 user=u1/u1 max=0
 * notify=0 token=t"), since the last take; copied NUL-terminated into the buffer (cut to
 * fit). Returns the full length, so a second call with a larger buffer gets all of it.
 * The log is cleared only when the whole text fitted. */
ZEGO_C_API uint32_t ZEGO_CALL zego_test_take_call_log(char* buffer, uint32_t capacity);

ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_api_called_result(int32_t error_code, const char* func_name,
                                                                const char* info);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_debug_error(int32_t error_code, const char* func_name, const char* info);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_engine_state(int32_t state);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_room_state(const char* room_id, int32_t state, int32_t error_code,
                                                         const char* extended_data);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_room_online_user_count(const char* room_id, int32_t count);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_room_user_update(const char* room_id, int32_t update_type,
                                                               const zego_user* users, uint32_t count);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_room_stream_update(const char* room_id, int32_t update_type,
                                                                 const zego_stream* streams, uint32_t count,
                                                                 const char* extended_data);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_room_stream_extra_info_update(const char* room_id,
                                                                            const zego_stream* streams, uint32_t count);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_room_extra_info_update(const char* room_id,
                                                                     const zego_room_extra_info* infos, uint32_t count);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_publisher_state(const char* stream_id, int32_t state, int32_t error_code,
                                                              const char* extended_data);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_publisher_quality(const char* stream_id,
                                                                const zego_publish_stream_quality* quality);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_player_state(const char* stream_id, int32_t state, int32_t error_code,
                                                           const char* extended_data);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_player_quality(const char* stream_id,
                                                             const zego_play_stream_quality* quality);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_captured_sound_level(float sound_level);
ZEGO_C_API int32_t ZEGO_CALL zego_test_inject_remote_sound_levels(const zego_sound_level_info* infos, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif /* TORVIA_ENGINESDK_ENGINE_TEST_CONTROL_H */
