/*
 * Runs the program through QProcess with no shell, standard input from the null device and
 * standard error forwarded, and returns its standard output only after a normal exit with code 0
 * within the bound.
 */
#include "BoundedRun.h"

#include <QProcess>

namespace kde {

std::optional<QByteArray> outputOfBoundedRun(const QString& program, const QStringList& arguments,
                                             std::chrono::milliseconds bound) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // Only standard output is captured, so a caller reading an image from it gets no messages
    // mixed in.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForFinished(static_cast<int>(bound.count()))) {
        // Also when it never started; killing it then does nothing. QProcess reaps it.
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

}  // namespace kde
