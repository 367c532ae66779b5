// The emulated palmtop library, where the dots are the point: drawing rules, line types,
// fill masks, clipping, scrolling, the three fonts, windows that put back what they
// covered, menus and dialogs driven by queued keys, images through PCX files, the PNG
// picture, and the key queue's rules.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/pal_internal.h"
#include "fixture.h"

namespace {

// Flattens the whole dot array into one vector, so that comparing two copies with == notices a
// change to any dot on the screen. The end pointer works because a dot takes one byte, which makes
// sizeof the number of dots.
std::vector<u8> snapshot() {
    return std::vector<u8>(&pal_screen[0][0], &pal_screen[0][0] + sizeof pal_screen);
}

// Both corners are included: (10, 10) to (19, 19) covers 100 dots. Only the value 1 is counted, so
// the -1 that pal_get_dot gives outside the screen adds nothing.
int ink_in(int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) n += pal_get_dot(x, y) == 1;
    return n;
}

// The screen, the drawing settings and the key queue are global and outlive a test, so SetUp has
// to bring them back to a known start. Most of the tests draw without choosing a colour or rule
// first and count ink on the assumption that the screen is blank.
class PalTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        // A value inherited from the environment would make pal_write_screen write picture files
        // during the tests.
        unsetenv("WICK_PAL_SCREEN");
        pal_queue_key_line("");  // keys come from the test's queue only
        // Keys that an earlier test queued but did not read would otherwise be the first ones this
        // test's menus and dialogs get.
        pal_clear_keys();
        pal_init(1);
        ASSERT_TRUE(fixture_temp_dir("pal", &dir));
    }
    void TearDown() override {
        ASSERT_EQ(fixture_remove_dir(dir), 0);
    }
    // Each string is one key line: a key's exact name gives that one key, other text gives one key
    // for each character. Calls add to the same queue, so two calls in a row feed a single menu or
    // dialog run.
    void keys(std::initializer_list<const char *> lines) {
        for (const char *l : lines) pal_queue_key_line(l);
    }
};

// ---------------------------------------------------------------------------------------
// Dots, rules, lines and fills

TEST_F(PalTest, RulesCombineTheSourceWithTheDot) {
    // Each row holds the rule, the dot before, the drawing colour and the dot expected after.
    // PAL_XorRule with 1 and 1 gives 1 ^ 1 = 0. The Inv rows work out with the colour inverted
    // first: PAL_InvAndRule with 1 and 1 gives 1 & 0 = 0.
    struct Case {
        int rule, before, color, after;
    } cases[] = {
        {PAL_ForceRule, 1, 0, 0},    {PAL_ForceRule, 0, 1, 1},    {PAL_AndRule, 1, 0, 0},
        {PAL_AndRule, 1, 1, 1},      {PAL_OrRule, 0, 1, 1},       {PAL_OrRule, 1, 0, 1},
        {PAL_XorRule, 1, 1, 0},      {PAL_XorRule, 0, 1, 1},      {PAL_InvForceRule, 0, 0, 1},
        {PAL_InvAndRule, 1, 1, 0},   {PAL_InvOrRule, 0, 0, 1},    {PAL_InvXorRule, 1, 0, 0},
    };
    for (const Case &c : cases) {
        // The previous case leaves its own rule and colour set, so the starting dot is written by
        // a call that takes its value as an argument.
        pal_clr_block(10, 10, 10, 10, c.before);
        pal_set_color(c.color);
        pal_set_rule(c.rule);
        pal_plot_dot(10, 10);
        EXPECT_EQ(pal_get_dot(10, 10), c.after) << "rule " << c.rule << " before " << c.before;
    }
}

TEST_F(PalTest, DashedLinesDrawEveryOtherDot) {
    // The pattern is 16 dots long, so a line of 32 dots also checks that it starts over correctly:
    // dots 0 and 16 are both off, dots 1 and 17 both on.
    pal_set_line_type(PAL_DashedLine);  // 0x5555: the first dot is off
    pal_line(0, 5, 31, 5);
    for (int x = 0; x < 32; x++) EXPECT_EQ(pal_get_dot(x, 5), x & 1) << x;
    // The line type stays in force until it is changed; the counts below need lines without gaps.
    pal_set_line_type(PAL_SolidLine);
    pal_line(3, 20, 3, 29);  // vertical, and reversed end points
    pal_line(9, 40, 0, 31);
    EXPECT_EQ(ink_in(3, 20, 3, 29), 10);
    // The line was drawn from (9, 40) back to (0, 31), so dot k of the diagonal lies at (k, 31 +
    // k), from (0, 31) for k = 0 to (9, 40) for k = 9.
    for (int k = 0; k <= 9; k++) EXPECT_EQ(pal_get_dot(k, 31 + k), 1);
}

