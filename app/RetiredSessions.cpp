#include "app/RetiredSessions.h"

#include "platform/dac/Session.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace RetiredSessions {
namespace {

struct Closer
{
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

std::mutex &closersMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<Closer> &closers()
{
    static std::vector<Closer> list;
    return list;
}

} // namespace

void retire(std::unique_ptr<dac::Session> session)
{
    if (!session)
        return;
    std::lock_guard lock(closersMutex());
    auto &list = closers();
    // Threads that have finished are joined here, so the list stays short.
    for (auto it = list.begin(); it != list.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    // Nothing waits for its statement any more: the server is asked to stop it.
    session->interrupt();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([s = std::move(session), done]() mutable {
        s.reset();
        done->store(true);
    });
    list.push_back({std::move(thread), std::move(done)});
}

bool joinAll(int timeoutMs)
{
    std::vector<Closer> list;
    {
        std::lock_guard lock(closersMutex());
        list.swap(closers());
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool all = true;
    for (Closer &closer : list) {
        while (!closer.done->load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (closer.done->load()) {
            closer.thread.join();
        } else {
            // A statement the server could not be made to stop: its session is left behind.
            closer.thread.detach();
            all = false;
        }
    }
    return all;
}

} // namespace RetiredSessions
