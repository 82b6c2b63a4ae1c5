#include "core/runtime/log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/log_capture.h"

namespace log_test {

namespace {

const std::string kPreamble = "Vantorix Brimhold encountered a fatal error.\n\nPart of the log follows:\n\n";

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitLog(15);
        stream_ = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        SetLogExitBox(false, false);
        stream_.reset();
    }

    std::string Streamed() { return stream_->text(); }

    static std::string ExitText(bool fatal, size_t size = LOG_EXIT_TEXT_SIZE)
    {
        std::vector<char> buf(size);
        size_t len = BuildLogExitText(buf.data(), buf.size(), fatal);
        EXPECT_EQ(len, std::strlen(buf.data()));
        return std::string(buf.data(), len);
    }

    static std::string Lines(int from, int to)
    {
        std::string out;
        for (int i = from; i <= to; ++i)
            out += "line " + std::to_string(i) + "\n";
        return out;
    }

    std::unique_ptr<LogCapture> stream_;
};

TEST_F(LogTest, RingKeepsOnlyFatalAndErrorLines)
{
    LogMessage(log_Fatal, "fatal %d", 1);
    LogMessage(log_Warning, "warning");
    LogMessage(log_Debug, "debug");
    LogMessage(log_Error, "error %s", "two");
    LogMessage(6, "never printed");
    EXPECT_EQ(Streamed(), "fatal 1\nwarning\ndebug\nerror two\n");
    EXPECT_EQ(ExitText(false), "fatal 1\nerror two\n");
    EXPECT_EQ(ExitText(true), kPreamble + "fatal 1\nerror two\n");
}

// A player's terminal shows the warnings and errors; the information and
// debug lines go to the log only when it is a file or a pipe.
TEST_F(LogTest, TheStreamLevelKeepsTheTerminalToWarningsAndErrors)
{
    struct Case {
        bool terminal;
        const char* wanted;
        int level;
    } const cases[] = {
        {true, nullptr, log_Warning}, {false, nullptr, log_Debug}, {true, "", log_Warning},
        {true, "5", log_Debug},       {false, "2", log_Error},     {true, "9", log_Warning},
        {true, "4x", log_Warning},    {false, "0", log_Debug},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConsoleLogLevel(c.terminal, c.wanted), c.level)
            << c.terminal << " " << (c.wanted ? c.wanted : "(none)");

    EXPECT_EQ(GetLogStreamLevel(), log_Debug);
    SetLogLevel(log_Error);
    const int old = SetLogStreamLevel(ConsoleLogLevel(true, nullptr));
    LogMessage(log_Fatal, "banner");
    LogMessage(log_Info, "loading a resource");
    LogMessage(log_Debug, "a handler");
    LogMessage(log_Warning, "a warning");
    LogMessageDeferred(log_Info, "a deferred note");
    LogMessage(log_Error, "an error");
    SetLogStreamLevel(old);
    EXPECT_EQ(Streamed(), "banner\na warning\nan error\n");
    // The kept lines do not depend on what the stream shows.
    EXPECT_EQ(ExitText(false), "banner\nan error\n");
}

TEST_F(LogTest, CaptureLimitKeepsTheNewestLines)
{
    for (int i = 1; i <= 20; ++i)
        LogMessage(log_Error, "line %d", i);
    EXPECT_EQ(ExitText(false), Lines(6, 20));

    SetLogCaptureLines(3);
    EXPECT_EQ(ExitText(false), Lines(18, 20));
    SetLogCaptureLines(0);  // clamped to 1
    EXPECT_EQ(ExitText(false), Lines(20, 20));

    // The whole ring, wrapping round several times.
    SetLogCaptureLines(1000);  // clamped to 128
    for (int i = 21; i <= 400; ++i)
        LogMessage(log_Error, "line %d", i);
    EXPECT_EQ(ExitText(false), Lines(273, 400));
}

TEST_F(LogTest, LongMessagesAreCutAt1023Characters)
{
    std::string longText(2000, 'x');
    LogMessage(log_Error, "%s", longText.c_str());
    std::string expected(1023, 'x');
    EXPECT_EQ(Streamed(), expected + "\n");
    EXPECT_EQ(ExitText(false), expected + "\n");
}

TEST_F(LogTest, DeferredLineJoinsTheRingBeforeTheNextLine)
{
    LogMessage(log_Error, "first");
    LogMessageDeferred(log_Error, "deferred");
    EXPECT_EQ(Streamed(), "first\ndeferred\n") << "printed at once";
    LogMessage(log_Error, "second");
    EXPECT_EQ(ExitText(false), "first\ndeferred\nsecond\n");

    // A deferred debug line is printed but never kept.
    LogMessageDeferred(log_Debug, "quiet");
    LogMessage(log_Error, "third");
    EXPECT_EQ(ExitText(false), "first\ndeferred\nsecond\nthird\n");
}