TEST_F(PalTest, RectanglesOutlineFillAndPattern) {
    pal_rectangle(10, 10, 19, 19, PAL_OutlineFill);
    // The corners belong to the rectangle, so its side is 10 dots and the outline has 4 * 10 - 4 =
    // 36. The 8 by 8 inside stays empty.
    EXPECT_EQ(ink_in(10, 10, 19, 19), 36);
    EXPECT_EQ(ink_in(11, 11, 18, 18), 0);
    pal_rectangle(30, 10, 39, 19, PAL_SolidFill);
    EXPECT_EQ(ink_in(30, 10, 39, 19), 100);
    // The mask's rows repeat every 8 dots; bit 7 is the leftmost column of each 8.
    u8 mask[8] = {0x80, 0, 0, 0, 0, 0, 0, 0xFF};
    pal_set_mask(mask);
    // Column 48 and row 0 are both multiples of 8, so the mask's first bit falls on the
    // rectangle's own corner. The width of 16 repeats each mask row twice: 0x80 gives dots at 48
    // and 56, 0xFF gives 16 dots.
    pal_rectangle(48, 0, 63, 15, PAL_PatternFill);
    EXPECT_EQ(pal_get_dot(48, 0), 1);
    EXPECT_EQ(pal_get_dot(49, 0), 0);
    EXPECT_EQ(pal_get_dot(56, 8), 1);
    EXPECT_EQ(ink_in(48, 7, 63, 7), 16);
    EXPECT_EQ(ink_in(48, 0, 63, 15), 2 * 2 + 2 * 16);  // rows 0 and 8, rows 7 and 15
}

TEST_F(PalTest, BlocksReverseAndClear) {
    pal_clr_block(0, 0, 9, 9, 1);
    // The reversed block overlaps the black one in columns 5 to 9, which turn white, and reaches 5
    // columns beyond it, which turn black. Each of the three strips checked is 5 by 10 dots.
    pal_rev_block(5, 0, 14, 9);
    EXPECT_EQ(ink_in(0, 0, 4, 9), 50);
    EXPECT_EQ(ink_in(5, 0, 9, 9), 0);
    EXPECT_EQ(ink_in(10, 0, 14, 9), 50);
}

TEST_F(PalTest, EverythingIsClippedToTheScreen) {
    pal_line(-5000, -5000, 5000, 5000);
    // The fill reaches past all four edges, so every dot of the screen must end up set, whatever
    // the diagonal drew before it.
    pal_rectangle(-10, -10, 700, 300, PAL_SolidFill);
    EXPECT_EQ(ink_in(0, 0, PAL_WIDTH - 1, PAL_HEIGHT - 1), PAL_WIDTH * PAL_HEIGHT);
    pal_clr_block(600, 190, 9000, 9000, 0);
    EXPECT_EQ(pal_get_dot(639, 199), 0);
    // Column 640 is the first one outside. The answer there is -1, which a caller can tell from a
    // white dot's 0.
    EXPECT_EQ(pal_get_dot(640, 0), -1);
    EXPECT_EQ(pal_get_dot(0, -1), -1);
    pal_write_text(630, 195, "clipped text");
    // The distance of 500 is more than the screen's 200 rows, so nothing that was on the screen
    // survives and the uncovered strip, filled with 0, is all of it.
    pal_scroll(PAL_ScrollUp, 500, 0, -20, -20, 800, 800);
    EXPECT_EQ(ink_in(0, 0, PAL_WIDTH - 1, PAL_HEIGHT - 1), 0);
}

// One dot is followed through four scrolls of the same 20 by 20 area: (10, 10) goes left 3 to (7,
// 10), down 5 to (7, 15), right 2 to (9, 15) and up 15 to (9, 0). The argument after the distance
// is the colour given to the strip left behind.
TEST_F(PalTest, ScrollingMovesAndFillsTheUncoveredStrip) {
    pal_plot_dot(10, 10);
    pal_scroll(PAL_ScrollLeft, 3, 0, 0, 0, 19, 19);
    EXPECT_EQ(pal_get_dot(7, 10), 1);
    EXPECT_EQ(pal_get_dot(10, 10), 0);
    pal_scroll(PAL_ScrollDown, 5, 1, 0, 0, 19, 19);
    EXPECT_EQ(pal_get_dot(7, 15), 1);
    EXPECT_EQ(ink_in(0, 0, 19, 4), 100);  // the strip filled with colour 1
    pal_scroll(PAL_ScrollRight, 2, 0, 0, 0, 19, 19);
    EXPECT_EQ(pal_get_dot(9, 15), 1);
    EXPECT_EQ(ink_in(0, 0, 1, 19), 0);
    pal_scroll(PAL_ScrollUp, 15, 0, 0, 0, 19, 19);
    EXPECT_EQ(pal_get_dot(9, 0), 1);
}

// ---------------------------------------------------------------------------------------
// Text

