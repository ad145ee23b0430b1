/*
 * Interprets classic BPF programs over one seccomp_data record, one instruction at a time.
 * runFilter keeps the accumulator, the index register and zeroed scratch memory for a single run.
 * It hands loads to word, ALU steps to arithmetic and conditional jumps to condition, and stops at
 * the first return instruction. runFilters runs every program on the same call and keeps the
 * answer that strictness ranks lowest. Any opcode outside the handled set throws
 * std::invalid_argument rather than being guessed at.
 */
#include "support/SystemCallFilterRun.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace testing_support {
namespace {

// Accepts only 4-byte-aligned words that lie wholly inside seccomp_data and copies them in host
// byte order; with its 64 bytes, offset 60 is the last word accepted and 64 throws.
std::uint32_t word(const seccomp_data& call, std::uint32_t offset) {
    if (offset % 4 != 0 || offset + 4 > sizeof call) {
        throw std::invalid_argument("load outside seccomp_data");
    }
    std::uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&call) + offset, sizeof value);
    return value;
}

// Works in unsigned 32 bits, so add, subtract and multiply wrap around. Shifts by 32 or more give
// 0 instead of an undefined C++ shift, and BPF_NEG ignores the operand.
std::uint32_t arithmetic(std::uint16_t operation, std::uint32_t a, std::uint32_t operand) {
    switch (operation) {
        case BPF_ADD:
            return a + operand;
        case BPF_SUB:
            return a - operand;
        case BPF_MUL:
            return a * operand;
        case BPF_DIV:
            if (operand == 0) throw std::invalid_argument("division by zero");
            return a / operand;
        case BPF_AND:
            return a & operand;
        case BPF_OR:
            return a | operand;
        case BPF_XOR:
            return a ^ operand;
        case BPF_LSH:
            return operand < 32 ? a << operand : 0;
        case BPF_RSH:
            return operand < 32 ? a >> operand : 0;
        case BPF_NEG:
            return -a;
        default:
            throw std::invalid_argument("unknown arithmetic");
    }
}

bool condition(std::uint16_t operation, std::uint32_t a, std::uint32_t operand) {
    switch (operation) {
        case BPF_JEQ:
            return a == operand;
        case BPF_JGT:
            return a > operand;
        case BPF_JGE:
            return a >= operand;
        case BPF_JSET:
            return (a & operand) != 0;
        default:
            throw std::invalid_argument("unknown jump");
    }
}

// ACTION_ONLY of the kernel: the lower the stricter, the kill actions' high bit below all.
std::int32_t strictness(std::uint32_t answer) {
    // The mask drops the data bits, so two SECCOMP_RET_ERRNO answers with different errno values
    // rank as equally strict.
    return static_cast<std::int32_t>(answer & SECCOMP_RET_ACTION_FULL);
}

}  // namespace

std::uint32_t runFilter(std::span<const sock_filter> program, const seccomp_data& call) {
    std::uint32_t a = 0;
    std::uint32_t x = 0;
    // Scratch memory starts at zero on every run, and slot throws on any index of BPF_MEMWORDS or
    // more instead of reaching past the array.
    std::array<std::uint32_t, BPF_MEMWORDS> memory{};
    const auto slot = [&](std::uint32_t k) -> std::uint32_t& {
        if (k >= memory.size()) throw std::invalid_argument("scratch slot out of bounds");
        return memory[k];
    };
    std::size_t at = 0;
    while (at < program.size()) {
        const sock_filter& each = program[at++];
        // Picked before the class is looked at; only ALU and conditional jump instructions use it.
        const std::uint32_t operand = BPF_SRC(each.code) == BPF_X ? x : each.k;
        switch (BPF_CLASS(each.code)) {
            case BPF_LD:
            case BPF_LDX: {
                std::uint32_t value = 0;
                if (BPF_MODE(each.code) == BPF_ABS && BPF_SIZE(each.code) == BPF_W) {
                    value = word(call, each.k);
                } else if (BPF_MODE(each.code) == BPF_IMM) {
                    value = each.k;
                } else if (BPF_MODE(each.code) == BPF_MEM) {
                    value = slot(each.k);
                } else {
                    throw std::invalid_argument("unknown load");
                }
                (BPF_CLASS(each.code) == BPF_LD ? a : x) = value;
                break;
            }
            case BPF_ST:
                slot(each.k) = a;
                break;
            case BPF_STX:
                slot(each.k) = x;
                break;
            case BPF_ALU:
                a = arithmetic(BPF_OP(each.code), a, operand);
                break;
            case BPF_JMP:
                if (BPF_OP(each.code) == BPF_JA) {
                    // Offsets count from the instruction after the jump, because at has already
                    // moved on: a jump at index 5 with jt 2 goes on at 8. A jump past the end
                    // leaves the loop and throws below.
                    at += each.k;
                } else {
                    at += condition(BPF_OP(each.code), a, operand) ? each.jt : each.jf;
                }
                break;
            case BPF_RET:
                return BPF_RVAL(each.code) == BPF_A ? a : each.k;
            case BPF_MISC:
                // Any other miscellaneous opcode is taken as copying X into A.
                if (BPF_MISCOP(each.code) == BPF_TAX) {
                    x = a;
                } else {
                    a = x;
                }
                break;
            default:
                throw std::invalid_argument("unknown instruction");
        }
    }
    throw std::invalid_argument("the program runs past its end");
}

std::uint32_t runFilters(std::span<const std::span<const sock_filter>> programs,
                         const seccomp_data& call) {
    // The kernel runs the newest filter first and takes an earlier one's answer only when stricter.
    std::uint32_t answer = SECCOMP_RET_ALLOW;
    // Runs the newest program first and replaces the answer only on a strict less-than, so among
    // equally strict answers the newest stays. With no programs the result is SECCOMP_RET_ALLOW.
    for (auto program = programs.rbegin(); program != programs.rend(); ++program) {
        const std::uint32_t each = runFilter(*program, call);
        if (strictness(each) < strictness(answer)) answer = each;
    }
    return answer;
}

}  // namespace testing_support
