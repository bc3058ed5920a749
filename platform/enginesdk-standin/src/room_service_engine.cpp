// The engine's life cycle and its settings: creation against the expected sign,
// destruction, the engine and log configuration, the API-call result registration.

#include "room_service.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace enginesdk {
namespace {

bool Terminated(const char (&field)[ZEGO_FIXED_FIELD_SIZE]) { return std::memchr(field, 0, sizeof field) != nullptr; }

}  // namespace

int32_t RoomService::CreateEngine(uint32_t app_id, const char* app_sign, bool is_test_env, int32_t scenario,
                                  const zego_event_callbacks* callbacks, void* context) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    const std::string sign = Text(app_sign);
    const zego_event_callbacks table = callbacks ? *callbacks : zego_event_callbacks{};
    char line[160];
    std::snprintf(line, sizeof line, "create_engine app=%u test=%d scenario=%d sign_length=%u", app_id,
                  is_test_env ? 1 : 0, scenario, static_cast<unsigned>(sign.size()));
    Log(line);
    if (m_engine) {
        Result(ZEGO_ERR_ENGINE_EXISTS, "createEngine", "an engine exists", table, false);
        return ZEGO_ERR_ENGINE_EXISTS;
    }
    if (sign.empty() || sign != m_expectedSign) {
        Result(ZEGO_ERR_ENGINE_SIGN_INVALID, "createEngine", "app sign is empty or wrong", table, true);
        return ZEGO_ERR_ENGINE_SIGN_INVALID;
    }
    m_engine = true;
    ++m_generation;
    m_callbacks = table;
    m_context = context;
    Result(0, "createEngine", "succeeded");
    return 0;
}

int32_t RoomService::DestroyEngine(zego_engine_destroyed_callback destroyed, void* context) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    Log("destroy_engine");
    if (!m_engine) return ZEGO_ERR_ENGINE_NOT_CREATED;
    m_engine = false;
    ++m_generation;
    m_callbacks = zego_event_callbacks{};
    m_userId.clear();
    m_userName.clear();
    m_rooms.clear();
    m_publishing.clear();
    m_playing.clear();
    m_micMuted = m_speakerMuted = false;
    m_monitorInterval = 0;
    if (destroyed) Queue(false, [destroyed, context] { destroyed(context); });
    return 0;
}

int32_t RoomService::SetEngineConfig(const zego_engine_config* config) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    if (!config || !Terminated(config->advanced_config) ||
        (config->log_config && !Terminated(config->log_config->log_path))) {
        Log("set_engine_config refused");
        Result(ZEGO_ERR_CONFIG_TOO_LONG, "setEngineConfig", "configuration does not fit its field", {}, false);
        return ZEGO_ERR_CONFIG_TOO_LONG;
    }
    if (m_engineConfigError) {
        Log("set_engine_config failed");
        Result(m_engineConfigError, "setEngineConfig", "configuration not applied", m_callbacks, m_engine);
        return m_engineConfigError;
    }
    std::string line = std::string("set_engine_config advanced=") + config->advanced_config;
    if (config->log_config) {
        line += " log=" + std::string(config->log_config->log_path) +
                " size=" + std::to_string(config->log_config->log_size);
    }
    Log(line);
    // "key=value;" pairs; a pair without "=" is ignored.
    m_advanced.clear();
    const std::string text = config->advanced_config;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos) m_advanced[pair.substr(0, eq)] = pair.substr(eq + 1);
        start = end + 1;
    }
    Result(0, "setEngineConfig", "succeeded", m_callbacks, m_engine);
    return 0;
}

int32_t RoomService::SetLogConfig(const zego_log_config* config) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    if (!config || !Terminated(config->log_path)) {
        Log("set_log_config refused");
        Result(ZEGO_ERR_CONFIG_TOO_LONG, "setLogConfig", "log path does not fit its field", {}, false);
        return ZEGO_ERR_CONFIG_TOO_LONG;
    }
    Log("set_log_config path=" + std::string(config->log_path) + " size=" + std::to_string(config->log_size));
    Result(0, "setLogConfig", "succeeded", m_callbacks, m_engine);
    return 0;
}

void RoomService::RegisterApiCalledResult(zego_api_called_result_callback callback, void* context) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    m_apiCallback = callback;
    m_apiContext = context;
}

}  // namespace enginesdk
