/*
 * Checks that web replies and tool runs end in the same small set of failure kinds, and that a
 * failure leaves one log line. A web reply is fetched from a fake server and passed to
 * HttpClient::read; a tool run goes through ToolRunner::outputOf and then readStep. Both paths end
 * in the jsonObject reader, which decides whether a body that arrived is usable. The tables pair
 * each situation with the kind expected, where no kind means success.
 */
#include "platform/http_client.h"
#include "platform/logging.h"
#include "platform/step_result.h"
#include "platform/tool_locator.h"
#include "platform/tool_runner.h"

#include "support/fake_web_server.h"
#include "support/log_capture.h"
#include "support/temp_home.h"
#include "support/tool_folder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>

using namespace halvane;

namespace {

using test::LogCapture;

// An address on which nothing listens.
QUrl refusingAddress()
{
    // Listening without a port number lets the system pick a free one. Once closed, that port has
    // no listener, so connecting to it is refused at once instead of running into the time limit.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
}

HttpResponse fetch(const QUrl& url, int timeoutMs = 5000)
{
    // waitFor runs an event loop until the request is done, which lets the tests be ordinary
    // functions.
    return QCoro::waitFor(HttpClient::get(url, timeoutMs));
}

std::optional<QJsonObject> jsonObject(const QByteArray& body)
{
    // Text that is no JSON gives a null document, and a JSON array is no object either, so both
    // come back as no value.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? std::optional(document.object()) : std::nullopt;
}

} // namespace

TEST(StepResult, WebAnswersAreToldApartByKind)
{
    test::FakeWebServer server;
    server.on(QStringLiteral("/good"), test::FakeResponse::json(R"({"a":1})"));
    server.on(QStringLiteral("/garbage"), test::FakeResponse::json("<html>oops"));
    server.on(QStringLiteral("/gone"), test::FakeResponse::json("{}", 410));
    server.on(QStringLiteral("/broken"), test::FakeResponse::json(R"({"a":1})", 500));
    server.on(QStringLiteral("/denied"), test::FakeResponse::json("{}", 401));
    server.on(QStringLiteral("/silent"), test::FakeResponse::silence());
    // One byte more than the largest reply allowed. The body is all spaces, but it is the size
    // that the case is about.
    server.on(QStringLiteral("/big"), test::FakeResponse::json(QByteArray(HttpClient::kMaximumReplyBytes + 1, ' ')));
    const QString base = server.baseUrl();

    // The time limit belongs to the case: the silent address must run into its 300 ms, while the
    // big reply gets 20 seconds so that its size is what stops it.
    const struct {
        const char* name;
        QUrl url;
        int timeoutMs;
        std::optional<StepFailure> expected;
    } cases[] = {
        {"good JSON", QUrl(base + "/good"), 5000, std::nullopt},
        {"200 with a body that is no JSON", QUrl(base + "/garbage"), 5000, StepFailure::badReply},
        {"404", QUrl(base + "/nothing-here"), 5000, StepFailure::notFound},
        {"410", QUrl(base + "/gone"), 5000, StepFailure::notFound},
        {"500 with JSON", QUrl(base + "/broken"), 5000, StepFailure::badReply},
        {"401", QUrl(base + "/denied"), 5000, StepFailure::badReply},
        {"reply past its limit", QUrl(base + "/big"), 20'000, StepFailure::badReply},
        {"transfer time-out", QUrl(base + "/silent"), 300, StepFailure::timedOut},
        {"connection refused", refusingAddress(), 5000, StepFailure::unreachable},
        {"not a web address", QUrl(QStringLiteral("file:///etc/passwd")), 5000, StepFailure::unreachable},
    };
    for (const auto& c : cases) {
        const HttpResponse response = fetch(c.url, c.timeoutMs);
        const StepResult<QJsonObject> read =
            HttpClient::read<QJsonObject>(response, lcPlatform(), QStringLiteral("test"), jsonObject);
        EXPECT_EQ(read.failure(), c.expected) << c.name << ": " << qPrintable(response.failureDetail());
        // A bad reply may be found only by the reader, as with the 200 whose body is no JSON, so
        // the response itself is not asked about that kind. The other kinds are known before any
        // reading and must already be on the response.
        if (c.expected && *c.expected != StepFailure::badReply) {
            EXPECT_EQ(response.failure(), c.expected) << c.name;
        }
    }
}

TEST(StepResult, AnyStatusReadsErrorPagesButAnUnreadableOneKeepsItsStatusKind)
{
    test::FakeWebServer server;
    server.on(QStringLiteral("/teapot"), test::FakeResponse::json(R"({"a":2})", 418));
    const HttpResponse teapot = fetch(QUrl(server.baseUrl() + "/teapot"));
    // With anyStatus the body of a 418 is handed to the reader, and its value counts as a success.
    const auto page = HttpClient::read<QJsonObject>(teapot, lcPlatform(), QStringLiteral("test"), jsonObject,
                                                    HttpClient::Replies::anyStatus);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page->value(u"a").toInt(), 2);
    // Without anyStatus the same response fails on its status, although its body is good JSON.
    EXPECT_TRUE(HttpClient::bodyOf(teapot, lcPlatform(), QStringLiteral("test")).failedWith(StepFailure::badReply));

    const HttpResponse missing = fetch(QUrl(server.baseUrl() + "/missing"));
    // This reader turns every body down. The result is still notFound, from the 404, and not the
    // badReply an unreadable body gives under a good status.
    const auto notFound = HttpClient::read<QJsonObject>(missing, lcPlatform(), QStringLiteral("test"),
                                                        [](const QByteArray&) { return std::optional<QJsonObject>(); },
                                                        HttpClient::Replies::anyStatus);
    EXPECT_TRUE(notFound.failedWith(StepFailure::notFound));
}

