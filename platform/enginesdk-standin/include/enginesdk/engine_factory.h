#pragma once
// ZegoExpressSDK: creates, finds and destroys the one engine of the process, and keeps
// its handlers (engine.h says for how long).

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "enginesdk/engine_bridge.h"
#include "enginesdk/engine_c.h"
#include "enginesdk/engine_interfaces.h"
#include "enginesdk/engine_types.h"
#include "wincore/srw_lock.h"

namespace ZEGO::EXPRESS {

// Copies text into a fixed field of the C interface. Returns false, writing nothing,
// when the text and its terminating NUL do not fit: settings are refused, never cut.
inline bool CopyToFixedField(const std::string& text, char (&field)[ZEGO_FIXED_FIELD_SIZE]) {
    if (text.size() >= sizeof field) return false;
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), text.size());
    return true;
}

// The advanced configuration as the engine reads it: "key=value;" for every pair.
inline std::string JoinAdvancedConfig(const std::map<std::string, std::string>& advanced) {
    std::string joined;
    for (const auto& [key, value] : advanced) joined += key + "=" + value + ";";
    return joined;
}

class ZegoExpressSDK {
public:
    // Creates the engine of the process, or returns nullptr: an engine already exists,
    // or the engine refused the sign. The handler is kept either way (until the next
    // createEngine), so the refusal's debug error reaches it.
    static IZegoExpressEngine* createEngine(const ZegoEngineProfile& profile,
                                            std::shared_ptr<IZegoEventHandler> eventHandler) {
        auto& state = detail::State();
        std::lock_guard<wincore::SrwLock> guard(state.lock);
        if (state.engine) return nullptr;
        {
            std::lock_guard<wincore::SrwLock> handlers(state.handlerLock);
            state.eventHandler = std::move(eventHandler);
        }
        const int32_t error =
            zego_express_engine_init(profile.appID, profile.appSign.c_str(), profile.isTestEnv,
                                     static_cast<int32_t>(profile.scenario), &detail::EventBridge::Table(), nullptr);
        if (error != 0) return nullptr;
        state.engine = &detail::EngineInstance();
        return state.engine;
    }

    // The engine is gone when this returns; no new engine events are raised, posted ones
    // are still delivered. The callback, if any, runs once the engine has stopped.
    static void destroyEngine(IZegoExpressEngine*& engine, zego_engine_destroyed_callback callback = nullptr,
                              void* context = nullptr) {
        auto& state = detail::State();
        std::lock_guard<wincore::SrwLock> guard(state.lock);
        if (!engine || engine != state.engine) return;
        zego_express_engine_uninit_async(callback, context);
        state.engine = nullptr;
        engine = nullptr;
    }

    static IZegoExpressEngine* getEngine() {
        auto& state = detail::State();
        std::lock_guard<wincore::SrwLock> guard(state.lock);
        return state.engine;
    }

    // Hands the engine configuration over and returns true. Returns false, handing
    // nothing over, when the log path or the joined advanced configuration does not fit
    // its 512-byte field. The engine's own verdict arrives as its API-call result.
    static bool setEngineConfig(const ZegoEngineConfig& config) {
        zego_engine_config c{};
        zego_log_config log{};
        if (config.logConfig) {
            if (!CopyToFixedField(config.logConfig->logPath, log.log_path)) return false;
            log.log_size = config.logConfig->logSize;
            c.log_config = &log;
        }
        if (!CopyToFixedField(JoinAdvancedConfig(config.advancedConfig), c.advanced_config)) return false;
        zego_express_set_engine_config(&c);
        return true;
    }

    // Same rule for the log path: a path that does not fit is refused.
    static bool setLogConfig(const ZegoLogConfig& config) {
        zego_log_config log{};
        if (!CopyToFixedField(config.logPath, log.log_path)) return false;
        log.log_size = config.logSize;
        zego_express_set_log_config(&log);
        return true;
    }

    static void setApiCalledCallback(std::shared_ptr<IZegoApiCalledEventHandler> callback) {
        auto& state = detail::State();
        {
            std::lock_guard<wincore::SrwLock> guard(state.handlerLock);
            state.apiHandler = std::move(callback);
        }
        zego_register_api_called_result_callback(&detail::EventBridge::ApiCalledResult, nullptr);
    }
};

}  // namespace ZEGO::EXPRESS
