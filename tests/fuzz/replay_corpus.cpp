// Runs every input of the committed corpus once through the fuzz target and its checks,
// without the fuzzer, so that the host tests replay it on every run. A violation aborts,
// after the name of the input that caused it. The corpus must be exactly what make_seeds
// writes today, each seed must still reach what it is made to reach and lead detection the
// way it is made to (seeds.h), and each known name of the format must be used by a seed:
// inputs that no longer decode as they were meant to would otherwise pass while checking
// little.
// Usage: velkari_corpus_replay <directory>
#include "scenario.h"
#include "seeds.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    std::map<std::string, std::string> committed;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        committed[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(file),
                                                           std::istreambuf_iterator<char>());
    }
    // An empty or missing corpus would pass without checking anything.
    if (error || committed.empty()) {
        std::fprintf(stderr, "no inputs in %s\n", argv[1]);
        return 1;
    }

    int stale = 0;
    std::vector<seeds::Seed> seeds = seeds::Make();
    std::map<std::string, const seeds::Seed*> made;
    for (const seeds::Seed& seed : seeds) {
        made[seed.name] = &seed;
        auto file = committed.find(seed.name);
        if (file == committed.end() || file->second != seed.bytes) {
            std::fprintf(stderr, "%s: %s\n", seed.name.c_str(),
                         file == committed.end() ? "not committed" : "differs from make_seeds'");
            stale++;
        }
    }
    for (const auto& file : committed)
        if (made.count(file.first) == 0) {
            std::fprintf(stderr, "%s: not a seed of make_seeds\n", file.first.c_str());
            stale++;
        }
    if (stale != 0)
        std::fprintf(stderr,
                     "%d inputs are not what make_seeds writes: write the corpus again with "
                     "velkari_fuzz_seeds into an emptied %s\n",
                     stale, argv[1]);

    // Each input of the corpus replayed; the seeds among them reach what they say.
    LLVMFuzzerInitialize(&argc, &argv);
    int astray = 0;
    std::map<seeds::Reach, int> reached, declared;
    std::map<seeds::Path, int> ways;
    for (const auto& file : committed) {
        std::fprintf(stderr, "input %s\n", file.first.c_str());
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file.second.data());
        LLVMFuzzerTestOneInput(bytes, file.second.size());
        seeds::Reach reach = seeds::LastReach();
        reached[reach]++;
        auto seed = made.find(file.first);
        if (seed == made.end())
            continue;
        declared[seed->second->reach]++;
        if (reach != seed->second->reach) {
            std::fprintf(stderr, "%s reached %s, made to reach %s\n", file.first.c_str(),
                         seeds::ReachName(reach), seeds::ReachName(seed->second->reach));
            astray++;
        }
        seeds::Path path = seeds::LastPath();
        ways[path]++;
        if (path != seed->second->path) {
            std::fprintf(stderr, "%s led detection to %s, made to lead to %s\n", file.first.c_str(),
                         seeds::PathName(path), seeds::PathName(seed->second->path));
            astray++;
        }
    }
    // Every byte of the known-name table, so that a name moved in it changes some seed.
    int unused = 0;
    const std::vector<std::string>& names = scenario::KnownNames();
    for (size_t i = 0; i < names.size(); i++)
        if (scenario::KnownNameUses()[i] == 0) {
            std::fprintf(stderr, "no seed uses the known name 0x%02zx \"%s\"\n", 0x80 + i,
                         names[i].c_str());
            unused++;
        }
    std::printf("%zu inputs replayed:", committed.size());
    for (seeds::Reach reach : {seeds::Reach::Detection, seeds::Reach::Writes, seeds::Reach::Fault})
        std::printf(" %d reached %s (%d made to);", reached[reach], seeds::ReachName(reach),
                    declared[reach]);
    std::printf("\n");
    for (const auto& [path, count] : ways)
        std::printf("  %d led detection to %s\n", count, seeds::PathName(path));
    if (astray != 0)
        std::fprintf(stderr, "%d aims of the seeds were missed\n", astray);
    return stale == 0 && astray == 0 && unused == 0 ? 0 : 1;
}
