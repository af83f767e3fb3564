#include "keysmith/rsakey.h"

#include <benchmark/benchmark.h>

#include <openssl/decoder.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Keysmith::RsaKey;

namespace {

const char keysmithSign[] = "signWithSwap/md5/1024/keysmith";
const char rawSign[] = "signWithSwap/md5/1024/raw_evp";

// A request body of the size the REST client signs.
const QByteArray signedData(600, 'r');

const RsaKey &sharedKey()
{
    static const std::unique_ptr<RsaKey> key(RsaKey::generate(RsaKey::Bits1024));
    return *key;
}

// The same key as a bare OpenSSL handle, for the baseline.
EVP_PKEY *sharedRawKey()
{
    static EVP_PKEY *pkey = [] {
        const QByteArray pem = sharedKey().privateKeyData(RsaKey::Pem);
        const auto *bytes = reinterpret_cast<const unsigned char *>(pem.constData());
        size_t length = size_t(pem.size());
        EVP_PKEY *decoded = nullptr;
        OSSL_DECODER_CTX *decoder = OSSL_DECODER_CTX_new_for_pkey(
            &decoded, "PEM", nullptr, "RSA", EVP_PKEY_KEYPAIR, nullptr, nullptr);
        OSSL_DECODER_from_data(decoder, &bytes, &length);
        OSSL_DECODER_CTX_free(decoder);
        return decoded;
    }();
    return pkey;
}

// What signWithSwap does, written straight against OpenSSL.
std::vector<unsigned char> rawSignWithSwap(EVP_PKEY *pkey, const QByteArray &data)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    size_t length = 0;
    std::vector<unsigned char> signature;
    if (EVP_DigestSignInit(context, nullptr, EVP_md5(), nullptr, pkey) == 1
        && EVP_DigestSign(context, nullptr, &length, bytes, size_t(data.size())) == 1) {
        signature.resize(length);
        if (EVP_DigestSign(context, signature.data(), &length, bytes, size_t(data.size())) == 1)
            signature.resize(length);
        else
            signature.clear();
    }
    EVP_MD_CTX_free(context);
    std::reverse(signature.begin(), signature.end());
    return signature;
}

void keysmithSignWithSwap(benchmark::State &state)
{
    const RsaKey &key = sharedKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(key.signWithSwap(signedData, RsaKey::Md5));
    state.SetItemsProcessed(state.iterations());
}

void rawEvpSignWithSwap(benchmark::State &state)
{
    EVP_PKEY *pkey = sharedRawKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(rawSignWithSwap(pkey, signedData));
    state.SetItemsProcessed(state.iterations());
}

void keysmithVerify(benchmark::State &state)
{
    const RsaKey &key = sharedKey();
    const QByteArray signature = key.sign(signedData, RsaKey::Md5);
    for (auto _ : state)
        benchmark::DoNotOptimize(key.verify(signedData, signature, RsaKey::Md5));
    state.SetItemsProcessed(state.iterations());
}

void keysmithGenerate(benchmark::State &state)
{
    const auto size = RsaKey::Size(state.range(0));
    for (auto _ : state)
        std::unique_ptr<RsaKey>(RsaKey::generate(size));
    state.SetItemsProcessed(state.iterations());
}

// Prints the usual table and keeps each benchmark's CPU time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> times;
};

} // namespace

BENCHMARK(keysmithSignWithSwap)->Name(keysmithSign);
BENCHMARK(rawEvpSignWithSwap)->Name(rawSign);
BENCHMARK(keysmithVerify)->Name("verify/md5/1024/keysmith");
BENCHMARK(keysmithGenerate)
    ->Name("generate/keysmith")
    ->ArgName("size")
    ->Arg(RsaKey::Bits1024)
    ->Arg(RsaKey::Bits4096)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto keysmith = reporter.times.find(keysmithSign);
    const auto raw = reporter.times.find(rawSign);
    if (keysmith != reporter.times.end() && raw != reporter.times.end() && keysmith->second > 0)
        std::printf("signWithSwap throughput keysmith/raw_evp: %.3f (target >= 0.95)\n",
            raw->second / keysmith->second);
    return 0;
}
