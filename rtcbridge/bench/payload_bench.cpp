// Payload writing for the two busiest events: the quality records (one per stream every
// few seconds) and the stream list (a room's whole list on joining). Events/s for the
// bridge's writer and for jsoncpp's FastWriter on the same trees, interleaved rounds in
// the same run, and their ratio (goal >= 1.0).

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "payload_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

Json::Value PlayerQuality() {
    Json::Value v;
    v["audioRecvBytes"] = static_cast<double>(48.25f);
    v["totalRecvBytes"] = static_cast<double>(52.75f);
    v["packetLostRate"] = static_cast<double>(0.0125f);
    v["peerToPeerPacketLostRate"] = 0.0;
    v["peerToPeerDelay"] = 38;
    v["rtt"] = 64;
    v["level"] = 1;
    v["streamID"] = "room_8812_user_40297_main";
    return v;
}

Json::Value StreamList() {
    Json::Value v;
    v["roomID"] = "room_8812";
    v["updateType"] = 0;
    v["extendedData"] = "{\"seq\":41}";
    Json::Value list;
    for (int i = 0; i < 8; ++i) {
        Json::Value stream;
        stream["userID"] = "user_" + std::to_string(40290 + i);
        stream["userName"] = "\xe7\x8e\xa9\xe5\xae\xb6" + std::to_string(i);  // "player" in Chinese
        stream["streamID"] = "room_8812_user_" + std::to_string(40290 + i) + "_main";
        stream["extraInfo"] = "{\"mic\":true,\"seat\":" + std::to_string(i) + "}";
        list.append(stream);
    }
    v["streamList"] = list;
    return v;
}

template <typename Write>
double EventsPerSecond(const Json::Value& tree, int events, Write write) {
    size_t sink = 0;
    const auto start = Clock::now();
    for (int i = 0; i < events; ++i) sink += write(tree).size();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (sink == 0) std::puts("");  // keeps the loop
    return events / seconds;
}

void Run(const char* name, const Json::Value& tree, int events) {
    Json::FastWriter fast_writer;
    double best_ours = 0;
    double best_fast = 0;
    for (int round = 0; round < 5; ++round) {
        best_fast = std::max(best_fast,
                             EventsPerSecond(tree, events, [&](const Json::Value& t) { return fast_writer.write(t); }));
        best_ours = std::max(
            best_ours, EventsPerSecond(tree, events, [](const Json::Value& t) { return rtcbridge::WritePayload(t); }));
    }
    std::printf("%-14s %4zu bytes  WritePayload %10.0f events/s  FastWriter %10.0f events/s  ratio %.2f\n", name,
                rtcbridge::WritePayload(tree).size(), best_ours, best_fast, best_ours / best_fast);
    // A row for tools/bench.sh's table: figure, baseline, ratio, goal.
    std::printf("result\tWritePayload vs FastWriter, %s\t%.0f events/s\t%.0f events/s\t%.2f\t>= 1.0\n", name, best_ours,
                best_fast, best_ours / best_fast);
}

}  // namespace

int main() {
    std::printf("rtcbridge payload writing, best of 5 interleaved rounds (goal: ratio >= 1.0)\n");
    Run("player quality", PlayerQuality(), 200000);
    Run("stream list", StreamList(), 30000);
    return 0;
}
