/*
 * Tests HasPictureExtension, and CollectPictures, which expands directories into their picture
 * files and passes other paths through. Each fixture test works in a fresh directory made by
 * mkdtemp under the system temp directory and removed afterwards. Files are made with Touch and
 * named with At, so every expected path is an absolute path under that root.
 */
#include "batch/PictureWalk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace quintrel::batch {
namespace {

namespace fs = std::filesystem;

class PictureWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so pattern holds the new directory's name
        // after the call.
        std::string pattern = (fs::temp_directory_path() / "quintrel-walk-XXXXXX").native();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    // Creates any missing parent directories, writes one byte so the file exists, and returns the
    // full path. The temporary stream closes at the end of the statement.
    std::string Touch(const std::string& Relative)
    {
        const fs::path path = root_ / Relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        return path.native();
    }
    std::string At(const std::string& Relative) const { return (root_ / Relative).native(); }

    // Also requires that no input carries an error, so a path comparison fails if any entry was
    // marked unreadable.
    static std::vector<std::string> PathsOf(const std::vector<PictureInput>& Inputs)
    {
        std::vector<std::string> paths;
        for (const PictureInput& input : Inputs) {
            EXPECT_FALSE(input.Error) << input.Path << ": " << *input.Error;
            paths.push_back(input.Path);
        }
        return paths;
    }

    fs::path root_;
};

TEST(PictureExtensionTest, AnyLetterCaseOfTheLastExtension)
{
    // Only the last extension counts, in any letter case, and a name that is only ".bmp" is
    // accepted.
    for (const char* name : {"a.bmp", "a.BMP", "a.Bmp", "x.tif.bmp", ".bmp", "s.tif", "s.TIFF", "p.png", "j.JPG",
                             "j.jpeg", "b.pbm", "g.PGM", "d.Pdf"})
        EXPECT_TRUE(HasPictureExtension(name)) << name;
    // The extension must follow a dot and end the name exactly.
    for (const char* name : {"a.bmp.txt", "abmp", "a.bm", "bmp", "a.bmpx", "", "a.gif", "a.tiffx", "a.jp"})
        EXPECT_FALSE(HasPictureExtension(name)) << name;
}

TEST_F(PictureWalkTest, DirectoriesGiveTheirPicturesByNameDepthFirst)
{
    Touch("d/b.BMP");
    Touch("d/a.bmp");
    Touch("d/a/inner.Bmp");
    Touch("d/c/deeper/z.bmp");
    Touch("d/notes.txt");
    Touch("d/picture.bmp.bak");
    fs::create_directories(root_ / "d/empty");
    // Entries go by name, and a subdirectory is walked where its name falls: "a" sorts before
    // "a.bmp", so the inner file comes first. Other files are skipped, and an empty directory adds
    // nothing.
    EXPECT_EQ(PathsOf(CollectPictures({At("d")})),
              (std::vector<std::string>{At("d/a/inner.Bmp"), At("d/a.bmp"), At("d/b.BMP"), At("d/c/deeper/z.bmp")}));
}

TEST_F(PictureWalkTest, OtherPathsStayAsGivenAndInInputOrder)
{
    Touch("d/x.bmp");
    const std::string text = Touch("notes.txt");
    const std::vector<std::string> given = {text, At("d"), At("missing.bmp"), At("d/x.bmp")};
    // Paths named directly are kept as given, even when they are not pictures or do not exist. A
    // directory is expanded in its place, and a file named twice appears twice.
    EXPECT_EQ(PathsOf(CollectPictures(given)),
              (std::vector<std::string>{text, At("d/x.bmp"), At("missing.bmp"), At("d/x.bmp")}));
}

TEST_F(PictureWalkTest, LinkLoopsEndAndLinkedDirectoriesAreEnteredOnce)
{
    Touch("d/a.bmp");
    Touch("d/sub/b.bmp");
    // d/sub is first reached as also-sub, which sorts before sub, so b.bmp is listed under that
    // name and the real sub is not entered again. The link back up to d is not followed, and links
    // to files are listed like files.
    fs::create_directory_symlink(root_ / "d", root_ / "d/sub/up");         // loop back to the top
    fs::create_directory_symlink(root_ / "d/sub", root_ / "d/also-sub");   // same directory twice
    fs::create_symlink(root_ / "d/self.bmp", root_ / "d/self.bmp");       // a link to itself
    fs::create_symlink(root_ / "nowhere.bmp", root_ / "d/broken.bmp");
    fs::create_symlink(root_ / "d/a.bmp", root_ / "d/link.bmp");
    // The broken and looping links are kept so that reading them names them.
    EXPECT_EQ(PathsOf(CollectPictures({At("d")})),
              (std::vector<std::string>{At("d/a.bmp"), At("d/also-sub/b.bmp"), At("d/broken.bmp"), At("d/link.bmp"),
                                        At("d/self.bmp")}));
}

// A pipe or socket met in a folder is named as it is when named alone, and never opened;
// one whose name is not a picture's is passed over like any other file.
TEST_F(PictureWalkTest, SpecialFilesWithAPicturesNameAreNamedNotOpened)
{
    Touch("d/a.bmp");
    // mkfifo makes named pipes, and opening one for reading would wait for a writer, so the walk
    // must tell them apart without opening them.
    ASSERT_EQ(::mkfifo((root_ / "d/pipe.bmp").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((root_ / "d/pipe.txt").c_str(), 0600), 0);
    const std::vector<PictureInput> inputs = CollectPictures({At("d")});
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].Path, At("d/a.bmp"));
    EXPECT_FALSE(inputs[0].Error);
    EXPECT_EQ(inputs[1].Path, At("d/pipe.bmp"));
    // Only the pipe with a picture's name is listed, with this error instead of being read.
    // pipe.txt is skipped like any non-picture.
    EXPECT_EQ(inputs[1].Error, "it is not a regular file");
}

} // namespace
} // namespace quintrel::batch
