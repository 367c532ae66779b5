// Buffered host streams: byte reads with push-back, direction switches on update streams,
// positions, append mode, pipes, late write errors, and the host queries beside them.
// Catches bytes lost or reordered across refills and direction switches, and errors dropped.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "fixture.h"

namespace {

class StreamTest : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override {
        ASSERT_TRUE(fixture_temp_dir("stream", &dir));
    }
    void TearDown() override {
        ASSERT_EQ(fixture_remove_dir(dir), 0);
    }
    std::string path(const char *name) { return dir + "/" + name; }
    void put(const std::string &file, const std::string &text) {
        ASSERT_TRUE(file_write(file, text));
    }
    std::string get(const std::string &file) { return file_contents(file); }
    static std::string read_all(HostStream *s) {
        std::string text;
        int c;
        while ((c = stream_getc(s)) != -1) text += (char)c;
        return text;
    }
};

// Catches a lost or misplaced pushed-back byte, and end of input that forgets a push-back.
TEST_F(StreamTest, ReadByByteWithPushBack) {
    put(path("f"), "abc");
    HostStream *s = stream_open(path("f").c_str(), "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_getc(s), 'a');
    EXPECT_EQ(stream_ungetc('a', s), 'a');
    EXPECT_EQ(stream_getc(s), 'a');
    EXPECT_EQ(stream_getc(s), 'b');
    EXPECT_EQ(stream_ungetc('X', s), 'X');
    EXPECT_EQ(stream_getc(s), 'X');
    EXPECT_EQ(stream_getc(s), 'c');
    EXPECT_FALSE(stream_eof(s));
    EXPECT_EQ(stream_getc(s), -1);
    EXPECT_TRUE(stream_eof(s));
    // A byte pushed back at the end is read again; afterwards the end holds.
    EXPECT_EQ(stream_ungetc('z', s), 'z');
    EXPECT_FALSE(stream_eof(s));
    EXPECT_EQ(stream_getc(s), 'z');
    EXPECT_EQ(stream_getc(s), -1);
    EXPECT_EQ(stream_ungetc(-1, s), -1);
    EXPECT_EQ(stream_close(s), 0);
}

// Code that scans the buffer directly (the line reader) must see a pushed-back byte,
// also one pushed back before anything was read.
TEST_F(StreamTest, FillShowsPushedBackBytesInTheBuffer) {
    put(path("f"), "hello\nworld\n");
    HostStream *s = stream_open(path("f").c_str(), "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_ungetc('>', s), '>');
    u32 n = stream_fill(s);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(s->buffer[s->position], '>');
    EXPECT_EQ(stream_getc(s), '>');
    n = stream_fill(s);
    ASSERT_EQ(n, 12u);
    EXPECT_EQ(std::string(s->buffer + s->position, n), "hello\nworld\n");
    s->position += 6;  // a reader that took "hello\n" from the buffer
    EXPECT_EQ(stream_ungetc('\n', s), '\n');
    n = stream_fill(s);
    EXPECT_EQ(std::string(s->buffer + s->position, n), "\nworld\n");
    stream_close(s);
}

// A file larger than the buffer reads back exactly, across refills, with push-back at a
// refill boundary and a large block read straight past the buffer.
TEST_F(StreamTest, LongFileAcrossRefills) {
    std::string text;
    for (int i = 0; i < 3 * (int)STREAM_BUFFER_SIZE + 123; i++) text += (char)('a' + i % 23);
    put(path("big"), text);
    HostStream *s = stream_open(path("big").c_str(), "r");
    ASSERT_NE(s, nullptr);
    std::string got;
    for (u32 i = 0; i < STREAM_BUFFER_SIZE; i++) got += (char)stream_getc(s);
    int c = stream_getc(s);  // first byte of the second block
    EXPECT_EQ(stream_ungetc(c, s), c);
    std::string block(2 * STREAM_BUFFER_SIZE + 10, '\0');
    size_t n = stream_read(block.data(), block.size(), s);
    ASSERT_EQ(n, block.size());
    got += block;
    got += read_all(s);
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text);
    EXPECT_TRUE(stream_eof(s));
    stream_close(s);
}

// Reads and writes on one update stream stay in order without a seek between them.
TEST_F(StreamTest, UpdateStreamInterleavesReadsAndWrites) {
    put(path("u"), "0123456789");
    HostStream *s = stream_open(path("u").c_str(), "r+");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_getc(s), '0');
    EXPECT_EQ(stream_getc(s), '1');
    EXPECT_EQ(stream_getc(s), '2');
    EXPECT_EQ(stream_write("ab", 2, s), 2u);  // lands after "012", not after the buffer
    EXPECT_EQ(stream_tell(s), 5);
    EXPECT_EQ(stream_getc(s), '5');
    EXPECT_EQ(stream_tell(s), 6);
    EXPECT_EQ(stream_puts("Z", s), 0);
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(get(path("u")), "012ab5Z789");

    s = stream_open(path("u").c_str(), "r+");
    EXPECT_EQ(stream_write("XY", 2, s), 2u);
    EXPECT_EQ(stream_getc(s), '2');  // the pending "XY" is written before reading
    stream_close(s);
    EXPECT_EQ(get(path("u")), "XY2ab5Z789");
}

