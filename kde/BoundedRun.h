// Runs a program without a shell and hands back what it wrote to standard output.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace kde {

// The program's standard output, when it exits with status 0 within `bound`; nothing when it
// cannot start, fails, or runs longer (it is then killed). Its standard error goes to ours.
std::optional<QByteArray> outputOfBoundedRun(const QString& program, const QStringList& arguments,
                                             std::chrono::milliseconds bound);

}  // namespace kde
