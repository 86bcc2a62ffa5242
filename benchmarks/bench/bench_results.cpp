/*
 * Derives throughput from the measured times and writes the results as a readable table, as CSV or
 * as JSON. The writers walk systems and then the peers within each, and take their rates from the
 * same two functions, so the forms agree. Failed peers stay in the output: the table prints the
 * reason in place of numbers, while CSV and JSON mark them not ok and give zero rates.
 */
#include "bench_results.h"

#include <cmath>

namespace {

const char* precisionName(const SystemResult& s) { return s.isDouble ? "double" : "single"; }

// Compares the text of the names and treats a failed peer as absent, so a caller never gets a
// result without a valid median. The pointer refers into s.
const PeerResult* find(const SystemResult& s, const char* library) {
    for (const PeerResult& p : s.peers)
        if (p.library == library && p.ok) return &p;
    return nullptr;
}

// Spekt's time over a peer's; "-" when either is missing.
void printRatio(FILE* out, const SystemResult& s, const char* library) {
    // Below 1 means Spekt is faster: 2 ms against 4 ms prints 0.50.
    const PeerResult* spekt = find(s, "Spekt");
    const PeerResult* other = find(s, library);
    if (spekt != nullptr && other != nullptr) fprintf(out, " %7.2f", spekt->medianPairMs / other->medianPairMs);
    else fprintf(out, " %7s", "-");
}

void printPeerLine(FILE* out, const SystemResult& s, const PeerResult& p) {
    if (!p.ok) {
        fprintf(out, "  %-6s failed: %s\n", p.library.c_str(), p.failure.c_str());
        return;
    }
    // The widths match the heading row in printTable; change both together.
    fprintf(out, "  %-6s %8.3f %9.3f %10.3f %8.2f %8.2f %9.2e\n", p.library.c_str(), p.createSeconds,
            p.firstPairMs, p.medianPairMs, gibPerSecond(s, p), gflopPerSecond(s, p), p.error);
}

// JSON strings here are device names and library names: escape what JSON needs.
void jsonString(FILE* out, const std::string& text) {
    fputc('"', out);
    for (char c : text) {
        if (c == '"' || c == '\\') fputc('\\', out), fputc(c, out);
        else if (static_cast<unsigned char>(c) < 0x20) fprintf(out, "\\u%04x", c);
        else fputc(c, out);
    }
    fputc('"', out);
}

// CSV fields: quoted, with inner quotes doubled.
std::string csvField(const std::string& text) {
    // For example, a"b becomes "a""b", and a comma inside the quotes does not split the field.
    std::string q = "\"";
    for (char c : text) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

}  // namespace

double gibPerSecond(const SystemResult& s, const PeerResult& p) {
    // A 256 MiB buffer moves 1 GiB per pair, so a median of 10 ms gives 100 GiB/s. The median must
    // not be zero, which is why callers test ok first.
    return 4.0 * static_cast<double>(s.bytes) / (p.medianPairMs * 1e-3) / (1024.0 * 1024.0 * 1024.0);
}

double gflopPerSecond(const SystemResult& s, const PeerResult& p) {
    double n = static_cast<double>(s.n);
    // With n = 1024 and batch = 1000 this is 2 * 1000 * 5 * 1024 * 10 = 102.4 million operations;
    // a 1 ms median then gives 102.4 GFLOP/s.
    double flops = 2.0 * static_cast<double>(s.batch) * 5.0 * n * std::log2(n);
    return flops / (p.medianPairMs * 1e-3) * 1e-9;
}

void printTable(FILE* out, const BenchInfo& info, const std::vector<SystemResult>& results) {
    // The run's settings are printed on every call, so a table holding a single system is complete
    // by itself.
    fprintf(out, "device: %s (%s, %s), %u compute units; FFTW %d threads, FFTW_MEASURE\n", info.device.c_str(),
            info.platform.c_str(), info.driver.c_str(), info.computeUnits, info.fftwThreads);
    fprintf(out, "buffer %.1f MiB in place; first pair, then the median of %d batches of %d pairs; "
            "POCL_KERNEL_CACHE=%s\n", static_cast<double>(info.bufferBytes) / 1048576.0, info.batches,
            info.pairsPerBatch, info.kernelCache.c_str());
    for (const SystemResult& s : results) {
        fprintf(out, "%s N = %llu, batch %llu   Spekt/clFFT", precisionName(s),
                static_cast<unsigned long long>(s.n), static_cast<unsigned long long>(s.batch));
        printRatio(out, s, "clFFT");
        fprintf(out, "   Spekt/FFTW");
        printRatio(out, s, "FFTW");
        fprintf(out, "\n  %-6s %8s %9s %10s %8s %8s %9s\n", "", "create s", "first ms", "median ms", "GiB/s",
                "GFLOP/s", "error");
        for (const PeerResult& p : s.peers) printPeerLine(out, s, p);
    }
}

void writeCsv(FILE* out, const BenchInfo& info, const std::vector<SystemResult>& results) {
    // The column names must keep the order of the arguments below. The failure text has no column
    // here.
    fprintf(out, "device,driver,precision,n,batch,buffer_bytes,library,ok,create_s,first_pair_ms,"
            "median_pair_ms,gib_per_s,gflop_per_s,error\n");
    for (const SystemResult& s : results)
        for (const PeerResult& p : s.peers)
            fprintf(out, "%s,%s,%s,%llu,%llu,%llu,%s,%d,%.6f,%.6f,%.6f,%.4f,%.4f,%.3e\n",
                    csvField(info.device).c_str(), csvField(info.driver).c_str(), precisionName(s),
                    static_cast<unsigned long long>(s.n), static_cast<unsigned long long>(s.batch),
                    static_cast<unsigned long long>(s.bytes), p.library.c_str(), p.ok ? 1 : 0, p.createSeconds,
                    p.firstPairMs, p.medianPairMs, p.ok ? gibPerSecond(s, p) : 0.0,
                    p.ok ? gflopPerSecond(s, p) : 0.0, p.error);
}

void writeJson(FILE* out, const BenchInfo& info, const std::vector<SystemResult>& results) {
    fprintf(out, "{\n  \"device\": ");
    jsonString(out, info.device);
    fprintf(out, ",\n  \"driver\": ");
    jsonString(out, info.driver);
    fprintf(out, ",\n  \"platform\": ");
    jsonString(out, info.platform);
    fprintf(out, ",\n  \"compute_units\": %u,\n  \"fftw_threads\": %d,\n  \"buffer_bytes\": %llu,\n"
            "  \"batches\": %d,\n  \"pairs_per_batch\": %d,\n  \"pocl_kernel_cache\": ", info.computeUnits,
            info.fftwThreads, static_cast<unsigned long long>(info.bufferBytes), info.batches, info.pairsPerBatch);
    jsonString(out, info.kernelCache);
    fprintf(out, ",\n  \"results\": [");
    // Written before each entry: a plain newline for the first and a comma with newline from then
    // on. This leaves no trailing comma, which JSON forbids, and gives an empty but valid array
    // when there are no results.
    const char* separator = "\n";
    for (const SystemResult& s : results)
        for (const PeerResult& p : s.peers) {
            fprintf(out, "%s    {\"precision\": \"%s\", \"n\": %llu, \"batch\": %llu, \"library\": ", separator,
                    precisionName(s), static_cast<unsigned long long>(s.n), static_cast<unsigned long long>(s.batch));
            jsonString(out, p.library);
            fprintf(out, ", \"ok\": %s, \"failure\": ", p.ok ? "true" : "false");
            jsonString(out, p.failure);
            // A peer that failed before its median was taken still has 0 there. Dividing by it
            // would print inf, which is not a JSON number, so its rates are written as 0.
            fprintf(out, ", \"create_s\": %.6f, \"first_pair_ms\": %.6f, \"median_pair_ms\": %.6f, "
                    "\"gib_per_s\": %.4f, \"gflop_per_s\": %.4f, \"error\": %.3e}",
                    p.createSeconds, p.firstPairMs, p.medianPairMs, p.ok ? gibPerSecond(s, p) : 0.0,
                    p.ok ? gflopPerSecond(s, p) : 0.0, p.error);
            separator = ",\n";
        }
    fprintf(out, "\n  ]\n}\n");
}
