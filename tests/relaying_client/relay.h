#pragma once
// The client's main thread as a relaying FFI keeps it (a JavaScript FFI such as koffi, or
// a C++ client that hands each callback to its UI thread and waits): a callback that
// arrives on a library's thread is queued for the main thread, and that library thread
// waits inside the callback until the main thread has run it. Meanwhile the main thread
// calls the libraries' exports.
//
// And the checks such a client needs: that an export it calls returns although callbacks
// wait for it (no deadlock), that no callback begins after the call that ends it has
// returned, and that a text handed to a callback stays what it was until it returns.

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace relaying_client {

class Relay {
public:
    Relay() : m_main(::GetCurrentThreadId()) {}
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // A library's thread: queues `body` for the main thread and waits until it has run.
    void Call(std::function<void()> body) {
        auto job = std::make_shared<Job>();
        job->body = std::move(body);
        std::unique_lock<std::mutex> lock(m_lock);
        m_queue.push_back(job);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return job->done; });
    }

    // The main thread: runs the queued calls, in the order they came, until `done` holds
    // (checked after each) or `timeout_ms` passes; false on the deadline. A call it runs
    // may run this again (a handler with a message loop of its own): later calls then
    // run inside it.
    bool RunUntil(const std::function<bool()>& done, unsigned timeout_ms = 30000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            if (done()) return true;
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                if (m_queue.empty())
                    m_changed.wait_until(
                        lock, (std::min)(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)));
                if (!m_queue.empty()) {
                    job = m_queue.front();
                    m_queue.pop_front();
                }
            }
            if (job) {
                job->body();
                std::lock_guard<std::mutex> lock(m_lock);
                job->done = true;
                m_changed.notify_all();
            } else if (std::chrono::steady_clock::now() >= deadline) {
                return done();
            }
        }
    }

    // The main thread: runs calls until none waits.
    bool RunQueued(unsigned timeout_ms = 30000) {
        return RunUntil([&] { return Queued() == 0; }, timeout_ms);
    }

    // The main thread, without running anything: waits until `n` calls wait for it.
    bool WaitQueued(size_t n, unsigned timeout_ms = 30000) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return m_queue.size() >= n; });
    }

    size_t Queued() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_queue.size();
    }

    bool OnMainThread() const { return ::GetCurrentThreadId() == m_main; }

private:
    struct Job {
        std::function<void()> body;
        bool done = false;  // under m_lock
    };
    const DWORD m_main;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Job>> m_queue;
};

// Runs an export on the main thread while callbacks wait for that thread: if it does not
// return within the limit, it waits for one of them (every relaying client would hang
// there for good), and the process ends at once with that said.
template <typename Fn>
auto MustReturn(const char* what, Fn&& call, DWORD limit_ms = 60000) {
    struct Watch {
        HANDLE returned = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE thread = nullptr;
        const char* what;
        DWORD limit;
        static DWORD WINAPI Run(void* p) {
            auto* w = static_cast<Watch*>(p);
            if (::WaitForSingleObject(w->returned, w->limit) != WAIT_OBJECT_0) {
                std::fprintf(stderr, "%s did not return while callbacks waited for the calling thread: deadlock\n",
                             w->what);
                std::fflush(stderr);
                ::TerminateProcess(::GetCurrentProcess(), 3);
            }
            return 0;
        }
        ~Watch() {
            ::SetEvent(returned);
            if (thread) {
                ::WaitForSingleObject(thread, INFINITE);
                ::CloseHandle(thread);
            }
            ::CloseHandle(returned);
        }
    } watch;
    watch.what = what;
    watch.limit = limit_ms;
    watch.thread = ::CreateThread(nullptr, 0, &Watch::Run, &watch, 0, nullptr);
    return call();
}

}  // namespace relaying_client
