#include "platform/sandbox/ProcessTargetedFilter.h"

#include <linux/seccomp.h>

#include <cerrno>
#include <cstddef>

#include "platform/sandbox/ProcessTargetedCalls.h"

namespace platform {
namespace {

constexpr std::uint32_t allowed = SECCOMP_RET_ALLOW;
constexpr std::uint32_t denied = SECCOMP_RET_ERRNO | EPERM;

// Where the 32-bit halves of argument `index` lie in seccomp_data.
std::uint32_t lowHalf(unsigned int index) {
    const std::size_t offset = offsetof(seccomp_data, args) + index * sizeof(std::uint64_t);
    const std::size_t within = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 0 : 4;
    return static_cast<std::uint32_t>(offset + within);
}

std::uint32_t highHalf(unsigned int index) { return lowHalf(index) ^ 4; }

sock_filter load(std::uint32_t offset) { return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset); }

sock_filter answer(std::uint32_t action) { return BPF_STMT(BPF_RET | BPF_K, action); }

// Where a test of a call's arguments goes on each outcome: to the next step, or to the call's
// answer, which follows its steps (allowed, then denied).
enum class Go { on, allow, deny };

struct Step {
    sock_filter instruction;
    Go ifTrue = Go::on;
    Go ifFalse = Go::on;
};

Step loadStep(std::uint32_t offset) { return {load(offset)}; }

Step equalStep(std::uint32_t value, Go ifTrue, Go ifFalse) {
    return {BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 0), ifTrue, ifFalse};
}

// The steps of one call, then its two answers, behind a test of the call's number that skips them
// all for any other call.
void appendCall(std::vector<sock_filter>& program, int call, const std::vector<Step>& steps) {
    const std::size_t allowAt = steps.size();
    const auto distance = [&](std::size_t from, Go go) {
        if (go == Go::on) return std::uint8_t{0};
        return static_cast<std::uint8_t>((go == Go::allow ? allowAt : allowAt + 1) - from - 1);
    };
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0,
                               static_cast<std::uint8_t>(steps.size() + 2)));
    for (std::size_t at = 0; at < steps.size(); ++at) {
        sock_filter instruction = steps[at].instruction;
        instruction.jt = distance(at, steps[at].ifTrue);
        instruction.jf = distance(at, steps[at].ifFalse);
        program.push_back(instruction);
    }
    program.push_back(answer(allowed));
    program.push_back(answer(denied));
}

}  // namespace

std::vector<sock_filter> processTargetedFilter(std::uint32_t architecture, pid_t self) {
    std::vector<sock_filter> program{
        load(offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, architecture, 1, 0),
        answer(allowed),
        load(offsetof(seccomp_data, nr)),
    };
    for (const ProcessTargetedCall& each : processTargetedCalls) {
        std::vector<Step> steps;
        // The whole 64-bit argument, as libseccomp compares it.
        if (each.kind) {
            const auto [argument, value] = *each.kind;
            steps.push_back(loadStep(highHalf(argument)));
            steps.push_back(equalStep(static_cast<std::uint32_t>(value >> 32), Go::on, Go::deny));
            steps.push_back(loadStep(lowHalf(argument)));
            steps.push_back(equalStep(static_cast<std::uint32_t>(value), Go::on, Go::deny));
        }
        steps.push_back(loadStep(highHalf(each.target)));
        steps.push_back(equalStep(0, Go::on, Go::deny));
        steps.push_back(loadStep(lowHalf(each.target)));
        steps.push_back(equalStep(0, Go::allow, Go::on));
        steps.push_back(equalStep(static_cast<std::uint32_t>(self), Go::allow, Go::deny));
        appendCall(program, each.call, steps);
    }
    program.push_back(answer(allowed));
    return program;
}

}  // namespace platform
