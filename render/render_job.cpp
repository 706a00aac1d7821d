#include "render/render_job.h"

#include "render/chapters.h"
#include "render/interrupt_watch.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kelvo {

std::string SettingsComment(const RenderSettings& s, const BandConditions& c) {
    std::string text = "Morse at " + std::to_string(s.CodeSpeed) + " wpm";
    if (s.CharSpeed > s.CodeSpeed) text += ", characters at " + std::to_string(s.CharSpeed) + " wpm";
    text += ", " + std::to_string(s.ToneFreq) + " Hz tone, " + Shortest(s.RiseMs) + " ms rise";
    if (!c.Any()) return text;
    text += "; band conditions:";
    if (c.SnrDb) text += " SNR " + Shortest(*c.SnrDb) + " dB in " + std::to_string(c.BandwidthHz) + " Hz,";
    if (c.Qsb != Fading::Off) text += " " + std::string(NameOf(c.Qsb)) + " fading,";
    if (c.Qrn != Static::Off) text += " " + std::string(NameOf(c.Qrn)) + " static,";
    if (c.Qrm > 0) text += " " + std::to_string(c.Qrm) + " other station" + (c.Qrm > 1 ? "s," : ",");
    if (c.ChangesTiming()) text += " " + std::string(NameOf(c.Keying)) + " fist, " + Shortest(c.JitterPercent) + " % jitter,";
    return text + " seed " + std::to_string(c.Seed);
}

std::vector<RenderJob> PlanJobs(const RenderOptions& options, std::u32string_view text) {
    const auto job = [&](std::u32string chapterText, int step) {
        RenderJob j;
        j.Text = std::move(chapterText);
        j.Settings = options.Settings;
        j.Settings.CodeSpeed = std::min(MaxSpeed, j.Settings.CodeSpeed + step);
        j.Settings.CharSpeed = std::min(MaxSpeed, j.Settings.CharSpeed + step);
        j.Conditions = options.Conditions;
        j.Encoder.Format = options.Format;
        j.Encoder.Quality = options.Quality;
        j.Encoder.Tags.Title = options.Title;
        j.Encoder.Tags.Artist = options.Artist;
        return j;
    };
    const auto comment = [&](RenderJob& j) {
        j.Encoder.Tags.Comment = options.Comment.empty() ? SettingsComment(j.Settings, j.Conditions) : options.Comment;
    };
    if (options.ChapterMarker.empty()) {
        RenderJob j = job(std::u32string(text), 0);
        comment(j);
        j.Output = options.Output;
        return {std::move(j)};
    }
    const std::u32string marker = KeyedText(options.ChapterMarker);
    std::vector<std::u32string> chapters = SplitChapters(text, marker);
    std::vector<RenderJob> jobs;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        RenderJob j = job(std::move(chapters[i]), static_cast<int>(i) * options.SpeedStep);
        // Each chapter its own band: the seed counts on, round past 32 bits.
        j.Conditions.Seed = static_cast<std::uint32_t>(options.Conditions.Seed + i);
        comment(j);
        j.Output = ChapterFileName(options.Output, number);
        const std::string chapter = "Chapter " + std::to_string(number);
        j.Encoder.Tags.Album = options.Title;
        j.Encoder.Tags.Title = options.Title.empty() ? chapter : options.Title + " - " + chapter;
        j.Encoder.Tags.TrackNumber = std::to_string(number);
        jobs.push_back(std::move(j));
    }
    return jobs;
}

void RunJobs(const std::vector<RenderJob>& jobs, unsigned threads,
             const std::function<void(const RenderProgress&)>& report, std::chrono::milliseconds interval) {
    const std::size_t count = jobs.size();
    std::atomic<bool> cancel{false};
    // An interruption stops the work as an error would; every file not yet committed is removed
    // before the program ends with the signal. Every thread below holds the signals back.
    InterruptWatch interrupt([&cancel] { cancel = true; });
    // A file that cannot be created is reported before any sound is made, in chapter order; yet
    // no file is opened before its chapter's turn, so a book of any length keeps no more files
    // open than there are threads.
    std::vector<std::string> names;
    for (const RenderJob& j : jobs) names.push_back(j.Output);
    CheckOutputsCanBeCreated(names);
    std::int64_t totalSamples = 0;
    double soundSeconds = 0;
    for (const RenderJob& j : jobs) {
        const std::int64_t samples = TextRenderer(j.Settings, j.Conditions).SampleCount(j.Text);
        totalSamples += samples;
        soundSeconds += static_cast<double>(samples) / j.Settings.SampRate;
    }
    // Each written chapter waits here, closed, for the commit of all of them.
    std::vector<std::unique_ptr<SoundOutput>> outputs(count);

    std::vector<std::exception_ptr> errors(count);
    std::vector<char> finished(count, 0);
    std::atomic<std::size_t> next{0};
    std::atomic<std::int64_t> samplesDone{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t stopped = 0;
    const unsigned workers = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, count));
    // Read under `mutex` once the workers run. Both counts only grow, so the reports never go back.
    const auto progress = [&] {
        RenderProgress p;
        p.Chapters = static_cast<int>(count);
        p.ChaptersDone = static_cast<int>(std::count(finished.begin(), finished.end(), 1));
        p.Share = totalSamples > 0 ? static_cast<double>(samplesDone.load()) / static_cast<double>(totalSamples) : 1;
        p.SoundSeconds = soundSeconds;
        return p;
    };
    // The first report comes before any work, so it always reads "nothing done yet", however
    // quickly the workers get going.
    if (report) report(progress());
    {
        std::vector<std::jthread> pool;  // joined on leaving this block, by return or by throw
        for (unsigned w = 0; w < workers; ++w)
            pool.emplace_back([&] {
                for (std::size_t i; (i = next.fetch_add(1)) < count;) {
                    try {
                        if (cancel) throw ECancelled();
                        auto out = std::make_unique<SoundOutput>(jobs[i].Output);
                        WriteSound(TextRenderer(jobs[i].Settings, jobs[i].Conditions), jobs[i].Text, *out, jobs[i].Encoder, &samplesDone,
                                   &cancel);
                        out->Finish();
                        outputs[i] = std::move(out);
                    } catch (...) {
                        errors[i] = std::current_exception();
                        cancel = true;
                    }
                    const std::lock_guard lock(mutex);
                    finished[i] = 1;
                }
                const std::lock_guard lock(mutex);
                ++stopped;
                changed.notify_all();
            });
        std::unique_lock lock(mutex);
        while (!changed.wait_for(lock, interval, [&] { return stopped == workers; })) {
            if (!report) continue;
            const RenderProgress p = progress();
            lock.unlock();
            report(p);
            lock.lock();
        }
    }
    if (const int signal = interrupt.Stop()) {
        outputs.clear();
        InterruptWatch::EndWith(signal);
    }
    // The first real error by chapter order; a cancelled chapter only stopped because of it.
    for (const std::exception_ptr& e : errors) {
        if (!e) continue;
        try {
            std::rethrow_exception(e);
        } catch (const ECancelled&) {
            continue;
        }
    }
    // Signals stay held back until every chapter is committed: all of them, or none.
    for (auto& out : outputs) out->Commit();
}

}  // namespace kelvo