TEST_F(PalTest, TheThreeFontsHaveTheirCellSizes) {
    // The width is a fixed cell for each character, 8, 10 or 16 dots, so three characters give 24,
    // 30 and 48.
    EXPECT_EQ(pal_text_extent(PAL_SmallFont, "abc"), 24);
    EXPECT_EQ(pal_text_extent(PAL_MediumFont, "abc"), 30);
    EXPECT_EQ(pal_text_extent(PAL_LargeFont, "abc"), 48);
    EXPECT_EQ(pal_font_height(PAL_SmallFont), 8);
    EXPECT_EQ(pal_font_height(PAL_MediumFont), 11);
    EXPECT_EQ(pal_font_height(PAL_LargeFont), 12);
    EXPECT_EQ(pal_font_height(12345), 8);  // no such font: the small one
}

// Rebuilds each cell from the glyph tables and compares it dot by dot, blank columns included. The
// small cell is a 5-column glyph with one blank column before it; the medium one has 6 columns
// after two blanks and uses 11 of the table's rows; the large one takes the medium glyph, 12 rows
// of it, with each column drawn twice.
TEST_F(PalTest, GlyphsComeFromTheTablesPaddedOrDoubled) {
    pal_text_out(0, 0, PAL_ForceRule, PAL_SmallFont, "A");
    pal_text_out(0, 20, PAL_ForceRule, PAL_MediumFont, "A");
    pal_text_out(0, 40, PAL_ForceRule, PAL_LargeFont, "A");
    const u8 *small = pal_glyphs_5x8.rows['A'];
    const u8 *medium = pal_glyphs_6x12.rows['A'];
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++) {
            // Bit 7 of a row is the glyph's leftmost column, so cell column 1 reads bit 7 and
            // column 5 reads bit 3.
            int want = c >= 1 && c <= 5 ? (small[r] >> (7 - (c - 1))) & 1 : 0;
            ASSERT_EQ(pal_get_dot(c, r), want) << "small " << r << "," << c;
        }
    for (int r = 0; r < 11; r++)
        for (int c = 0; c < 10; c++) {
            int want = c >= 2 && c <= 7 ? (medium[r] >> (7 - (c - 2))) & 1 : 0;
            ASSERT_EQ(pal_get_dot(c, 20 + r), want) << "medium " << r << "," << c;
        }
    for (int r = 0; r < 12; r++)
        for (int c = 0; c < 16; c++) {
            // Halving the column makes neighbours share a bit: cell columns 2 and 3 both read bit
            // 7, columns 12 and 13 both read bit 2.
            int want = c >= 2 && c <= 13 ? (medium[r] >> (7 - (c - 2) / 2)) & 1 : 0;
            ASSERT_EQ(pal_get_dot(c, 40 + r), want) << "large " << r << "," << c;
        }
    // The comparisons above would also hold for a table whose glyph is empty; this makes sure that
    // something was drawn.
    EXPECT_GT(ink_in(0, 0, 7, 7), 8);
}

TEST_F(PalTest, TextRulesDecideWhatTheCellBackgroundDoes) {
    pal_clr_block(0, 0, 100, 20, 1);
    pal_text_out(0, 0, PAL_ForceRule, PAL_SmallFont, " ");  // a white cell over black
    EXPECT_EQ(ink_in(0, 0, 7, 7), 0);
    pal_text_out(8, 0, PAL_TxtRule, PAL_SmallFont, " ");  // transparent: the black stays
    EXPECT_EQ(ink_in(8, 0, 15, 7), 64);
    pal_set_color(0);
    pal_text_out(16, 0, PAL_TxtRule, PAL_SmallFont, "H");  // white ink, black around it
    // The cell was all black, so the dots missing from its 64 are the letter's. The limits rule
    // out both a letter that was not drawn and a cell whose background was painted white too.
    int white = 64 - ink_in(16, 0, 23, 7);
    EXPECT_GT(white, 6);
    EXPECT_LT(white, 30);
}

TEST_F(PalTest, MissingGlyphsAreBoxes) {
    // Two opposite corners set and the middle clear tell a box outline from an empty cell and from
    // a solid block.
    pal_text_out(0, 0, PAL_ForceRule, PAL_SmallFont, "\x01");
    EXPECT_EQ(pal_get_dot(1, 1), 1);
    EXPECT_EQ(pal_get_dot(6, 6), 1);
    EXPECT_EQ(pal_get_dot(3, 3), 0);
}

