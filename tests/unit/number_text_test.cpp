// Numbers as text: whole numbers below 2^53 are written without the host's formatting,
// which must give exactly what "%.20g" gives for every number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "values/values.h"

namespace {

// The string is built from the returned count, not the terminator, so a wrong length fails the
// comparison too.
std::string formatted(double x) {
    char buf[40];
    int n = scalar_format_number(buf, sizeof buf, x);
    return std::string(buf, (size_t)n);
}

std::string host(double x) {
    char buf[40];
    snprintf(buf, sizeof buf, "%.20g", x);
    return buf;
}

TEST(NumberText, MatchesThePrintfFormat) {
    // Covers both sides of 2^53 (9007199254740992), negative zero, which "%.20g" writes as "-0",
    // and 1e20, whose 21 digits force exponent form.
    const double table[] = {0.0, -0.0, 1, -1, 9, 10, -10, 99, 100, 12345, -98765,
                            4294967295.0, 4294967296.0, -2147483648.0, 1e15, 1e16, 1e19, 1e20,
                            1e21, 9007199254740991.0, -9007199254740991.0, 9007199254740992.0,
                            18014398509481984.0, 0.5, -0.25, 0.1, 1.5e-7, 123456.789,
                            HUGE_VAL, -HUGE_VAL, NAN};
    for (double x : table) EXPECT_EQ(formatted(x), host(x)) << x;
    std::mt19937_64 random(42);
    for (int i = 0; i < 20000; i++) {
        // A shift of 0 to 63 bits varies the magnitude, so short and long numbers both occur.
        double x = (double)(i64)(random() >> (random() % 64));
        if (i & 1) x = -x;
        EXPECT_EQ(formatted(x), host(x)) << x;
    }
}

TEST(NumberText, ShortBuffersAreNeverOverrun) {
    char buf[4];
    // Four bytes hold three characters and the terminator; the result counts what was stored, not
    // the full length as snprintf's would.
    int n = scalar_format_number(buf, sizeof buf, 123456.0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(std::string(buf), "123");
    n = scalar_format_number(buf, sizeof buf, -12.0);
    EXPECT_EQ(std::string(buf, (size_t)n), "-12");
}

}  // namespace
