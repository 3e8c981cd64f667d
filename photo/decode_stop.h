#pragma once
// When a decode ends before its picture is done: when the program is asked
// to end, or when the decode has used its processor time. The counted limits
// of each reader (jpeg_image.h) refuse what a file promises before the work
// starts; the processor time is the last bound, for any work they miss.
#include <cstdint>
#include <functional>

// Twice what the counted limits let the dearest file cost, about a second,
// so that no file they let through meets it on a busy machine; a camera's
// photo of 100 megapixels decodes at the preview's scale in a fifth of it.
constexpr double kDecodeProcessorSeconds = 2.0;

class TDecodeStop {
public:
    // `requested` is asked as the decode goes, from the program's one thread;
    // it must not throw. Empty: nobody asks the decode to end.
    explicit TDecodeStop(std::function<bool()> requested = {}, double processorSeconds = kDecodeProcessorSeconds);

    // Asked between pieces of a decode's work (a row of blocks, a batch of
    // rows): true once the decode should end. It stays true.
    bool Now();

    // Why it ended: asked to, or out of processor time (which counts as a
    // damaged file).
    bool Requested() const { return reason_ == Reason::Requested; }
    bool OutOfTime() const { return reason_ == Reason::OutOfTime; }

private:
    enum class Reason { None, Requested, OutOfTime };

    std::function<bool()> requested_;
    int64_t deadline_;  // in microseconds of the program's time at work; -1: none
    Reason reason_ = Reason::None;
};