TEST_F(PalTest, LoadedPsfFontsDrawAndGoAway) {
    std::string path = dir + "/f.psf";
    // Builds a small PSF font in memory: a 4-byte header whose last byte is the glyph height, then
    // 256 glyphs of 4 one-byte rows. Only 'x' has ink, 4 dots in each of 4 rows, hence the 16
    // counted below.
    std::vector<u8> psf = {0x36, 0x04, 0, 4};
    for (int c = 0; c < 256; c++)
        for (int r = 0; r < 4; r++) psf.push_back(c == 'x' ? 0xF0 : 0);
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(psf.data(), 1, psf.size(), f);
    fclose(f);
    int font = pal_load_font(path.c_str(), 0);
    ASSERT_GT(font, 0);
    EXPECT_EQ(pal_font_height(font), 4);
    EXPECT_EQ(pal_text_extent(font, "xx"), 16);
    pal_text_out(0, 0, PAL_ForceRule, font, "x");
    EXPECT_EQ(ink_in(0, 0, 7, 3), 16);
    pal_discard_font(font);
    // A discarded font number is treated like an unknown one, so the height falls back to the
    // small font's 8.
    EXPECT_EQ(pal_font_height(font), 8);
    EXPECT_EQ(pal_load_font((dir + "/none").c_str(), 0), 0);
}

// ---------------------------------------------------------------------------------------
// Windows, meters, the bottom and top lines

TEST_F(PalTest, WindowsPutBackWhatTheyCovered) {
    // Gives the windows something other than white to cover; on a blank screen, restoring and
    // merely clearing would look the same.
    pal_line(0, 0, 639, 199);
    pal_write_text(100, 50, "under the windows");
    std::vector<u8> before = snapshot();
    PalWindow *a = pal_open_window(PAL_WSBorder | PAL_WSShadow | PAL_WSSaveBG, 50, 30, 300, 120, "First");
    pal_window_text(a, 0, 0, "inside");
    PalWindow *b = pal_open_window(PAL_WSDBorder | PAL_WSSaveBG, 200, 60, 400, 150, "");
    EXPECT_NE(snapshot(), before);
    EXPECT_EQ(pal_get_dot(200, 60), 1);  // the outer line of the double border
    EXPECT_EQ(pal_get_dot(201, 61), 0);
    EXPECT_EQ(pal_get_dot(202, 62), 1);
    EXPECT_EQ(pal_get_dot(302, 40), 1);  // a's shadow
    // The windows overlap between columns 200 and 300, so b saved dots that belong to a. The last
    // one opened has to be closed first; the other way round, closing b would put a piece of a
    // back on the screen.
    pal_close_window(b);
    pal_close_window(a);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PalTest, WindowTextIsClippedToTheClientArea) {
    PalWindow *w = pal_open_window(PAL_WSBorder | PAL_WSSaveBG, 10, 10, 60, 40, "");
    pal_window_text(w, 0, 0, "a long line of text that does not fit");
    EXPECT_EQ(ink_in(61, 10, 639, 40), 0);
    // Without this, a call that drew no text at all would pass the clipping check above.
    EXPECT_GT(ink_in(12, 12, 58, 20), 0);
    pal_close_window(w);
}

TEST_F(PalTest, TitleBarsAreReversed) {
    PalWindow *w = pal_open_window(PAL_WSBorder | PAL_WSSaveBG, 10, 10, 200, 80, "T");
    EXPECT_EQ(pal_get_dot(15, 13), 1);  // inside the bar, away from the text
    EXPECT_EQ(pal_get_dot(15, 40), 0);
    pal_close_window(w);
    EXPECT_EQ(ink_in(0, 0, 639, 199), 0);
}

TEST_F(PalTest, MetersFillInProportion) {
    std::vector<u8> before = snapshot();
    PalMeter *m = pal_open_meter(PAL_LevelMeter, 100, 50, 200, 0, 100, "Level");
    // The frame, the label and whatever the meter shows at its lowest value are counted once and
    // subtracted, so that half and full measure only what the level adds.
    int empty = ink_in(100, 50, 299, 90);
    pal_update_meter(m, 50);
    int half = ink_in(100, 50, 299, 90) - empty;
    pal_update_meter(m, 100);
    int full = ink_in(100, 50, 299, 90) - empty;
    EXPECT_GT(half, 0);
    EXPECT_NEAR(full, 2 * half, 12);
    pal_update_meter(m, 500);  // beyond the top: full
    EXPECT_EQ(ink_in(100, 50, 299, 90) - empty, full);
    pal_close_meter(m);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PalTest, FunctionKeyLabelsAtTheBottom) {
    const char *labels[10] = {"Help", nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, "Quit"};
    pal_show_fkeys(labels);
    // Ten labels share 640 dots, 64 each, so the first takes columns 0 to 63 and the tenth 576 to
    // 639. More than 300 of a label's 640 dots are black. A null entry leaves its columns white.
    EXPECT_GT(ink_in(0, 190, 63, 199), 300);
    EXPECT_EQ(ink_in(64, 190, 575, 199), 0);
    EXPECT_GT(ink_in(576, 190, 639, 199), 300);
}

// ---------------------------------------------------------------------------------------
// Keys