// Positions from each direction, seeks relative to a buffered read position, and a seek
// clearing the end of input.
TEST_F(StreamTest, SeekAndTell) {
    put(path("f"), "0123456789");
    HostStream *s = stream_open(path("f").c_str(), "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_tell(s), 0);
    for (int i = 0; i < 5; i++) stream_getc(s);
    EXPECT_EQ(stream_tell(s), 5);
    stream_ungetc('4', s);
    EXPECT_EQ(stream_tell(s), 4);
    stream_getc(s);
    EXPECT_EQ(stream_seek(s, -2, SEEK_CUR), 0);
    EXPECT_EQ(stream_getc(s), '3');
    EXPECT_EQ(stream_seek(s, 1, SEEK_SET), 0);
    EXPECT_EQ(stream_getc(s), '1');
    EXPECT_EQ(stream_seek(s, 0, SEEK_END), 0);
    EXPECT_EQ(stream_tell(s), 10);
    EXPECT_EQ(stream_getc(s), -1);
    EXPECT_TRUE(stream_eof(s));
    EXPECT_EQ(stream_seek(s, -1, SEEK_END), 0);
    EXPECT_FALSE(stream_eof(s));
    EXPECT_EQ(stream_getc(s), '9');
    errno = 0;
    EXPECT_EQ(stream_seek(s, -100, SEEK_SET), -1);
    EXPECT_EQ(errno, EINVAL);
    stream_close(s);

    s = stream_open(path("w").c_str(), "w");
    stream_write("hello", 5, s);
    EXPECT_EQ(stream_tell(s), 5);  // counts output still in the buffer
    EXPECT_EQ(stream_seek(s, 1, SEEK_SET), 0);
    stream_write("E", 1, s);
    stream_close(s);
    EXPECT_EQ(get(path("w")), "hEllo");
}

// Appended output goes to the end whatever the read position; "w" truncates.
TEST_F(StreamTest, AppendAndTruncateModes) {
    put(path("f"), "start\n");
    HostStream *s = stream_open(path("f").c_str(), "a");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_tell(s), 6);
    stream_puts("more\n", s);
    EXPECT_EQ(stream_tell(s), 11);
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(get(path("f")), "start\nmore\n");

    s = stream_open(path("f").c_str(), "a+");
    EXPECT_EQ(stream_getc(s), 's');  // reading starts at the beginning
    stream_puts("X", s);
    stream_close(s);
    EXPECT_EQ(get(path("f")), "start\nmore\nX");

    int fd = open(path("f").c_str(), O_WRONLY);
    s = stream_fdopen(fd, "a");
    ASSERT_NE(s, nullptr);
    stream_puts("Y", s);
    stream_close(s);
    EXPECT_EQ(get(path("f")), "start\nmore\nXY");

    s = stream_open(path("f").c_str(), "w");
    stream_close(s);
    EXPECT_EQ(get(path("f")), "");
}

