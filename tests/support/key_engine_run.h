#pragma once
// Drives the key engine as the side tone's audio callback does, from a list of contacts each at
// its own sample, for tests that look at the sound and the key's edges it makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "keyer/key_engine.h"
#include "keyer/paddle_keyer.h"
#include "keyer/side_tone.h"

namespace kelvo::test {

struct KeyContact {
    std::int64_t At = 0;  // sample
    TPaddle Paddle = TPaddle::Dit;
    bool Closed = false;
};

struct Keying {
    TKeyMode Mode = TKeyMode::StraightKey;
    double Wpm = 20;
    std::vector<KeyContact> Contacts;  // in time order
    std::int64_t Length = 0;           // samples to render
};

struct KeyedSound {
    std::vector<std::int16_t> Samples;
    std::vector<TKeyEdge> Edges;
};

// Renders in buffers of 256 frames with no added latency; each contact's time maps onto exactly
// its own sample. Contacts are posted one buffer at a time, as the window does, so the queue
// never fills.
inline KeyedSound RunKeyEngine(const Keying& keying, const TSideTone& tone, int rate) {
    constexpr int BufferFrames = 256;
    constexpr std::int64_t NsPerSecond = 1'000'000'000;
    TKeyEngine engine(rate, keying.Mode, keying.Wpm, tone, 0);
    KeyedSound out;
    out.Samples.reserve(static_cast<std::size_t>(keying.Length + BufferFrames));
    std::vector<std::int16_t> buffer(BufferFrames);
    std::size_t next = 0;
    for (std::int64_t first = 0; first < keying.Length; first += BufferFrames) {
        for (; next < keying.Contacts.size() && keying.Contacts[next].At < first + BufferFrames; ++next) {
            const KeyContact& c = keying.Contacts[next];
            TKeyMessage m;
            m.What = TKeyMessage::Kind::Contact;
            m.Paddle = c.Paddle;
            m.Closed = c.Closed;
            m.TimeNs = (c.At * NsPerSecond + rate - 1) / rate;  // rounded up: never a sample early
            if (!engine.Post(m)) ADD_FAILURE() << "queue full at sample " << c.At;
        }
        engine.Render(buffer.data(), BufferFrames, 1, first * NsPerSecond / rate);
        out.Samples.insert(out.Samples.end(), buffer.begin(), buffer.end());
        TKeyEdge e{};
        while (engine.PopEdge(e)) out.Edges.push_back(e);
    }
    out.Samples.resize(static_cast<std::size_t>(keying.Length));
    return out;
}

}  // namespace kelvo::test