TEST_F(PalTest, KeyLinesAreNamesOrText) {
    // The empty line adds no key. "F1Keys" only begins like a key name, so it comes out as six
    // separate characters.
    keys({"F1Key", "hi", "EnterKey", "TabKey", "Cf9Key", "", "F1Keys"});
    u16 want[] = {PAL_F1Key, 'h', 'i', PAL_EnterKey, 9, PAL_Cf9Key, 'F', '1', 'K', 'e', 'y', 's'};
    for (u16 k : want) EXPECT_EQ(pal_get_key(), k);
    // Reading an empty queue gives the escape key again and again instead of waiting, so menus and
    // dialogs that run out of keys still end.
    EXPECT_EQ(pal_get_key(), PAL_EscKey);  // the queue is empty
    EXPECT_EQ(pal_get_key(), PAL_EscKey);
}

TEST_F(PalTest, WaitingForAKeyAndEmptyingTheQueueBothEnd) {
    keys({"a"});
    EXPECT_EQ(pal_key_waiting(), 1);
    EXPECT_EQ(pal_get_key(), 'a');
    // On an empty queue the answer depends on the calls before: the first asks in vain, the second
    // reports the escape key, and once that is read the count starts over with 0.
    EXPECT_EQ(pal_key_waiting(), 0);  // a loop emptying the queue stops here
    EXPECT_EQ(pal_key_waiting(), 1);  // a loop waiting for a key gets the escape key
    EXPECT_EQ(pal_get_key(), PAL_EscKey);
    EXPECT_EQ(pal_key_waiting(), 0);
}

// ---------------------------------------------------------------------------------------
// Menus

struct TestMenus {
    PalMenuItem file_items[3] = {{"&Open", 0, 11, nullptr}, {"-", PAL_MI_LINE | PAL_MISkip, 0, nullptr},
                                 {"&Quit", 0, 12, nullptr}};
    // Unlike the separator, which the cursor jumps over, a grey item can have the cursor on it,
    // but Enter and its hot letter do not choose it.
    PalMenuItem edit_items[2] = {{"&Cut", PAL_MIGray, 21, nullptr}, {"&Paste", 0, 22, nullptr}};
    PalMenu file = {0, 0, PAL_MENU_PULLDOWN, 0, 0, 3, 3, file_items};
    PalMenu edit = {0, 0, PAL_MENU_PULLDOWN, 0, 0, 2, 2, edit_items};
    PalMenuItem bar_items[2] = {{"&File", PAL_MI_SUBMENU, 0, &file}, {"&Edit", PAL_MI_SUBMENU, 0, &edit}};
    PalMenu bar = {0, 0, PAL_MENU_BAR, 0, 0, 2, 2, bar_items};
};

TEST_F(PalTest, TheMenuBarIsDrivenByKeys) {
    TestMenus m;
    std::vector<u8> before = snapshot();
    keys({"DownKey", "EnterKey"});  // Open, the separator skipped, Quit
    EXPECT_EQ(pal_menu_handle(&m.bar, 0, 0), 12);
    EXPECT_EQ(snapshot(), before);
    keys({"RightKey", "EnterKey"});  // Edit: Cut is grey, the cursor starts on it
    // Both calls fill the queue before the menu starts. The first Enter falls on the grey Cut and
    // is without effect, Down moves to Paste, and the second Enter returns its 22.
    keys({"DownKey", "EnterKey"});
    EXPECT_EQ(pal_menu_handle(&m.bar, 0, 0), 22);
    keys({"e", "c", "p"});  // the hot letter of a bar item, a grey item's, then Paste's
    EXPECT_EQ(pal_menu_handle(&m.bar, 0, 0), 22);
    keys({"EscKey"});
    EXPECT_EQ(pal_menu_handle(&m.bar, 0, 0), -1);
    EXPECT_EQ(pal_menu_handle(&m.bar, 1, 1), -1);  // empty queue: escape
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PalTest, TheMenuIsOnTheScreenWhileItRuns) {
    TestMenus m;
    std::string path = dir + "/menu.png";
    setenv("WICK_PAL_SCREEN", path.c_str(), 1);
    // The line is read while the menu is waiting for keys, and nothing else in this test asks for
    // a picture, so the file's existence shows that it was written during the run. Its contents
    // are not looked at.
    keys({"Snapshot", "EscKey"});
    pal_menu_handle(&m.bar, 0, 0);
    unsetenv("WICK_PAL_SCREEN");
    EXPECT_EQ(access(path.c_str(), R_OK), 0);
}

TEST_F(PalTest, ALonePulldownGivesItsItemsValues) {
    PalMenuItem items[3] = {{"one", 0, 0, nullptr}, {"two", 0, 1, nullptr}, {"three", 0, 2, nullptr}};
    PalMenu menu = {0, 0, PAL_MENU_PULLDOWN, 0, 0, 3, 3, items};
    keys({"DownKey", "DownKey", "EnterKey"});
    EXPECT_EQ(pal_menu_handle(&menu, 100, 50), 2);
    keys({"UpKey", "EnterKey"});  // the cursor wraps from the first to the last
    // The cursor position is kept in the menu itself. Starting from item 0, one step up has to
    // wrap to item 2; from the item chosen above it would not.
    menu.current = 0;
    EXPECT_EQ(pal_menu_handle(&menu, -1, -1), 2);
    EXPECT_EQ(ink_in(0, 0, 639, 199), 0);
}

