// process-timer: times whole processes without a shell in between, and counts what stays steady
// on a busy machine (minor page faults) besides the wall time.
//
//   process-timer alternate RUNS STATUS_A STATUS_B -- COMMAND_A... -- COMMAND_B...
//     runs A and B alternately RUNS times (after one warm-up run of each) and prints one line:
//     "A_MEDIAN_US B_MEDIAN_US A_MEDIAN_FAULTS B_MEDIAN_FAULTS A_PEAK_RSS_KIB A_CPU_US B_CPU_US",
//     the last two the median processor time (user and system), which waiting for a processor on
//     a loaded machine leaves out
//   process-timer batch LIST
//     runs the commands of LIST one after the other (one a line: the expected exit status, then
//     the arguments, separated by tabs) and prints "TOTAL_US TOTAL_FAULTS COMMANDS".
//   process-timer parallel N LIST
//     runs the commands of LIST with up to N at once, as a file manager's thumbnailing service
//     may, and prints "TOTAL_US PEAK_PSS_KIB PEAK_RSS_KIB COMMANDS": the most memory that the
//     commands and their children held at once, sampled from /proc every millisecond. PSS
//     shares each library's pages out among the processes mapping them, so it is what they cost
//     together; RSS counts shared pages once per process.
//
// A command that exits with another status than expected fails the benchmark (exit 1), so a
// figure never comes from a program that did something else.
#include <dirent.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Command {
    int expectedStatus = 0;
    std::vector<std::string> arguments;
};

struct Run {
    long microseconds = 0;
    long minorFaults = 0;
    long peakRssKib = 0;
    long cpuMicroseconds = 0;
};

long microseconds(const timeval& time) { return time.tv_sec * 1'000'000L + time.tv_usec; }

// Starts the command with its output streams on /dev/null.
pid_t spawn(const Command& command) {
    std::vector<char*> argv;
    for (const std::string& argument : command.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot run " + command.arguments[0]);
    return pid;
}

void checkStatus(const Command& command, int status) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != command.expectedStatus) {
        std::string line;
        for (const std::string& argument : command.arguments) line += argument + " ";
        throw std::runtime_error("unexpected exit status " + std::to_string(status) + ": " + line);
    }
}

// Runs the command with its output streams on /dev/null; throws when it exits otherwise than
// expected.
Run run(const Command& command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawn(command);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
    const auto end = std::chrono::steady_clock::now();
    checkStatus(command, status);
    return {static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(end - start).count()),
            usage.ru_minflt, usage.ru_maxrss,
            microseconds(usage.ru_utime) + microseconds(usage.ru_stime)};
}

long median(std::vector<long> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int alternate(int runs, Command a, Command b) {
    run(a);  // warm the page cache for both
    run(b);
    std::vector<long> timesA, timesB, faultsA, faultsB, cpuA, cpuB;
    long peakRss = 0;
    for (int i = 0; i < runs; ++i) {
        const Run ra = run(a);
        const Run rb = run(b);
        timesA.push_back(ra.microseconds);
        timesB.push_back(rb.microseconds);
        faultsA.push_back(ra.minorFaults);
        faultsB.push_back(rb.minorFaults);
        cpuA.push_back(ra.cpuMicroseconds);
        cpuB.push_back(rb.cpuMicroseconds);
        peakRss = std::max(peakRss, ra.peakRssKib);
    }
    std::cout << median(timesA) << ' ' << median(timesB) << ' ' << median(faultsA) << ' '
              << median(faultsB) << ' ' << peakRss << ' ' << median(cpuA) << ' ' << median(cpuB)
              << '\n';
    return 0;
}

std::vector<Command> readList(const char* listPath) {
    std::ifstream list(listPath);
    if (!list) throw std::runtime_error(std::string("cannot read ") + listPath);
    std::vector<Command> commands;
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        Command command;
        std::string field;
        std::getline(fields, field, '\t');
        command.expectedStatus = std::stoi(field);
        while (std::getline(fields, field, '\t')) command.arguments.push_back(field);
        commands.push_back(std::move(command));
    }
    return commands;
}

