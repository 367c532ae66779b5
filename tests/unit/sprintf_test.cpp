// sprintf's formatting against the C library's snprintf, over a table of formats (every
// defined combination of flags with widths and precisions, for every conversion letter)
// and values. The 16-bit host's int conversions are what snprintf's h modifier does to an
// int, so the expected text of %d is snprintf's %hd of the truncated number, and %ld is %d.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "builtins/sprintf.h"
#include "exec/operations.h"
#include "fixture.h"

namespace {

// wick's result for one format and one value.
std::string wick_format(const std::string &format, Scalar *value) {
    Scalar *f = scalar_make(format.data(), (u32)format.size());
    Scalar *target = scalar_new(0);
    Scalar *values[2] = {f, value};
    sprintf_format(target, 2, values);
    std::string r = text_of(target);
    scalar_free(f);
    scalar_free(target);
    return r;
}

template <typename T>
std::string c_format(const std::string &format, T value) {
    int n = snprintf(nullptr, 0, format.c_str(), value);
    std::string r((size_t)n + 1, '\0');
    snprintf(r.data(), r.size(), format.c_str(), value);
    r.resize((size_t)n);
    return r;
}

// Every subset of the flags, each subset in the order given.
std::vector<std::string> flag_sets(const std::string &flags) {
    std::vector<std::string> sets;
    for (unsigned mask = 0; mask < (1u << flags.size()); mask++) {
        std::string s;
        for (size_t i = 0; i < flags.size(); i++)
            if (mask & (1u << i)) s += flags[i];
        sets.push_back(s);
    }
    return sets;
}

const char *const widths[] = {"", "1", "7", "23"};
const char *const precisions[] = {"", ".", ".0", ".3", ".12"};

// The numbers every numeric conversion is tried on: signs, the 16- and 32-bit edges,
// fractions (truncated toward zero by the integer letters), large and tiny magnitudes.
const double numbers[] = {0, 1, -1, 7, -7, 42.9, -42.9, 32767, 32768, -32768, -32769, 65535,
                          65536, 70000, 2147483647, 2147483648.0, -2147483648.0, 4294967295.0,
                          4294967296.0, 1e10, 3.14159, -0.001, 1e-300, 123456789.125};

class SprintfTable : public ::testing::Test {
protected:
    void SetUp() override { fixture_packages(); }
};

TEST_F(SprintfTable, IntegerLettersMatchSnprintf) {
    struct Letter {
        char letter;
        const char *flags;  // the flags the C library defines for it
        bool is_signed;
    } letters[] = {{'d', "-+ 0", true}, {'i', "-+ 0", true}, {'o', "-#0", false},
                   {'u', "-0", false},  {'x', "-#0", false}, {'X', "-#0", false}};
    int compared = 0;
    for (const Letter &l : letters)
        for (const std::string &flags : flag_sets(l.flags))
            for (const char *w : widths)
                for (const char *p : precisions)
                    for (bool is_long : {false, true})
                        for (double x : numbers) {
                            std::string spec = "[%" + flags + w + p;
                            std::string wick = spec + (is_long ? "l" : "") + l.letter + "]";
                            Scalar *v = scalar_make_number(x);
                            std::string got = wick_format(wick, v);
                            scalar_free(v);
                            // %X is a long conversion on this host, like %lx.
                            bool wide = is_long || l.letter == 'X';
                            i32 i32v = number_to_int32(x);
                            std::string expected;
                            if (wide && l.is_signed)
                                expected = c_format(spec + "d]", (int)i32v);
                            else if (wide)
                                expected = c_format(spec + l.letter + "]", (unsigned)(u32)i32v);
                            else
                                expected = c_format(spec + "h" + l.letter + "]", (int)i32v);
                            ASSERT_EQ(got, expected) << "format " << wick << " of " << x;
                            compared++;
                        }
    EXPECT_GT(compared, 10000);
}

TEST_F(SprintfTable, FloatingLettersMatchSnprintf) {
    const double extra[] = {INFINITY, -INFINITY, 1e300, -1e-5, 0.5, 2.5, 1e15, 6.02e23};
    std::vector<double> values(std::begin(numbers), std::end(numbers));
    values.insert(values.end(), std::begin(extra), std::end(extra));
    int compared = 0;
    for (char letter : std::string("eEfgG"))
        for (const std::string &flags : flag_sets("-+ #0"))
            for (const char *w : widths)
                for (const char *p : precisions)
                    for (double x : values) {
                        std::string format = std::string("<%") + flags + w + p + letter + ">";
                        Scalar *v = scalar_make_number(x);
                        std::string got = wick_format(format, v);
                        scalar_free(v);
                        ASSERT_EQ(got, c_format(format, x)) << "format " << format << " of " << x;
                        compared++;
                    }
    EXPECT_GT(compared, 10000);
}

TEST_F(SprintfTable, StringsAndCharactersMatchSnprintf) {
    const char *const texts[] = {"", "a", "ab", "hello world", "0123456789abcdefghijklmnopq"};
    for (const std::string &flags : flag_sets("-"))
        for (const char *w : widths) {
            for (const char *p : precisions)
                for (const char *t : texts) {
                    std::string format = std::string("(%") + flags + w + p + "s)";
                    Scalar *v = scalar_make(t, 0);
                    EXPECT_EQ(wick_format(format, v), c_format(format, t)) << format << " of " << t;
                    scalar_free(v);
                }
            // %c of the low byte of the number, the NUL byte included.
            for (double x : {65.0, 0.0, 321.0, 255.0, 97.9}) {
                std::string format = std::string("(%") + flags + w + "c)";
                Scalar *v = scalar_make_number(x);
                EXPECT_EQ(wick_format(format, v), c_format(format, (int)(u8)(int)x)) << format << " of " << x;
                scalar_free(v);
            }
        }
}

// %f rounds like the C library's exact decimal expansion: exact halves (k / 2^m), numbers a
// hair either side of a half, and random numbers of every magnitude, at every precision.
TEST_F(SprintfTable, FixedPointRoundsLikeSnprintf) {
    std::vector<double> values;
    for (int k = -4000; k <= 4000; k++) {
        values.push_back(k / 8.0);
        values.push_back(k / 1024.0);
        values.push_back(k * 0.005);
        values.push_back(std::nextafter(k * 0.005, 1e9));
        values.push_back(std::nextafter(k * 0.005, -1e9));
        values.push_back(k * 1234.5678901);
    }
    unsigned seed = 12345;
    for (int i = 0; i < 20000; i++) {
        seed = seed * 1103515245u + 12345u;
        double mantissa = (double)(seed >> 8) / (double)(1u << 24);
        values.push_back((seed & 1 ? -1 : 1) * std::ldexp(mantissa, (int)(seed >> 27) * 2 - 24));
    }
    values.insert(values.end(), {0.0, -0.0, 1e15, 4.5e15, 9.1e15, 1e300, 0.5, 1.5, 2.5,
                                 0.125, 0.375, 999999.9999995, 1e-7});
    for (const char *format : {"%.0f", "%.1f", "%.2f", "%.3f", "%f", "%.9f", "%10.2f",
                               "%-12.4f", "%+08.2f", "% .3f", "%.10f", "%#.0f"}) {
        for (double x : values) {
            Scalar *v = scalar_make_number(x);
            std::string got = wick_format(format, v);
            scalar_free(v);
            ASSERT_EQ(got, c_format(format, x)) << "format " << format << " of " << x;
        }
    }
}

// Formats whose result is longer than any conversion buffer come out whole.
TEST_F(SprintfTable, LongResultsAreNeverCut) {
    Scalar *v = scalar_make_number(1e300);
    std::string got = wick_format("%.40f|", v) + wick_format("%3000d|", v);
    scalar_free(v);
    std::string big = c_format("%.40f", 1e300);
    EXPECT_EQ(got.size(), big.size() + 3002);
    EXPECT_EQ(got.substr(0, big.size()), big);
    std::string long_text(30000, 'q');
    Scalar *s = scalar_make(long_text.data(), (u32)long_text.size());
    EXPECT_TRUE(wick_format("<%s>", s) == "<" + long_text + ">");
    std::string padded = wick_format("<%-30005s>", s);
    EXPECT_EQ(padded.size(), 30007u);
    EXPECT_TRUE(padded == "<" + long_text + "     >");
    scalar_free(s);
}

}  // namespace
