// Writes the rules of the system call filter that hold for every process as a C++ source, the
// program that the kernel runs and the architecture it is for, so that the programs carry the
// filter built and need not load libseccomp or build it themselves.
// Usage: export-system-call-filter OUTPUT.cpp
#include <cstdio>
#include <exception>
#include <fstream>
#include <vector>

#include "platform/sandbox/rules/SystemCallRules.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: export-system-call-filter OUTPUT.cpp\n");
        return 2;
    }
    try {
        const std::vector<sock_filter> program = platform::exportSystemCallFilter(std::nullopt);
        std::ofstream out(argv[1]);
        out << "// Made by export-system-call-filter from platform/sandbox/rules/.\n"
            << "#include \"platform/sandbox/FixedSystemCallFilter.h\"\n\n"
            << "namespace platform {\nnamespace {\n\n"
            << "const sock_filter program[] = {\n";
        for (const sock_filter& each : program) {
            out << "    {" << each.code << ", " << unsigned{each.jt} << ", " << unsigned{each.jf}
                << ", " << each.k << "u},\n";
        }
        out << "};\n\n}  // namespace\n\n"
            << "const FixedSystemCallFilter fixedSystemCallFilter{program, "
            << platform::filteredArchitecture() << "u};\n\n}  // namespace platform\n";
        out.close();
        if (!out) {
            std::fprintf(stderr, "export-system-call-filter: cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "export-system-call-filter: %s\n", error.what());
        return 1;
    }
    return 0;
}