int batch(const char* listPath) {
    const std::vector<Command> commands = readList(listPath);
    long microseconds = 0, faults = 0;
    for (const Command& command : commands) {
        const Run r = run(command);
        microseconds += r.microseconds;
        faults += r.minorFaults;
    }
    std::cout << microseconds << ' ' << faults << ' ' << commands.size() << '\n';
    return 0;
}

// The kibibytes of a "Name: N kB" line of a /proc file; 0 when the process is gone.
long procKib(const std::string& path, const std::string& name) {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (line.compare(0, name.size(), name) == 0) return std::stol(line.substr(name.size()));
    }
    return 0;
}

struct Memory {
    long pssKib = 0;
    long rssKib = 0;
};

// What the descendants of `root` hold now.
Memory descendantsMemory(pid_t root) {
    std::map<pid_t, pid_t> parents;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) throw std::runtime_error("cannot list /proc");
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The command name may hold spaces and parentheses: the fields follow the last ')'.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        char state = 0;
        pid_t parent = 0;
        fields >> state >> parent;
        parents[pid] = parent;
    }
    closedir(proc);
    Memory memory;
    for (const auto& [pid, parent] : parents) {
        pid_t ancestor = parent;
        while (ancestor > 1 && ancestor != root) {
            const auto found = parents.find(ancestor);
            ancestor = found == parents.end() ? 0 : found->second;
        }
        if (ancestor != root) continue;
        const std::string base = "/proc/" + std::to_string(pid);
        memory.pssKib += procKib(base + "/smaps_rollup", "Pss:");
        memory.rssKib += procKib(base + "/status", "VmRSS:");
    }
    return memory;
}

int parallel(int width, const char* listPath) {
    const std::vector<Command> commands = readList(listPath);
    std::atomic<bool> done = false;
    Memory peak;
    std::thread sampler([&] {
        while (!done) {
            const Memory now = descendantsMemory(getpid());
            peak.pssKib = std::max(peak.pssKib, now.pssKib);
            peak.rssKib = std::max(peak.rssKib, now.rssKib);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    std::map<pid_t, const Command*> running;
    std::size_t next = 0;
    try {
        while (next < commands.size() || !running.empty()) {
            while (next < commands.size() && running.size() < static_cast<std::size_t>(width)) {
                running[spawn(commands[next])] = &commands[next];
                ++next;
            }
            int status = 0;
            const pid_t pid = waitpid(-1, &status, 0);
            if (pid < 0) throw std::runtime_error("waitpid failed");
            checkStatus(*running.at(pid), status);
            running.erase(pid);
        }
    } catch (...) {
        done = true;
        sampler.join();
        throw;
    }
    const auto end = std::chrono::steady_clock::now();
    done = true;
    sampler.join();
    std::cout << std::chrono::duration_cast<std::chrono::microseconds>(end - start).count() << ' '
              << peak.pssKib << ' ' << peak.rssKib << ' ' << commands.size() << '\n';
    return 0;
}

int usage() {
    std::cerr << "usage: process-timer alternate RUNS STATUS_A STATUS_B -- A... -- B...\n"
                 "       process-timer batch LIST\n"
                 "       process-timer parallel N LIST\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 2 && args[0] == "batch") return batch(args[1].c_str());
        if (args.size() == 3 && args[0] == "parallel")
            return parallel(std::stoi(args[1]), args[2].c_str());
        if (args.size() < 8 || args[0] != "alternate" || args[4] != "--") return usage();
        const auto separator = std::find(args.begin() + 5, args.end(), "--");
        if (separator == args.end() || separator == args.begin() + 5 || separator + 1 == args.end())
            return usage();
        Command a{std::stoi(args[2]), {args.begin() + 5, separator}};
        Command b{std::stoi(args[3]), {separator + 1, args.end()}};
        return alternate(std::stoi(args[1]), std::move(a), std::move(b));
    } catch (const std::exception& error) {
        std::cerr << "process-timer: " << error.what() << '\n';
        return 1;
    }
}
