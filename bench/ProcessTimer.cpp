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
//
// A command that exits with another status than expected fails the benchmark (exit 1), so a
// figure never comes from a program that did something else.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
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

// Runs the command with its output streams on /dev/null; throws when it exits otherwise than
// expected.
Run run(const Command& command) {
    std::vector<char*> argv;
    for (const std::string& argument : command.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot run " + command.arguments[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
    const auto end = std::chrono::steady_clock::now();

    if (!WIFEXITED(status) || WEXITSTATUS(status) != command.expectedStatus) {
        std::string line;
        for (const std::string& argument : command.arguments) line += argument + " ";
        throw std::runtime_error("unexpected exit status " + std::to_string(status) + ": " + line);
    }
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

int batch(const char* listPath) {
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
    long microseconds = 0, faults = 0;
    for (const Command& command : commands) {
        const Run r = run(command);
        microseconds += r.microseconds;
        faults += r.minorFaults;
    }
    std::cout << microseconds << ' ' << faults << ' ' << commands.size() << '\n';
    return 0;
}

int usage() {
    std::cerr << "usage: process-timer alternate RUNS STATUS_A STATUS_B -- A... -- B...\n"
                 "       process-timer batch LIST\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 2 && args[0] == "batch") return batch(args[1].c_str());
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