// ---------------------------------------------------------------------------------------
// Dialogs and message boxes

struct TestDialog {
    PalFieldData field = {"abc", 8, PAL_MediumFont, nullptr};
    PalFieldData combo = {"", 10, PAL_MediumFont, "red|green|blue"};
    char list_text[12] = {};
    // The limit of 11 characters leaves the last of the buffer's 12 bytes for the terminating
    // zero.
    PalListData list = {list_text, 11, PAL_MediumFont, 0, 0};
    PalDialogItem items[7] = {};
    PalDialog d = {};
    TestDialog() {
        set(0, 10, 4, 200, 14, "&Name:", 1, &field);
        set(1, 10, 24, 100, 14, "&Urgent", 3, nullptr);
        set(2, 10, 44, 200, 14, "&Colour:", 7, &combo);
        set(3, 250, 4, 120, 60, "Items", 8, &list);
        set(4, 10, 70, 60, 14, "&OK", 2, nullptr);
        // This is what the dialog's handler returns when the button is chosen by its hot letter.
        items[4].value = 7;
        set(5, 90, 70, 30, 14, "A", 5, nullptr);
        set(6, 130, 70, 30, 14, "B", 5, nullptr);
        // Radio button A starts as the chosen one, so that choosing B has something to switch off.
        items[5].value = 1;
        d.width = 400;
        d.height = 110;
        // Has to match the number of entries set up in items.
        d.count = 7;
        d.items = items;
        d.handler = pal_dialog_standard_handler;
    }
    void set(int i, int x, int y, int w, int h, const char *label, int type, void *data) {
        items[i].x = (u16)x, items[i].y = (u16)y, items[i].width = (u16)w, items[i].height = (u16)h;
        items[i].label = label;
        items[i].item_class = &pal_item_classes[type];
        items[i].data = data;
    }
};

