// resgen DIR: writes the icon and banner files of the resource script into DIR.
#include "resgen.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: resgen OUTPUT_DIRECTORY\n");
        return 2;
    }
    for (const resgen::OutputFile& file : resgen::GenerateAll()) {
        std::string path = std::string(argv[1]) + "/" + file.name;
        // Binary mode, so that no byte of value 10 is expanded to a line ending on Windows.
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) {
            std::perror(path.c_str());
            return 1;
        }
        size_t written = std::fwrite(file.bytes.data(), 1, file.bytes.size(), out);
        // fclose stands first in the test so that it runs even after a short write; it also
        // reports errors that appear only when the buffer is flushed.
        if (std::fclose(out) != 0 || written != file.bytes.size()) {
            std::fprintf(stderr, "%s: write failed\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
