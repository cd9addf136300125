// Runs a fuzz target over saved inputs without libFuzzer: every file given, or every file
// of every folder given, once each. A target that fails aborts; an input that takes more
// CPU time than --cpu-seconds ends the run with its name. Memory bounds come from the
// sanitizer options the test sets (hard_rss_limit_mb, max_allocation_size_mb).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <csignal>
#include <sys/time.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

// A fixed buffer, so the signal handler can print the current input's name without allocating;
// snprintf cuts longer paths to 4095 characters.
char g_current[4096];

// Runs inside SIGPROF, so it uses only write and _exit, which are async-signal-safe; exit status 1
// marks the run as failed.
void onCpuLimit(int)
{
    const char head[] = "replay: CPU time limit exceeded by ";
    [[maybe_unused]] auto r = ::write(2, head, sizeof head - 1);
    r = ::write(2, g_current, std::strlen(g_current));
    r = ::write(2, "\n", 1);
    ::_exit(1);
}

// ITIMER_PROF counts the process's CPU time, not wall time, and fires once because it_interval
// stays zero. For example, 2.5 gives 2 s and 500000 µs, and 0 disarms the timer.
void armCpuLimit(double seconds)
{
    itimerval t{};
    t.it_value.tv_sec = time_t(seconds);
    t.it_value.tv_usec = suseconds_t((seconds - double(time_t(seconds))) * 1e6);
    ::setitimer(ITIMER_PROF, &t, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    double cpuSeconds = 0;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cpu-seconds") == 0 && i + 1 < argc) {
            cpuSeconds = std::atof(argv[++i]);
            continue;
        }
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            std::vector<std::filesystem::path> files;
            for (const auto &e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
            // directory_iterator gives no fixed order, so sorting keeps the replay order the same
            // from run to run.
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (std::filesystem::is_regular_file(p)) {
            inputs.push_back(p);
        } else {
            std::fprintf(stderr, "replay: no such input: %s\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s [--cpu-seconds N] FILE-OR-FOLDER...\n(no input found)\n", argv[0]);
        return 2;
    }
    // Declared weak, so it is null when the target does not define it, as the MIDI and trailer
    // targets do not.
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::signal(SIGPROF, onCpuLimit);

    for (const auto &path : inputs) {
        std::vector<char> bytes(std::filesystem::file_size(path));
        std::ifstream(path, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
        std::snprintf(g_current, sizeof g_current, "%s", path.c_str());
        // Printed and flushed before the target runs, so the input's name is on stdout even if the
        // target aborts.
        std::printf("replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        std::fflush(stdout);
        if (cpuSeconds > 0) armCpuLimit(cpuSeconds);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
        // Disarmed after each input, so time spent reading the next file is never charged to the
        // previous input.
        armCpuLimit(0);
    }
    std::printf("replay: %zu inputs passed\n", inputs.size());
    return 0;
}