TEST_F(LogTest, PendingDeferredLineEndsTheExitTextAndIsTaken)
{
    LogMessage(log_Error, "kept");
    LogMessageDeferred(log_Fatal, "pending");
    EXPECT_EQ(ExitText(false), "kept\npending");
    EXPECT_EQ(ExitText(false), "kept\n") << "the deferred line was taken";
}

TEST_F(LogTest, ExitTextCutsTheLineThatDoesNotFit)
{
    LogMessage(log_Error, "0123456789abcdef");
    LogMessage(log_Error, "next");
    // Room for the preamble and 10 more characters.
    std::string text = ExitText(true, kPreamble.size() + 11);
    EXPECT_EQ(text, kPreamble + "012345678\n");

    // A deferred line is cut without a newline.
    LogMessageDeferred(log_Error, "deferred");
    EXPECT_EQ(ExitText(false, 16 + 1 + 5 + 1 + 4), "0123456789abcdef\nnext\ndefe");
}

TEST_F(LogTest, ExitTextHoldsAtMost16383Characters)
{
    SetLogCaptureLines(128);
    std::string line(1023, 'y');
    for (int i = 0; i < 128; ++i)
        LogMessage(log_Error, "%s", line.c_str());
    std::string text = ExitText(true);
    ASSERT_EQ(text.size(), 16383u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.compare(0, kPreamble.size(), kPreamble), 0);
}

// Without a display the kept lines are not written again: the log stream
// had each of them when it was logged, and a terminal shows each once.
TEST_F(LogTest, ExitHandlerWithoutADisplayRepeatsNothing)
{
    ASSERT_EQ(setenv("VRN_NO_MESSAGE_BOX", "1", 1), 0);
    LogMessage(log_Fatal, "boom");
    SetLogExitBox(true, true);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ShowLogAtExit();
    ShowLogAtExit();  // switched off by the first call
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Streamed(), "boom\n");
    EXPECT_EQ(ExitText(true), kPreamble + "boom\n") << "the box's text is still there for a display";

    LogMessage(log_Error, "after");
    SetLogExitBox(false, true);
    testing::internal::CaptureStderr();
    ShowLogAtExit();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a switched-off box reports nothing";
    InitLogLock();
}

TEST_F(LogTest, ConcurrentLoggingKeepsWholeLines)
{
    InitLogLock();
    SetLogCaptureLines(128);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                LogMessage(log_Error, "thread %d message %03d", t, i);
        });
    for (std::thread& th : threads)
        th.join();
    std::string text = ExitText(false);
    int lines = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        ASSERT_NE(end, std::string::npos);
        std::string line = text.substr(pos, end - pos);
        EXPECT_EQ(line.size(), std::strlen("thread 0 message 000")) << line;
        ++lines;
        pos = end + 1;
    }
    EXPECT_EQ(lines, 128);
}

// Each line reaches the log file when it is logged: a process killed right
// after logging (as by a crash) leaves every line it logged in the file, for
// a file set as the log stream as for standard error reopened onto the file
// (--logfile), where other writers to standard error get whole lines too.
TEST(LogFileTest, EveryLineLoggedBeforeAKillIsInTheFile)
{
    for (const bool reopenStderr : {false, true}) {
        char path[] = "/tmp/vrn-log-test-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(20);  // a hang ends otherwise than by the kill
            InitLog(15);
            if (reopenStderr) {
                if (!OpenLogFile(path))
                    _exit(3);
            } else {
                FILE* file = std::fopen(path, "w");
                if (!file)
                    _exit(3);
                SetLogStream(file);
            }
            LogMessage(log_Fatal, "argv[0] = [%s]", "vantorix");
            LogMessage(log_Info, "Main menu shown.");
            LogMessage(log_Debug, "a debug line");
            LogMessageDeferred(log_Error, "a line from the mutex code");
            if (reopenStderr)
                std::fputs("written to standard error\n", stderr);
            raise(SIGKILL);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        unlink(path);
        EXPECT_EQ(text.str(), std::string("argv[0] = [vantorix]\nMain menu shown.\na debug line\n"
                                          "a line from the mutex code\n") +
                                  (reopenStderr ? "written to standard error\n" : ""))
            << (reopenStderr ? "standard error reopened" : "log stream set");
    }
}

}  // namespace

}  // namespace log_test