// Reading a pipe: all data, then end of input; a pipe has no position.
TEST_F(StreamTest, ReadFromPipe) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const char text[] = "line1\nline2";
    ASSERT_EQ(write(fds[1], text, sizeof text - 1), (ssize_t)(sizeof text - 1));
    close(fds[1]);
    HostStream *s = stream_fdopen(fds[0], "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_fileno(s), fds[0]);
    EXPECT_EQ(stream_getc(s), 'l');
    errno = 0;
    EXPECT_EQ(stream_tell(s), -1);
    EXPECT_EQ(errno, ESPIPE);
    EXPECT_EQ(read_all(s), "ine1\nline2");
    EXPECT_TRUE(stream_eof(s));
    EXPECT_FALSE(stream_error(s));
    EXPECT_EQ(stream_close(s), 0);
}

// Buffered output that cannot be written is reported by the flush or the close.
TEST_F(StreamTest, WriteErrorReportedLater) {
    HostStream *s = stream_open("/dev/full", "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_write("x", 1, s), 1u);
    EXPECT_FALSE(stream_error(s));
    errno = 0;
    EXPECT_EQ(stream_flush(s), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(stream_error(s));
    EXPECT_EQ(stream_close(s), -1);  // an earlier failure is no clean close

    s = stream_open("/dev/full", "w");
    stream_puts("data", s);
    errno = 0;
    EXPECT_EQ(stream_close(s), -1);
    EXPECT_EQ(errno, ENOSPC);
}

// Failed opens leave errno; a stream refuses the direction it was not opened for.
TEST_F(StreamTest, OpenFailuresAndWrongDirection) {
    errno = 0;
    EXPECT_EQ(stream_open(path("none").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(stream_open(path("f").c_str(), "x"), nullptr);
    EXPECT_EQ(errno, EINVAL);

    put(path("f"), "abc");
    int fd = open(path("f").c_str(), O_RDONLY);
    errno = 0;
    EXPECT_EQ(stream_fdopen(fd, "w"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    close(fd);
    errno = 0;
    EXPECT_EQ(stream_fdopen(fd, "r"), nullptr);
    EXPECT_EQ(errno, EBADF);

    HostStream *s = stream_open(path("f").c_str(), "rb");
    errno = 0;
    EXPECT_EQ(stream_write("x", 1, s), 0u);
    EXPECT_EQ(errno, EBADF);
    stream_close(s);
    s = stream_open(path("f").c_str(), "w");
    EXPECT_EQ(stream_getc(s), -1);
    EXPECT_TRUE(stream_error(s));
    stream_close(s);
}

// Host queries made for the interpreter's own purposes keep errno.
TEST_F(StreamTest, HostQueriesKeepErrno) {
    put(path("f"), "abc");
    HostStream *s = stream_open(path("f").c_str(), "r");
    errno = EDOM;
    EXPECT_FALSE(host_is_terminal(stream_fileno(s)));
    EXPECT_FALSE(stream_is_terminal(s));
    EXPECT_EQ(errno, EDOM);
    stream_close(s);

    EXPECT_STREQ(host_error_text(ENOENT), strerror(ENOENT));
    EXPECT_STREQ(host_error_text(9999), "Error 9999");
    EXPECT_EQ(errno, EDOM);
}

TEST_F(StreamTest, TemporaryFilesAreUnique) {
    std::string t1 = path("wkXXXXXX"), t2 = t1;
    int fd1 = host_make_temp(t1.data());
    int fd2 = host_make_temp(t2.data());
    ASSERT_GE(fd1, 0);
    ASSERT_GE(fd2, 0);
    EXPECT_NE(t1, t2);
    EXPECT_EQ(t1.compare(0, t1.size() - 6, path("wk")), 0);
    struct stat st;
    EXPECT_EQ(stat(t1.c_str(), &st), 0);
    close(fd1);
    close(fd2);
}

// The process ends with every stream's output written; standard error is unbuffered.
TEST_F(StreamTest, ExitFlushesAndAbortReports) {
    std::string file = path("out");
    EXPECT_EXIT(
        {
            HostStream *s = stream_open(file.c_str(), "w");
            stream_puts("kept", s);
            host_exit(7);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(get(file), "kept");
    EXPECT_EXIT(
        {
            stream_puts("at once", host_stderr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "^at once$");
    EXPECT_EXIT(host_abort(), ::testing::ExitedWithCode(3), "^Abnormal program termination\n$");
}

}  // namespace
