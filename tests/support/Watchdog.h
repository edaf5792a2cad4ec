#pragma once

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the test run with a message when the work it guards has not finished within `seconds`:
// a freeze of the thread under test fails the test instead of hanging it. The limit is far
// beyond what the work takes on a loaded machine; it only catches a loop that never ends.
class Watchdog
{
public:
    Watchdog(const char *what, int seconds)
        : m_thread([this, what, seconds] {
              std::unique_lock lock(m_lock);
              if (!m_wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; }))
                  qFatal("%s did not finish within %d s: it froze", what, seconds);
          })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_lock);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread; // last: it starts once the rest is made
};
