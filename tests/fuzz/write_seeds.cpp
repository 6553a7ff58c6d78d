// Writes the seed corpus (seeds.h) into a directory; the committed one is tests/fuzz/corpus.
// Usage: velkari_fuzz_seeds <directory>
#include "seeds.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    std::vector<seeds::Seed> seeds = seeds::Make();
    for (const seeds::Seed& seed : seeds) {
        std::string path = std::string(argv[1]) + "/" + seed.name;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr ||
            std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), file) != seed.bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::fclose(file);
    }
    std::printf("%zu seeds\n", seeds.size());
    return 0;
}
