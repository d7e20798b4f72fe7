// bench_process - what a benchmark reads about a process from /proc.
#pragma once

#include <QString>

namespace bench_process {

/// Seconds of CPU (user and system) the process has used; pid may be "self". 0 when unknown.
double cpu_seconds(const QString &pid);
/// The process's resident memory in MB (VmRSS); pid may be "self". 0 when unknown.
double rss_mb(const QString &pid);

} // namespace bench_process
