#include "message_thread.h"

#include <thread>
#include <utility>

#include "wincore/module_ref.h"

namespace enginesdk {

MessageThread& MessageThread::Get() {
    static MessageThread* instance = new MessageThread;  // never destroyed (thread outlives statics)
    return *instance;
}

MessageThread::MessageThread() {
    // Its thread runs our code for the rest of the process: the DLL stays loaded.
    wincore::PinThisModule();
    std::thread([this] { Run(); }).detach();
    std::unique_lock<wincore::SrwLock> lock(m_mutex);
    m_cv.wait(lock, [this] { return m_threadId != 0; });
}

void MessageThread::SetReceiver(zego_recv_windows_message_callback receiver) {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    m_receiver = receiver;
}

void MessageThread::Post(void* message, std::shared_ptr<FlushMark> mark) {
    {
        std::lock_guard<wincore::SrwLock> g(m_mutex);
        m_queue.push_back({message, std::move(mark)});
    }
    m_cv.notify_one();
}

size_t MessageThread::Queued() {
    std::lock_guard<wincore::SrwLock> g(m_mutex);
    return m_queue.size();
}

void MessageThread::Run() {
    std::unique_lock<wincore::SrwLock> lock(m_mutex);
    m_threadId = ::GetCurrentThreadId();
    m_cv.notify_all();
    for (;;) {
        m_cv.wait(lock, [this] { return !m_queue.empty(); });
        Entry e = std::move(m_queue.front());
        m_queue.pop_front();
        zego_recv_windows_message_callback receiver = m_receiver;
        lock.unlock();
        if (e.mark) {
            std::lock_guard<wincore::SrwLock> g(e.mark->m);
            e.mark->done = true;
            e.mark->cv.notify_all();
        } else if (receiver) {
            receiver(e.message);
        }
        lock.lock();
    }
}

}  // namespace enginesdk
