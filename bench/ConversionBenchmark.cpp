// The conversion in memory, without the file system: bytes of dump text per second; and the
// dump written of an image, bytes of image per second.

#include "bench/DumpText.h"
#include "bench/ImageBytes.h"
#include "conversion/DumpConverter.h"
#include "conversion/DumpWriter.h"
#include "platform/BufferedWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

// Hands out a text in memory as the system's read() would: copied into the caller's buffer.
class TextInput : public vorel::InputFile {
public:
    explicit TextInput(const std::string& text) : text_(text) {}
    std::size_t read(void* buffer, std::size_t size) override {
        const std::size_t count = std::min(size, text_.size() - pos_);
        std::memcpy(buffer, text_.data() + pos_, count);
        pos_ += count;
        return count;
    }
    void close() override {}
    const std::string& path() const override { return path_; }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
    std::string path_ = "memory";
};

class NullOutput : public vorel::OutputFile {
public:
    void write(const void*, std::size_t size) override { written += size; }
    void close() override {}
    const std::string& path() const override { return path_; }
    std::size_t written = 0;

private:
    std::string path_ = "null";
};

constexpr std::size_t kTextSize = std::size_t{32} << 20;

const std::string& dataText() {
    static const std::string text = [] {
        std::string t;
        vorel::bench::DumpText(vorel::bench::DumpText::LineEnds::CrLf).appendUntil(t, kTextSize);
        return t;
    }();
    return text;
}

const std::string& mixedText() {
    static const std::string text = [] {
        std::string t;
        vorel::bench::DumpText(vorel::bench::DumpText::LineEnds::Mixed, 50)
            .appendUntil(t, kTextSize);
        return t;
    }();
    return text;
}

const std::string& bareText() {
    static const std::string text = [] {
        std::string t;
        vorel::bench::DumpText(vorel::bench::DumpText::LineEnds::CrLf)
            .bare()
            .appendUntil(t, kTextSize);
        return t;
    }();
    return text;
}

const std::string& zeroBlockText() {
    static const std::string text = [] {
        std::string t;
        // As much image as the data text gives, about a quarter of its size.
        vorel::bench::DumpText::appendZeroBlocks(t, kTextSize / 4 / 256);
        return t;
    }();
    return text;
}

void convert(benchmark::State& state, const std::string& text, vorel::DecoderPath path) {
    std::size_t image = 0;
    for (auto _ : state) {
        TextInput input(text);
        NullOutput output;
        vorel::BufferedWriter writer(output);
        vorel::convertDump(input, writer, path);
        image = output.written;
        benchmark::DoNotOptimize(image);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["image"] =
        benchmark::Counter(static_cast<double>(state.iterations() * image),
                           benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
}

const std::string& image() {
    static const std::string bytes = [] {
        std::string b;
        // As much image as the data text gives.
        vorel::bench::appendImage(b, kTextSize / 4);
        return b;
    }();
    return bytes;
}

// Writing the dump of an image: bytes of image per second, and of dump text in "text".
void writeDump(benchmark::State& state, vorel::DecoderPath path) {
    std::size_t text = 0;
    for (auto _ : state) {
        TextInput input(image());
        NullOutput output;
        vorel::BufferedWriter writer(output);
        vorel::writeDump(input, writer, vorel::LineEnding::Lf, path);
        text = output.written;
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image().size()));
    state.counters["text"] =
        benchmark::Counter(static_cast<double>(state.iterations() * text),
                           benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
}

} // namespace

// Each kind of text with each decoder this processor runs (availableDecoderPaths):
// "dataLines/avx2", ...; and the dump of an image with each encoder: "writingDump/avx2", ...
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::pair<const char*, const std::string& (*)()> texts[] = {
        {"dataLines", dataText},
        {"bareLines", bareText},
        {"zeroBlockLines", zeroBlockText},
        {"mixedLineEnds", mixedText}};
    for (const auto& [name, text] : texts)
        for (vorel::DecoderPath path : vorel::availableDecoderPaths())
            benchmark::RegisterBenchmark(
                (std::string(name) + "/" + vorel::decoderPathName(path)).c_str(),
                [text = text, path](benchmark::State& state) { convert(state, text(), path); })
                ->Unit(benchmark::kMillisecond);
    for (vorel::DecoderPath path : vorel::availableDecoderPaths())
        benchmark::RegisterBenchmark(
            (std::string("writingDump/") + vorel::decoderPathName(path)).c_str(),
            [path](benchmark::State& state) { writeDump(state, path); })
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
