// The six fonts of the data tree open in FreeType and have a glyph for every printable ASCII
// character the game's texts use.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testing.h"

namespace zelmora {
namespace {

TEST(FontData, EveryFontOpensWithEveryPrintableCharacter) {
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    const std::vector<std::string> names = testing::gameFontNames();
    ASSERT_EQ(names.size(), 6u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        FT_Face face;
        ASSERT_EQ(FT_New_Face(library, (testing::runDir() / "fonts" / name).string().c_str(), 0, &face), 0);
        EXPECT_TRUE(FT_IS_SCALABLE(face));
        std::string missing;
        for (char c = 33; c < 127; ++c) {
            if (FT_Get_Char_Index(face, static_cast<FT_ULong>(c)) == 0) missing += c;
        }
        EXPECT_EQ(missing, "") << "characters without a glyph";
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

}  // namespace
}  // namespace zelmora