TEST_F(PalTest, ADialogIsFilledByKeysAndReadBack) {
    TestDialog t;
    std::vector<u8> before = snapshot();
    ASSERT_EQ(pal_dialog_init(&t.d), 1);
    pal_list_add(&t.d, 3, 1, "pear");
    pal_list_add(&t.d, 3, 1, "apple");
    pal_list_add(&t.d, 3, 1, "fig");
    ASSERT_EQ(pal_dialog_show(&t.d, -1, -1, "Order"), 1);
    EXPECT_NE(snapshot(), before);
    // The focus starts on the name field, where "abc" loses its c and gains "xy". Tab then moves
    // in item order: Space ticks the check box, two Downs take the empty combo to red and then
    // green, Up moves the list from pear to fig, and three Tabs pass OK and A to reach B. Enter
    // there ends the dialog.
    keys({"BackKey", "xy", "TabKey", "SpaceKey", "TabKey", "DownKey", "DownKey", "TabKey",
          "UpKey", "TabKey", "TabKey", "TabKey", "SpaceKey", "EnterKey"});
    EXPECT_EQ(t.d.handler(&t.d), PAL_DnOK);
    char text[64];
    ASSERT_EQ(pal_item_get_text(&t.d, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "abxy");
    EXPECT_EQ(pal_check_get(&t.d, 1), 1);
    ASSERT_EQ(pal_item_get_text(&t.d, 2, text, sizeof text), 1);
    EXPECT_STREQ(text, "green");
    // For the combo this is the position among its choices, counted from 0: green is 1. A text
    // that is none of them gives -1, as the next test shows with "purple".
    EXPECT_EQ(pal_item_get_number(&t.d, 2, 3), 1);
    ASSERT_EQ(pal_item_get_text(&t.d, 3, text, sizeof text), 1);
    EXPECT_STREQ(text, "fig");  // sorted: apple fig pear; pear stays selected; one up
    EXPECT_EQ(pal_item_get_number(&t.d, 5, 0), 0);  // the second radio button took over
    EXPECT_EQ(pal_item_get_number(&t.d, 6, 0), 1);
    pal_dialog_release(&t.d);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PalTest, DialogButtonsEscapeAndItemSettings) {
    TestDialog t;
    pal_dialog_init(&t.d);
    ASSERT_EQ(pal_dialog_show(&t.d, 10, 10, "x"), 1);
    // While the field has the focus a letter is typed into it, so the Tab is needed before "o" can
    // act as a hot letter.
    keys({"TabKey", "o"});  // off the field, the OK button's hot letter gives its value
    EXPECT_EQ(t.d.handler(&t.d), 7);
    keys({"EscKey"});
    EXPECT_EQ(t.d.handler(&t.d), PAL_DnCancel);
    EXPECT_EQ(pal_item_set_text(&t.d, 0, "a much longer text"), 1);
    char text[64];
    pal_item_get_text(&t.d, 0, text, sizeof text);
    EXPECT_STREQ(text, "a much l");  // the field's length limit
    EXPECT_EQ(pal_item_set_text(&t.d, 2, "purple"), 1);
    EXPECT_EQ(pal_item_get_number(&t.d, 2, 3), -1);
    EXPECT_EQ(pal_item_set_text(&t.d, 3, "kiwi"), 0);  // no such entry
    EXPECT_EQ(pal_check_set(&t.d, 1, 1), 1);
    EXPECT_EQ(pal_check_set(&t.d, 0, 1), 0);  // not a check box
    EXPECT_EQ(pal_item_set_text(&t.d, 99, "x"), 0);
    // The list is empty here. Setting entry 0, just past its end, adds one, while entry 5 is
    // refused. The first delete then empties the list and the second finds nothing to remove.
    EXPECT_EQ(pal_list_set(&t.d, 3, 0, "kiwi"), 1);
    EXPECT_EQ(pal_list_set(&t.d, 3, 5, "kiwi"), 0);
    EXPECT_EQ(pal_list_delete(&t.d, 3, 0), 1);
    EXPECT_EQ(pal_list_delete(&t.d, 3, 0), 0);
    // From (300, 150) a dialog of 400 by 110 dots would reach column 699 and row 259, beyond the
    // last ones at 639 and 199.
    EXPECT_EQ(pal_dialog_show(&t.d, 300, 150, "too far"), 0);
    pal_dialog_release(&t.d);
    EXPECT_EQ(ink_in(0, 0, 639, 199), 0);
}

TEST_F(PalTest, MessageBoxesChooseButtonsAndTakeAnswers) {
    keys({"RightKey", "EnterKey"});
    // The result is the button's position counted from 0, so one step right from Yes gives 1.
    // Escape gives -1, which cannot be mistaken for a button. The bar separates text lines as well
    // as buttons.
    EXPECT_EQ(pal_msg_box("Title", "line one|line two", nullptr, 0, "&Yes|&No|&Maybe"), 1);
    keys({"m"});
    EXPECT_EQ(pal_msg_box("Title", "text", nullptr, 0, "&Yes|&No|&Maybe"), 2);
    keys({"EscKey"});
    EXPECT_EQ(pal_msg_box("Title", "text", nullptr, 0, "&Yes|&No"), -1);
    char answer[8] = "";
    // The 8-byte buffer holds 7 characters and the terminating zero: "hello w" is kept, the rest
    // is dropped, and BackKey removes the w.
    keys({"hello world", "BackKey", "EnterKey"});
    EXPECT_EQ(pal_msg_box("Ask", "Name?", answer, sizeof answer, "OK"), 0);
    EXPECT_STREQ(answer, "hello ");  // 7 characters kept, one taken back
    keys({"y"});
    EXPECT_EQ(pal_ask_yes_no("Sure?"), 1);
    keys({"n"});
    EXPECT_EQ(pal_ask_yes_no("Sure?"), 0);
    EXPECT_EQ(pal_ask_yes_no("Sure?"), 0);  // escape
    EXPECT_EQ(ink_in(0, 0, 639, 199), 0);
}

TEST_F(PalTest, TheFileSelectorListsMatchingNames) {
    for (const char *name : {"b.txt", "a.txt", "c.dat"}) {
        FILE *f = fopen((dir + "/" + name).c_str(), "w");
        fclose(f);
    }
    char answer[256] = "";
    // Only a.txt and b.txt match the pattern. One step down lands on b.txt although it was created
    // first, so the names are shown in sorted order.
    keys({"DownKey", "EnterKey"});
    EXPECT_EQ(pal_file_select("Open", dir.c_str(), "*.txt", answer, sizeof answer, 0), 1);
    EXPECT_EQ(std::string(answer), dir + "/b.txt");
    keys({"EscKey"});
    EXPECT_EQ(pal_file_select("Open", dir.c_str(), "*", answer, sizeof answer, 0), -2);
}

// ---------------------------------------------------------------------------------------
// Images and pictures

TEST_F(PalTest, ImagesGoThroughPcxFilesUnchanged) {
    pal_write_text(3, 2, "Pcx!");
    pal_line(0, 0, 40, 13);
    // 41 dots need 6 bytes a row, of which the last 7 bits are padding that must not turn up as
    // dots.
    PalImage *grabbed = pal_get_image(0, 0, 40, 13);  // 41 wide: a padded last byte
    ASSERT_NE(grabbed, nullptr);
    EXPECT_EQ(pal_image_width(grabbed), 41);
    std::string path = dir + "/i.pcx";
    ASSERT_EQ(pal_save_image(grabbed, path.c_str()), 1);
    PalImage *loaded = pal_load_pcx(path.c_str(), 0);
    ASSERT_NE(loaded, nullptr);
    std::vector<u8> before = snapshot();
    pal_put_image(100, 100, PAL_ForceRule, loaded);
    for (int y = 0; y < 14; y++)
        for (int x = 0; x < 41; x++)
            ASSERT_EQ(pal_get_dot(100 + x, 100 + y), pal_get_dot(x, y)) << x << "," << y;
    // Each dot is combined with an equal one, and 1 ^ 1 and 0 ^ 0 are both 0. The area was blank
    // when the snapshot was taken, so the screens match again.
    pal_put_image(100, 100, PAL_XorRule, loaded);  // xor twice: white again
    EXPECT_EQ(snapshot(), before);
    PalImage *inverted = pal_load_pcx(path.c_str(), 1);
    pal_put_image(200, 100, PAL_ForceRule, inverted);
    // Every dot of the 41 by 14 image is flipped, so its ink is the area less the ink of the
    // original.
    EXPECT_EQ(ink_in(200, 100, 240, 113), 41 * 14 - ink_in(0, 0, 40, 13));
    pal_free_image(grabbed);
    pal_free_image(loaded);
    pal_free_image(inverted);
}

TEST_F(PalTest, DamagedPcxDataGivesNoImage) {
    pal_clr_block(0, 0, 15, 3, 1);
    PalImage *image = pal_get_image(0, 0, 15, 3);
    std::string path = dir + "/i.pcx";
    ASSERT_EQ(pal_save_image(image, path.c_str()), 1);
    pal_free_image(image);
    FILE *f = fopen(path.c_str(), "rb");
    std::vector<u8> data(4096);
    data.resize(fread(data.data(), 1, data.size(), f));
    fclose(f);
    // Shows that the undamaged bytes load, so the failures below come from the damage and not from
    // the file or the way it was read.
    PalImage *whole = pal_image_from_data(data.data(), data.size(), 0);
    ASSERT_NE(whole, nullptr);
    pal_free_image(whole);
    EXPECT_EQ(pal_image_from_data(data.data(), data.size() - 1, 0), nullptr);  // cut short
    // A PCX header alone takes 128 bytes, so this cuts the data inside the header.
    EXPECT_EQ(pal_image_from_data(data.data(), 100, 0), nullptr);
    data[66] = 0;  // no bytes a line
    EXPECT_EQ(pal_image_from_data(data.data(), data.size(), 0), nullptr);
    EXPECT_EQ(pal_load_pcx((dir + "/none.pcx").c_str(), 0), nullptr);
}

TEST_F(PalTest, ThePictureShowsEveryDot) {
    // Dots in two opposite corners would show up a picture that is shifted or cut off at an edge.
    pal_plot_dot(0, 0);
    pal_plot_dot(639, 199);
    pal_write_text(300, 90, "png");
    for (int scale : {1, 2}) {
        std::string path = dir + "/s.png";
        ASSERT_EQ(pal_write_png(path.c_str(), scale), 0);
        png_image image;
        memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
        // The format has to be chosen after the header is read and before PNG_IMAGE_SIZE, which
        // works out the buffer size from it. One grey byte per pixel lets the buffer be indexed
        // directly below.
        image.format = PNG_FORMAT_GRAY;
        ASSERT_EQ(image.width, (png_uint_32)(PAL_WIDTH * scale));
        ASSERT_EQ(image.height, (png_uint_32)(PAL_HEIGHT * scale));
        std::vector<u8> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
        for (int y = 0; y < PAL_HEIGHT * scale; y++)
            for (int x = 0; x < PAL_WIDTH * scale; x++)
                ASSERT_EQ(pixels[(size_t)y * PAL_WIDTH * scale + x], pal_screen[y / scale][x / scale] ? 0 : 255)
                    << x << "," << y;
    }
}

TEST_F(PalTest, PicturesGoWhereTheVariableSays) {
    std::string pattern = dir + "/shot%d.png";
    setenv("WICK_PAL_SCREEN", pattern.c_str(), 1);
    // Each call writes a file of its own, with the picture's number in place of %d. The result is
    // 1 when a picture was written and 0 when the variable is not set.
    EXPECT_EQ(pal_write_screen(), 1);
    EXPECT_EQ(pal_write_screen(), 1);
    unsetenv("WICK_PAL_SCREEN");
    EXPECT_EQ(pal_write_screen(), 0);
    EXPECT_EQ(access((dir + "/shot1.png").c_str(), R_OK), 0);
    EXPECT_EQ(access((dir + "/shot2.png").c_str(), R_OK), 0);
}

TEST_F(PalTest, FreeMemoryFiguresArePositive) {
    // The amounts depend on the machine, so only the sign is checked.
    EXPECT_GT(pal_heap_free(), 0);
    EXPECT_GT(pal_stack_free(), 0);
}

}  // namespace
