// camfeed: colour bars written through camfeed.dll, read back by the virtual camera
// device running as its own process, which saves the frame it received as PNG.

#include <cstdint>
#include <vector>

#include "demo.h"
#include "testsupport/library.h"
#include "testsupport/process.h"
#include "wincore/text.h"

namespace demo {
namespace {

void RunCamfeed(Context& ctx) {
    testsupport::Library lib(L"camfeed.dll");
    auto IpcOpen = lib.Get<int32_t (*)()>("IpcOpen");
    auto IpcWrite = lib.Get<int32_t (*)(uint32_t, uint32_t, const uint8_t*)>("IpcWrite");
    auto IpcClose = lib.Get<void (*)()>("IpcClose");
    auto SetWritable = lib.Get<int32_t (*)(int32_t)>("SetWritable");
    auto GetWritable = lib.Get<bool (*)()>("GetWritable");

    std::printf("  IpcOpen() = %d\n", IpcOpen());
    const int32_t previous = SetWritable(1);
    std::printf("  SetWritable(1) = %d, GetWritable() = %d\n", previous, GetWritable());

    const std::wstring png = ctx.out_dir + L"\\camfeed-frame.png";
    testsupport::ChildProcess device(L"virtual_camera.exe", L"capture 20000 \"" + png + L"\"");
    if (!device.WaitForOutput("ready")) return ctx.Fail("virtual camera device did not start");

    constexpr uint32_t kW = 640, kH = 360;
    const uint8_t bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {16, 16, 16}};
    std::vector<uint8_t> frame(kW * kH * 3);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c) frame[(y * kW + x) * 3 + c] = bars[x * 8 / kW][c];

    std::printf("  IpcWrite(%u, %u, colour bars) = %d\n", kW, kH, IpcWrite(kW, kH, frame.data()));
    if (device.Wait(20000) != 0) return ctx.Fail("the device did not receive the frame");
    std::printf("  device process received: %s", device.Output().substr(device.Output().find("frame")).c_str());
    std::printf("  device saved the frame as %s\n", wincore::WideToUtf8(png).c_str());
    IpcClose();
    std::printf("  IpcClose()\n");
}

const Registration kRegistration{"camfeed", 50, RunCamfeed};

}  // namespace
}  // namespace demo
