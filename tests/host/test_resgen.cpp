// The icon and banner files in the source tree are the generator's output, unedited: running
// it again writes exactly the same files, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as stored. A file that cannot be opened comes back as an empty
// vector, not as an error.
std::vector<char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bare file names without their directory, so that the sets from two directories can be compared;
// only lower-case extensions match.
std::set<std::string> Pictures(const fs::path& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        std::string ext = entry.path().extension().string();
        if (ext == ".ico" || ext == ".bmp")
            names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(ResourceGenerator, RewritesTheCommittedPicturesByteForByte) {
    fs::path out = fs::temp_directory_path() / ("velkari-resgen-" + std::to_string(getpid()));
    // Pictures left by an earlier process with the same id would otherwise be counted as written
    // by this run.
    fs::remove_all(out);
    fs::create_directories(out);
    // The quotes keep a path with spaces in one piece.
    std::string command = std::string("\"") + VELKARI_RESGEN + "\" \"" + out.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const fs::path committed = VELKARI_RESOURCE_DIR;
    std::set<std::string> written = Pictures(out);
    // Equal sets rule out a picture that exists on one side only.
    EXPECT_EQ(written, Pictures(committed));
    EXPECT_EQ(written.size(), 10u); // nine icons and the banner
    for (const std::string& name : written) {
        SCOPED_TRACE(name);
        std::vector<char> fresh = ReadAll(out / name);
        // Two unreadable files would both be empty and so compare equal below.
        EXPECT_FALSE(fresh.empty());
        EXPECT_TRUE(fresh == ReadAll(committed / name)) << "regenerate the pictures";
    }
    fs::remove_all(out);
}

} // namespace
