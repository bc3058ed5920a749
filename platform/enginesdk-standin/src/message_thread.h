#pragma once
// The stand-in's message thread: it hands every message posted with
// zego_express_post_windows_message to the registered receiver, one at a time, in the
// order posted. A flush mark travels the same queue, so a test can wait until everything
// posted before it has been delivered.

#include <windows.h>

#include <deque>
#include <memory>
#include <mutex>

#include "enginesdk/engine_c.h"
#include "wincore/srw_lock.h"

namespace enginesdk {

struct FlushMark {
    wincore::SrwLock m;
    wincore::SrwCondition cv;
    bool done = false;
};

class MessageThread {
public:
    static MessageThread& Get();

    void SetReceiver(zego_recv_windows_message_callback receiver);
    void Post(void* message, std::shared_ptr<FlushMark> mark = nullptr);
    DWORD ThreadId() const { return m_threadId; }
    // Messages waiting behind the one being delivered.
    size_t Queued();

private:
    struct Entry {
        void* message;
        std::shared_ptr<FlushMark> mark;
    };

    MessageThread();
    void Run();

    wincore::SrwLock m_mutex;
    wincore::SrwCondition m_cv;
    std::deque<Entry> m_queue;
    zego_recv_windows_message_callback m_receiver = nullptr;
    DWORD m_threadId = 0;
};

}  // namespace enginesdk
