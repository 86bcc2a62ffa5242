// spekt_bench on one tiny size in both precisions: its CSV and JSON files parse, every library
// it found ran, and every error against FFTW is under the shared bound. Timings are not checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/error_bound.h"
#include "common/scratch_directory.h"
#include "json_reader.h"

namespace {

// Passed to the program as -n, then used again as the expected n of each result and as the length
// in the error bound, so the three cannot drift apart.
constexpr uint64_t kLength = 16;

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One CSV line into fields; quoted fields may hold commas and doubled quotes.
std::vector<std::string> csvFields(const std::string& line) {
    // Starting with one empty field keeps back() valid from the first character on. An empty line
    // therefore gives one empty field, and a trailing comma gives an empty last field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        char c = line[i];
        // The doubled quote has to be tested before the single one, which would otherwise toggle
        // the state twice and lose the character. Inside quotes, "" adds one quote and i++ steps
        // over its partner; outside quotes, a quote only opens a field.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', i++;
        else if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

// Any text other than "double" gets the single precision bound.
double boundFor(const std::string& precision) {
    return transformErrorBound(precision == "double" ? StoredPrecision::Double : StoredPrecision::Single, kLength);
}

// googletest builds a new fixture for each test, so the benchmark runs once per test and neither
// test depends on files left by the other.
class BenchProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.ready());
        // The output names are relative, so slurp finds them only while the test and the program
        // share a working directory. Both output streams go to bench.txt, which is shown if the
        // run fails.
        std::string command = std::string("'") + SPEKT_BENCH_BINARY + "' -n " + std::to_string(kLength) +
                              " -mib 0.0625 -precision single,double -batches 1 -pairs 1 -plan-seconds 1"
                              " -csv bench.csv -json bench.json > bench.txt 2>&1";
        ASSERT_EQ(system(command.c_str()), 0) << slurp("bench.txt");
    }
    ScratchDirectory scratch_;
};

TEST_F(BenchProgram, CsvParsesWithEveryErrorUnderTheBound) {
    std::istringstream csv(slurp("bench.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(csv, line));
    std::vector<std::string> header = csvFields(line);
    std::vector<std::string> expected = {"device", "driver", "precision", "n", "batch", "buffer_bytes",
                                         "library", "ok", "create_s", "first_pair_ms", "median_pair_ms",
                                         "gib_per_s", "gflop_per_s", "error"};
    ASSERT_EQ(header, expected);
    int spektRows = 0, fftwRows = 0;
    while (std::getline(csv, line)) {
        std::vector<std::string> f = csvFields(line);
        // Fatal, because the checks below index up to f[13], the last of the 14 columns.
        ASSERT_EQ(f.size(), header.size()) << line;
        EXPECT_EQ(std::stoull(f[3]), kLength);
        EXPECT_EQ(f[7], "1") << line;
        EXPECT_LE(std::stod(f[13]), boundFor(f[2])) << line;
        // Each comparison adds 0 or 1. With one length and one batch, a library has one row per
        // precision, hence the two expected below.
        spektRows += f[6] == "Spekt";
        fftwRows += f[6] == "FFTW";
    }
    EXPECT_EQ(spektRows, 2);
    EXPECT_EQ(fftwRows, 2);
}

TEST_F(BenchProgram, JsonParsesWithEveryErrorUnderTheBound) {
    JsonValue root;
    ASSERT_TRUE(parseJson(slurp("bench.json"), &root));
    ASSERT_NE(root.field("device"), nullptr);
    EXPECT_FALSE(root.field("device")->text.empty());
    ASSERT_NE(root.field("driver"), nullptr);
    const JsonValue* results = root.field("results");
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->kind, JsonValue::Kind::Array);
    ASSERT_GE(results->items.size(), 4u);  // Spekt and FFTW, single and double
    for (const JsonValue& r : results->items) {
        const JsonValue* ok = r.field("ok");
        const JsonValue* error = r.field("error");
        const JsonValue* precision = r.field("precision");
        // Fatal, since the pointers are dereferenced right after and a missing field gives a null
        // one.
        ASSERT_TRUE(ok != nullptr && error != nullptr && precision != nullptr);
        EXPECT_TRUE(ok->boolean) << r.field("library")->text;
        EXPECT_LE(error->number, boundFor(precision->text)) << r.field("library")->text;
        EXPECT_EQ(r.field("n")->number, static_cast<double>(kLength));
    }
}

}  // namespace
