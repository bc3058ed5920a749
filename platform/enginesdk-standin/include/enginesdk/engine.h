#pragma once
// The engine SDK's C++ interface: the engine (IZegoExpressEngine), its event handler
// (IZegoEventHandler), the API-call result handler (IZegoApiCalledEventHandler), the
// types their operations and events carry, and ZegoExpressSDK, which creates, finds and
// destroys the one engine of the process.
//
// Header only, on purpose. Each module links its own static C++ runtime, so no C++
// object may cross a DLL boundary. Everything in this file is compiled into the module
// that uses the SDK: the engine object, the handlers (held by std::shared_ptr), the
// interface's lock and the current engine all live there, and are created and destroyed
// there. Towards ZegoExpressEngine.dll only the plain C functions of engine_c.h are
// called. The DLL raises its C events on its service thread; the callbacks below copy
// them into C++ values and post one closure per event with
// zego_express_post_windows_message; the DLL's message thread hands each back to
// OnWindowsMessage here, which runs it and frees it (allocated and freed in this
// module). So every handler call happens on the message thread, one at a time, in the
// order raised.
//
// Handler lifetime: ZegoExpressSDK keeps the event handler of the last createEngine
// (successful or not) until the next createEngine replaces it, and the API-call result
// handler until the next setApiCalledCallback. Posted closures hold weak references: an
// event whose handler has been released by its turn is dropped.
//
// The parts: engine_interfaces.h (the interfaces), engine_bridge.h (the C boundary: the
// engine over C calls, the event callbacks), engine_factory.h (ZegoExpressSDK).

#include "enginesdk/engine_bridge.h"
#include "enginesdk/engine_factory.h"
#include "enginesdk/engine_interfaces.h"
#include "enginesdk/engine_types.h"
