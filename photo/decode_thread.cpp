#include "decode_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// How often a waiting caller asks its stop: a termination request is served
// within this, and the asking costs nothing measurable.
constexpr std::chrono::milliseconds kWaitStep{10};

// The threads that run, counted for the program's end. Never destroyed, so
// that a thread still running at exit finds them.
struct RunningThreads {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

RunningThreads& Running()
{
    static RunningThreads* const running = new RunningThreads;
    return *running;
}

}  // namespace

struct TDecodeThread::Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<TDecodedPixels> result;
};

void TDecodeThread::Run(std::shared_ptr<Shared> shared, std::function<TDecodedPixels()> work)
{
    TDecodedPixels result = work();
    // What the work owned goes before the thread counts as ended.
    work = nullptr;
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->result = std::move(result);
        shared->finished = true;
    }
    shared->done.notify_all();
    // An abandoned result goes with the last hold on it, here.
    shared.reset();
    RunningThreads& running = Running();
    {
        const std::lock_guard<std::mutex> lock(running.mutex);
        --running.count;
    }
    running.ended.notify_all();
}

TDecodeThread::TDecodeThread(std::function<TDecodedPixels()> work) : shared_(std::make_shared<Shared>())
{
    RunningThreads& running = Running();
    {
        const std::lock_guard<std::mutex> lock(running.mutex);
        ++running.count;
    }
    try {
        std::thread(Run, shared_, work).detach();
    } catch (const std::system_error&) {
        {
            const std::lock_guard<std::mutex> lock(running.mutex);
            --running.count;
        }
        running.ended.notify_all();
        unstarted_ = std::move(work);
    }
}

TDecodeThread::~TDecodeThread() = default;

std::optional<TDecodedPixels> TDecodeThread::Wait(TDecodeStop& stop)
{
    if (unstarted_) {
        std::function<TDecodedPixels()> work = std::move(unstarted_);
        unstarted_ = nullptr;
        return work();
    }
    std::unique_lock<std::mutex> lock(shared_->mutex);
    while (!shared_->done.wait_for(lock, kWaitStep, [this] { return shared_->finished; })) {
        lock.unlock();
        if (stop.Now())
            return std::nullopt;
        lock.lock();
    }
    std::optional<TDecodedPixels> result = std::move(shared_->result);
    shared_->result.reset();
    return result;
}

int DecodeThreadsRunning()
{
    RunningThreads& running = Running();
    const std::lock_guard<std::mutex> lock(running.mutex);
    return running.count;
}

void WaitForDecodeThreads()
{
    RunningThreads& running = Running();
    std::unique_lock<std::mutex> lock(running.mutex);
    running.ended.wait(lock, [&running] { return running.count == 0; });
}
