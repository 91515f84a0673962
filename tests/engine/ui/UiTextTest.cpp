/*
 * Tests text measuring and line breaking, through the Text component and directly through
 * TextCache::Layout, and then how the font is found. Expected widths rest on Chinese glyphs being
 * one em wide, 40 per character at size 40, so the measuring tests first assert that the font is
 * available. The font family, the font folders and the cached layouts are reached through static
 * calls and shared between tests. The tests that change them therefore put them back before they
 * end.
 */
#include "UiTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/render/Fonts.h"
#include "engine/render/TextCache.h"
#include "engine/ui/Text.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace uitest;

namespace {

class UiTextTest : public UiTest {
protected:
    Text* Make(const std::string& s, Vector2 size, int fontSize = 40) {
        Canvas* c = MakeCanvas();
        Text* t = MakeNode(c->gameObject(), "Text", {0, 0}, size)->AddComponent<Text>();
        t->SetText(s);
        t->SetFontSize(fontSize);
        return t;
    }
    // Joins the runs of each line, so a case compares plain text whatever its colours. A wrap of 0
    // means no wrapping.
    static std::vector<std::string> Lines(const std::string& s, int size, int wrap) {
        TextStyle st;
        st.pixelSize = size;
        st.wrapWidth = wrap;
        std::vector<std::string> out;
        for (auto& l : TextCache::Layout(s, st).lines) {
            std::string line;
            for (auto& r : l.runs) line += r.utf8;
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(UiTextTest, ChineseTextMeasuresAndWrapsByCharacter) {
    ASSERT_TRUE(Fonts::Available()) << "the CJK font is needed for these tests";
    // Chinese glyphs advance by one em.
    Text* t = Make("你好世界", {400, 100});
    EXPECT_FLOAT_EQ(t->preferredWidth(), 160);
    const float lineHeight = t->preferredHeight();
    EXPECT_GT(lineHeight, 40);
    EXPECT_EQ(t->lineCount(), 1);

    t->SetText("一二三四五六七八");
    // 130 holds three glyphs (120) but not four (160), so eight characters break into 3 + 3 + 2.
    // The preferred width is that of the longest line, 120, not the 130 offered.
    t->transform().SetSizeDelta({130, 100});
    EXPECT_EQ(t->lineCount(), 3);
    EXPECT_EQ(t->GetPreferredSize(130), Vector2(120, t->preferredHeight()));
    EXPECT_GT(t->preferredHeight(), 3 * 40);
    t->SetLineSpacing(2);
    // At double spacing the three lines take 1 + 2 x 2 = 5 line heights, each of them over 40.
    EXPECT_GT(t->preferredHeight(), 5 * 40);

    t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    EXPECT_EQ(t->lineCount(), 1);
}

TEST_F(UiTextTest, LineBreaksKeepPunctuationAndWords) {
    ASSERT_TRUE(Fonts::Available());
    // At 120 three glyphs fit. In the first case the comma would start line two, so the character
    // before it moves down as well; in the second the opening bracket would end line one, so it
    // moves down itself.
    struct Case {
        const char* text;
        int wrap;
        std::vector<std::string> lines;
    } cases[] = {
        {"一二三，四", 120, {"一二", "三，四"}},  // a comma never starts a line
        {"一二（三）", 120, {"一二", "（三）"}},  // nor does an opening bracket end one
        {"金币\n不足", 0, {"金币", "不足"}},      // explicit breaks, also without wrapping
        {"满100金币", 400, {"满100金币"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(c.text, 40, c.wrap), c.lines) << c.text;

    // Latin words break at spaces only.
    TextStyle st;
    st.pixelSize = 40;
    int hello = TextCache::Layout("hello big", st).width;
    // The 5 spare pixels are too few for another word. The space at the break belongs to neither
    // line.
    EXPECT_EQ(Lines("hello big world", 40, hello + 5), (std::vector<std::string>{"hello big", "world"}));
}

TEST_F(UiTextTest, RichColourTagsAreNotDrawnAsText) {
    ASSERT_TRUE(Fonts::Available());
    TextStyle st;
    st.pixelSize = 40;
    const TextLayout& l = TextCache::Layout("<color=#FF0000>红</color>字", st);
    // Two glyphs of 40; the tags add no width.
    EXPECT_EQ(l.width, 80);
    ASSERT_EQ(l.colors.size(), 1u);
    EXPECT_EQ(l.colors[0], Color::red());
    ASSERT_EQ(l.lines.size(), 1u);
    ASSERT_EQ(l.lines[0].runs.size(), 2u);
    // colorIndex points into the layout's colors, and -1 marks a run without a tag colour.
    EXPECT_EQ(l.lines[0].runs[0].colorIndex, 0);
    EXPECT_EQ(l.lines[0].runs[1].colorIndex, -1);

    st.richText = false;
    EXPECT_GT(TextCache::Layout("<color=#FF0000>红</color>字", st).width, 80);
    st.richText = true;
    EXPECT_GT(TextCache::Layout("<b>字</b>", st).width, 40);   // unknown tags stay text
    EXPECT_GE(TextCache::Layout("\xff\xfe字", st).width, 40);  // broken UTF-8 still lays out
}

TEST_F(UiTextTest, MissingFontIsNamedOnceAndTextsStayEmpty) {
    LogCapture log;
    // Without this, a layout cached with the real font could answer and hide the missing one.
    TextCache::Clear();
    Fonts::SetFamily("No Such Family Here");
    Text* t = Make("你好", {200, 100});
    EXPECT_EQ(t->preferredWidth(), 0);
    EXPECT_EQ(t->preferredHeight(), 0);
    // Width and height were both asked for, yet a single error is expected. It is counted before
    // the family is restored.
    int errors = log.CountLevel(LogLevel::Error);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(log.HasPrefix(LogLevel::Error, "Font 'No Such Family Here' not found"));
    Fonts::SetFamily(Fonts::kDefaultFamily);
    // Drops the empty layouts made without a font. The same Text then measures 2 x 40 = 80 without
    // being changed.
    TextCache::Clear();
    EXPECT_FLOAT_EQ(t->preferredWidth(), 80);
}

TEST_F(UiTextTest, AFontFolderInstalledWithTheGameServesTheFamilyTheSystemLacks) {
    // Must be read before the environment changes: it is the file to copy and the path expected
    // again at the end.
    std::string systemFont = Fonts::FilePath();
    ASSERT_FALSE(systemFont.empty());
    TempDir tmp;
    // fontconfig with no font folders of its own: a machine without the font package.
    std::ofstream(tmp.path() / "fonts.conf")
        << "<?xml version=\"1.0\"?><fontconfig><cachedir>" << (tmp.path() / "cache").string()
        << "</cachedir></fontconfig>\n";
    const char* old = std::getenv("FONTCONFIG_FILE");
    // Copied into a string because setenv may invalidate what getenv returned. The pointer itself
    // still tells an unset variable from an empty one.
    std::string saved = old ? old : "";
    setenv("FONTCONFIG_FILE", (tmp.path() / "fonts.conf").c_str(), 1);
    LogCapture log;
    // Setting the same family again has to start a new search; if the path found above were kept,
    // withoutFolder would be true.
    Fonts::SetFamily(Fonts::kDefaultFamily);
    bool withoutFolder = Fonts::Available();
    std::filesystem::create_directories(tmp.path() / "fonts");
    std::filesystem::copy_file(systemFont, tmp.path() / "fonts" / std::filesystem::path(systemFont).filename());
    Fonts::AddFontFolder(tmp.path() / "fonts");
    std::string found = Fonts::FilePath();
    // The environment is restored before the folders are cleared, so the last check searches under
    // the original settings.
    if (old) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");
    Fonts::ClearFontFolders();
    TextCache::Clear();

    EXPECT_FALSE(withoutFolder);
    // rfind with position 0 is a prefix test: the font must come from the added folder.
    EXPECT_EQ(found.rfind((tmp.path() / "fonts").string(), 0), 0u) << found;
    EXPECT_EQ(Fonts::FilePath(), systemFont);
}

}  // namespace
