#pragma once
// The side tone through the sound server's own client (PulseAudio, or PipeWire's PulseAudio
// service). Through the server's client the smallest buffers cost a fraction of what the same
// buffers cost through ALSA's plug-in, and the stream can be corked while the key rests and
// uncorked within a few milliseconds, so an idle window wakes nothing.
#include <memory>

#include "audio/side_tone_stream.h"

namespace kelvo {

// The queue the server keeps of the side tone, and how much of it it asks for at a time: the key
// is heard about the queue plus a request after it moves (12 ms in all on PulseAudio here). Each
// request wakes a thread of ours and one of the server's; at 5 ms a key practice window costs
// about 1.5 % of a core while keying.
inline constexpr double SideToneQueueSeconds = 0.010;
inline constexpr double SideToneRequestSeconds = 0.005;
// How late a request may come before a key message waiting for it stretches the key's delay.
inline constexpr double SideToneRequestLatenessSeconds = 0.001;
// How long to wait for a server that does not answer.
inline constexpr double SoundServerTimeoutSeconds = 2;

// A started stream renders in the client library's own thread. Throws std::runtime_error with a
// readable text when no server answers or it refuses the stream.
std::unique_ptr<TSideToneDevice> OpenSoundServerSideTone(int sampleRate);

}  // namespace kelvo
