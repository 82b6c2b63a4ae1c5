// A netplay battle over loopback with two battle engines: this program plays
// the listening end (side 0) and starts itself again as the connecting end
// (side 1). Both fly their ships with the computer pilot, unpaced, so a
// frame runs as soon as the lockstep allows. Measured at input delays 0 and
// 2, from whole battles of one ship against one, with the battle run by the
// input loop as in the game ("loop": each pass and each unpaced frame yields
// for a millisecond, as the platform's yield does) and with the frames
// driven back to back ("frames": the lockstep's own limit):
// - frames per second of the listening end (first frame to last);
// - input latency, from the moment a side's input of frame n went out:
//   "arrive": until the other machine has handled its packet (put it into
//   the input buffer);
//   "use": until the other machine's frame that takes it (frame n + delay)
//   runs.
// Both processes read the same monotonic clock.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "../tests/fakes/net_test_support.h"
#include "../tests/game/fleetbattle/netplay/lockstep_end.h"

namespace {

char* g_self = nullptr;

struct Latencies {
    std::vector<double> arrive, use;  // microseconds
};

// From `from` (the sender) to `to` (the receiver).
void AddLatencies(const lockstep::EndResult& from, const lockstep::EndResult& to, uint32_t delay, Latencies* out)
{
    for (size_t n = 0; n < from.sentNs.size(); ++n) {
        if (n < to.arrivedNs.size())
            out->arrive.push_back(double(to.arrivedNs[n] - from.sentNs[n]) / 1000.0);
        if (n + delay < to.appliedNs.size())
            out->use.push_back(double(to.appliedNs[n + delay] - from.sentNs[n]) / 1000.0);
    }
}

double Mean(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? 0 : s / double(v.size());
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void BM_NetplayBattle(benchmark::State& state)
{
    if (!lockstep::OpenContent()) {
        state.SkipWithError("no default content");
        return;
    }
    const uint32_t delay = uint32_t(state.range(0));
    const bool framesOnly = state.range(1) != 0;
    uint32_t seed = 11;
    int64_t frames = 0;
    double seconds = 0;
    Latencies lat;
    for (auto _ : state) {
        lockstep::Match match;
        match.delay = delay;
        match.framesOnly = framesOnly;
        match.seed = seed++;
        match.fleets[0] = {SPECIES_TESSARINE};
        match.fleets[1] = {SPECIES_QUENDEL};
        const std::string port = nettest::FreeLoopbackPort();
        lockstep::PeerProcess other;
        bool started = false;
        const lockstep::EndResult host =
            lockstep::PlayEnd(true, port, match, [&] { started = other.start({g_self}, port, match); });
        lockstep::EndResult guest;
        const bool reported = started && other.result(&guest, 60000);
        lockstep::CloseEnd();
        other.finish(10000);
        if (!reported || !host.error.empty() || !guest.error.empty() || host.resets || guest.resets ||
            host.sentNs.size() < 2) {
            state.SkipWithError("the netplay battle did not run to its end");
            return;
        }
        const double t = double(host.sentNs.back() - host.sentNs.front()) / 1e9;
        state.SetIterationTime(t);
        seconds += t;
        frames += int64_t(host.sentNs.size() - 1);
        AddLatencies(host, guest, delay, &lat);
        AddLatencies(guest, host, delay, &lat);
    }
    state.counters["frames"] = double(frames);
    state.counters["frames_per_second"] = seconds > 0 ? double(frames) / seconds : 0;
    state.counters["arrive_us_mean"] = Mean(lat.arrive);
    state.counters["arrive_us_p99"] = Percentile(lat.arrive, 0.99);
    state.counters["use_us_mean"] = Mean(lat.use);
    state.counters["use_us_p50"] = Percentile(lat.use, 0.5);
    state.counters["use_us_p99"] = Percentile(lat.use, 0.99);
}
BENCHMARK(BM_NetplayBattle)
    ->ArgNames({"delay", "frames_only"})
    ->ArgsProduct({{0, 2}, {0, 1}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (lockstep::IsPeerProcess())
        lockstep::RunPeerProcess();
    g_self = argv[0];
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