TEST(StepResult, AFailureIsLoggedOnceWithoutItsAddressAndOnlyWhenAsked)
{
    EXPECT_FALSE(lcLyrics().isDebugEnabled()) << "quiet by default";
    EXPECT_TRUE(lcLyrics().isInfoEnabled());

    test::FakeWebServer server;
    // No route is set, so the server answers 404. The query carries a marker word that must not
    // turn up in the log.
    const HttpResponse response = fetch(QUrl(server.baseUrl() + "/search?q=x&token=SECRET"));
    {
        LogCapture capture;
        const auto read = HttpClient::read<QJsonObject>(response, lcLyrics(), QStringLiteral("LRCLIB search"), jsonObject);
        EXPECT_TRUE(read.failedWith(StepFailure::notFound));
        ASSERT_EQ(LogCapture::lines().size(), 1);
        const QString line = LogCapture::lines().first();
        EXPECT_TRUE(line.startsWith(u"halvane.lyrics LRCLIB search: not found")) << qPrintable(line);
        EXPECT_FALSE(line.contains(u"SECRET")) << qPrintable(line);
        EXPECT_FALSE(line.contains(u"127.0.0.1")) << qPrintable(line);
    }
    {
        // Here the request is made while the log is captured, so the single line expected covers
        // fetching and reading together.
        LogCapture capture;
        test::FakeWebServer good;
        good.on(QStringLiteral("/g"), test::FakeResponse::json("not json"));
        const HttpResponse garbage = fetch(QUrl(good.baseUrl() + "/g"));
        const auto read = HttpClient::read<QJsonObject>(garbage, lcLyrics(), QStringLiteral("step"), jsonObject);
        EXPECT_TRUE(read.failedWith(StepFailure::badReply));
        EXPECT_EQ(LogCapture::lines().size(), 1) << qPrintable(LogCapture::lines().join(u'\n'));
    }
}

namespace {

// Runs small scripts from a temporary tool folder, found by name through ToolLocator as the
// program would find them.
class ToolStepTest : public ::testing::Test {
protected:
    ToolRun run(const QString& name, int timeLimitMs = 5000)
    {
        // An empty name skips the search and gives an empty path, which is how the table asks for
        // a tool that is not there.
        const QString path = name.isEmpty() ? QString() : ToolLocator::locate(name);
        return ToolRunner::runBlocking(path, {}, timeLimitMs);
    }

    test::TempHome home;
    // Built from home, so it has to be declared after it.
    test::ToolFolder tools{home};
};

} // namespace

TEST_F(ToolStepTest, ToolRunsAreToldApartByKind)
{
    tools.addTool(QStringLiteral("good"), R"({"a":1})");
    tools.addTool(QStringLiteral("garbage"), "Traceback: something broke");
    // Prints good JSON but exits with 3, so the result depends only on whether the exit status
    // counts.
    tools.addTool(QStringLiteral("failing"), R"({"a":1})", 3);
    tools.addScript(QStringLiteral("hanging"), "exec sleep 30");
    // The shell prints its answer and then kills itself with a signal, so there is output but no
    // normal exit.
    tools.addScript(QStringLiteral("crashing"), "echo '{\"a\":1}'; kill -SEGV $$");

    using Status = ToolRun::ExitStatus;
    const struct {
        const char* tool;
        int timeLimitMs;
        Status status;
        std::optional<StepFailure> expected;
    } cases[] = {
        {"good", 5000, Status::mustBeZero, std::nullopt},
        {"garbage", 5000, Status::mustBeZero, StepFailure::badReply},
        {"failing", 5000, Status::mustBeZero, StepFailure::badReply},
        {"failing", 5000, Status::ignored, std::nullopt},
        {"crashing", 5000, Status::mustBeZero, StepFailure::badReply},
        {"crashing", 5000, Status::ignored, std::nullopt},
        {"hanging", 300, Status::mustBeZero, StepFailure::timedOut},
        {"", 5000, Status::mustBeZero, StepFailure::notFound},
    };
    for (const auto& c : cases) {
        const ToolRun ran = run(QString::fromLatin1(c.tool), c.timeLimitMs);
        // outputOf turns the run into bytes or a failure, and readStep passes only bytes on to the
        // reader. With Status::ignored the output of a failed or crashed run is read like any
        // other, but a time-out has no such case here.
        const StepResult<QJsonObject> read = readStep<QJsonObject>(
            ToolRunner::outputOf(ran, lcPlatform(), QStringLiteral("test"), c.status), jsonObject, lcPlatform(),
            QStringLiteral("test"));
        EXPECT_EQ(read.failure(), c.expected) << c.tool << ": " << qPrintable(ran.failureDetail());
    }
}

TEST_F(ToolStepTest, AToolThatCannotBeStartedIsNotFound)
{
    tools.addTool(QStringLiteral("tool"), "x");
    // The path is given directly, since the locator would not return a file that is not there.
    const ToolRun ran = ToolRunner::runBlocking(tools.path() + QStringLiteral("/no-such-tool"), {}, 5000);
    EXPECT_EQ(ran.outcome, ToolRun::Outcome::launchFailed);
    EXPECT_EQ(ran.failure(), StepFailure::notFound);

    // The run is over before capturing begins, so the one line expected comes from outputOf.
    LogCapture capture;
    EXPECT_TRUE(ToolRunner::outputOf(ran, lcNetEase(), QStringLiteral("ncm-cli play")).failedWith(StepFailure::notFound));
    // The text in brackets tells this apart from a tool that was never found, as both are of the
    // kind notFound.
    EXPECT_EQ(LogCapture::lines(), QStringList{QStringLiteral("halvane.netease ncm-cli play: not found (could not be started)")});
}
