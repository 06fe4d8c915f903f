// The single-instance hand-over between real processes sharing a private runtime folder: a
// receiving copy (the program itself, a child of this suite running the server and the main
// window the program runs, or a child running the server alone) and a later copy (the program
// itself, or a child running the same check the program runs first).
#include "shell/instance/InstanceCheck.h"
#include "shell/instance/InstanceClient.h"
#include "shell/instance/InstanceMessage.h"
#include "shell/instance/InstanceServer.h"
#include "shell/instance/PeerCredentials.h"

#include "connections/connmanager/ZConnManager.h"
#include "foundation/dialogs/QtDialogProvider.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/mutex/NamedMutex.h"
#include "shell/mainwindow/MainForm.h"
#include "support/MainWindowTestSetup.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Exit codes of the later copy's child.
constexpr int kHandedOver = 0;
constexpr int kRunsOn = 10;
constexpr int kRunsOnAndListens = 11;
// The program started as a window of its own (it painted its main window).
constexpr int kProgramRanOn = 1000;

void appendLine(const QString &file, const QStringList &fields)
{
    QFile f(file);
    if (f.open(QIODevice::Append))
        f.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
}

// args: mode, record file. Modes: "record" (answers 1 when it got arguments, as the main
// window does when it opened something), "not-ready" (no trigger procedure yet), "slow"
// (records, then keeps the sender waiting), "busy" (its event loop starts only seconds after
// the sender connected), "other-uid" (a running copy of another user).
int receiverMain(const QStringList &args)
{
    const QString mode = args.value(0);
    const QString record = args.value(1);
    const TInstanceCheck::TResult first = TInstanceCheck::Run({}, QDir::currentPath());
    if (first.End || first.ListenFd < 0)
        return 3;
    TInstanceServer server;
    if (mode == QLatin1String("other-uid"))
        server.SetPeerCheck(
            [](uid_t peer) { return PeerCredentials::PeerAllowed(peer, ::getuid() + 1); });
    if (mode != QLatin1String("not-ready")) {
        SetInstanceTriggerProc([&](const TInstanceHandOver &h, const TInstanceSenderPresent &) {
            appendLine(record,
                       QStringList{QStringLiteral("trigger"), h.WorkingFolder} + h.Arguments);
            if (mode == QLatin1String("slow"))
                QThread::sleep(3);
            return !h.Arguments.isEmpty();
        });
    }
    QObject::connect(&server, &TInstanceServer::HandOverAnswered,
                     [&](const TInstanceHandOver &, bool handled) {
                         appendLine(record, {QStringLiteral("answered"), QString::number(handled)});
                     });
    QObject::connect(&server, &TInstanceServer::ConnectionRefused, [&](const QString &reason) {
        appendLine(record, {QStringLiteral("refused"), reason});
    });
    QObject::connect(&server, &TInstanceServer::HandOverDropped, [&](const TInstanceHandOver &) {
        appendLine(record, {QStringLiteral("dropped")});
    });
    if (!server.Adopt(first.ListenFd))
        return 4;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    if (mode == QLatin1String("busy"))
        QThread::sleep(3);
    return QCoreApplication::exec();
}
TAVRIMOOR_TEST_CHILD("instance-receiver", receiverMain);

// The hand-over's "Couldn't load file" box as the program shows it, with its own event loop:
// recorded, and answered once the answer file exists. Every other question is answered at once
// as Escape would (the login window of the post-start-up step).
class THandOverBoxes : public TScriptedDialogProvider
{
public:
    THandOverBoxes(QString record, QString answerFile)
        : FRecord(std::move(record)), FAnswerFile(std::move(answerFile))
    {}

    int MessageDialog(const TMessageDialogRequest &request) override
    {
        if (!request.text.startsWith(QLatin1String("Couldn't load file")))
            return TScriptedDialogProvider::MessageDialog(request);
        appendLine(FRecord, {QStringLiteral("box"), request.text});
        const QString answerFile = FAnswerFile;
        TestSupport::WhenModalOpens([answerFile](QWidget *box) {
            auto *poll = new QTimer(box);
            QObject::connect(poll, &QTimer::timeout, box, [answerFile, box, poll] {
                if (!QFile::exists(answerFile))
                    return;
                poll->stop();
                if (auto *dialog = qobject_cast<QDialog *>(box))
                    dialog->accept();
            });
            poll->start(20);
        });
        return FReal.MessageDialog(request);
    }

private:
    QString FRecord;
    QString FAnswerFile;
    TQtDialogProvider FReal;
};

// A running copy with the program's main window and server. args: record file, answer file.
// After the first hand-over it records its tabs and ends normally.
int mainWindowReceiverMain(const QStringList &args)
{
    const QString record = args.value(0);
    const QString answerFile = args.value(1);
    const TInstanceCheck::TResult first = TInstanceCheck::Run({}, QDir::currentPath());
    if (first.End || first.ListenFd < 0)
        return 3;
    PrepareMainWindowTest();
    THandOverBoxes dialogs(record, answerFile);
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    auto form = std::make_unique<TMainForm>(cm);
    form->TerminateApplication = [] {};
    form->show();
    TInstanceServer server;
    auto finish = [&](const QString &what) {
        QStringList tabs{QStringLiteral("tabs")};
        for (int i = 0; i < form->TabCount(); ++i)
            tabs << form->TabSheetCaption(i);
        appendLine(record, {what});
        appendLine(record, tabs);
        QTimer::singleShot(300, qApp, &QCoreApplication::quit);
    };
    QObject::connect(&server, &TInstanceServer::HandOverAnswered,
                     [&](const TInstanceHandOver &, bool) { finish(QStringLiteral("answered")); });
    QObject::connect(&server, &TInstanceServer::HandOverDropped,
                     [&](const TInstanceHandOver &) { finish(QStringLiteral("dropped")); });
    if (!server.Adopt(first.ListenFd))
        return 4;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    const int code = QCoreApplication::exec();
    form.reset();
    EndMainWindowTest();
    return code;
}
TAVRIMOOR_TEST_CHILD("instance-main-window", mainWindowReceiverMain);

// The later copy: the check the program runs first, with the child's arguments.
int senderMain(const QStringList &args)
{
    const TInstanceCheck::TResult result = TInstanceCheck::Run(args, QDir::currentPath());
    if (result.End)
        return result.ExitCode;
    return result.ListenFd >= 0 ? kRunsOnAndListens : kRunsOn;
}
TAVRIMOOR_TEST_CHILD("instance-sender", senderMain);

class InstanceHandOverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("runtime"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("registry"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("work"));
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("TAVRIMOOR_REGISTRY", dir.filePath("registry"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("TAVRIMOOR_HANDOVER_TIMEOUT_MS");
        record = dir.filePath("record.txt");
    }

    void TearDown() override
    {
        if (receiver.state() != QProcess::NotRunning) {
            receiver.kill();
            receiver.waitForFinished(30000);
        }
    }

    void startReceiver(const QString &mode)
    {
        startRunningCopy(TestSupport::executablePath(),
                         {"--tavrimoor-child=instance-receiver", mode, record}, "ready");
    }

    // Starts the running copy and waits until it prints `readyMark`.
    void startRunningCopy(const QString &program, const QStringList &args,
                          const QByteArray &readyMark)
    {
        receiver.setProcessEnvironment(env);
        receiver.setWorkingDirectory(dir.path());
        receiver.start(program, args);
        ASSERT_TRUE(receiver.waitForStarted(30000));
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains(readyMark) && waited.elapsed() < 60000 &&
               receiver.state() == QProcess::Running) {
            receiver.waitForReadyRead(1000);
            out += receiver.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains(readyMark)) << receiver.readAllStandardError().toStdString();
    }

    static QString programPath() { return QStringLiteral(TAVRIMOOR_BINARY_DIR "/app/tavrimoor"); }

    // The program as the later copy: its exit code, or kProgramRanOn once it shows a window of
    // its own (it is then ended).
    int runProgram(const QStringList &args, const QProcessEnvironment &environment)
    {
        QProcessEnvironment probed = environment;
        probed.insert("TAVRIMOOR_STARTUP_PROBE", "1");
        QProcess later;
        later.setProcessEnvironment(probed);
        later.setWorkingDirectory(dir.filePath("work"));
        later.start(programPath(), args);
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 120000) {
            if (later.waitForFinished(200))
                return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -2;
            out += later.readAllStandardOutput();
            if (out.contains("tavrimoor-startup: painted")) {
                later.kill();
                later.waitForFinished(30000);
                return kProgramRanOn;
            }
        }
        later.kill();
        later.waitForFinished(30000);
        return -1;
    }

    int runLaterCopy(const QString &program, const QStringList &args,
                     const QProcessEnvironment &environment)
    {
        QProcess later;
        later.setProcessEnvironment(environment);
        later.setWorkingDirectory(dir.filePath("work"));
        later.start(program, args);
        if (!later.waitForFinished(120000)) {
            later.kill();
            later.waitForFinished();
            return -1;
        }
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -2;
    }

    // Starts a later copy and waits until the running copy records `kind` for it.
    bool startLaterUntilRecorded(QProcess &later, const QString &program, const QStringList &args,
                                 const QString &kind)
    {
        later.setProcessEnvironment(env);
        later.setWorkingDirectory(dir.filePath("work"));
        later.start(program, args);
        if (!later.waitForStarted(30000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!recordHas(kind) && waited.elapsed() < 60000)
            QThread::msleep(20);
        return recordHas(kind);
    }

    int runSender(const QStringList &args) { return runSender(args, env); }
    int runSender(const QStringList &args, const QProcessEnvironment &environment)
    {
        return runLaterCopy(TestSupport::executablePath(),
                            QStringList{"--tavrimoor-child=instance-sender"} + args, environment);
    }

    // The receiver's record once it has answered or refused (a bounded wait on its file).
    QList<QStringList> recordAfterAnswer()
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QList<QStringList> lines = readRecord();
            for (const QStringList &line : lines) {
                if (line.value(0) == "answered" || line.value(0) == "refused" ||
                    line.value(0) == "dropped")
                    return lines;
            }
            if (waited.elapsed() > 60000)
                return lines;
            QThread::msleep(20);
        }
    }

    QList<QStringList> readRecord() const
    {
        QList<QStringList> lines;
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.isEmpty())
                lines.append(QString::fromUtf8(line).split('\t'));
        }
        return lines;
    }

    bool recordHas(const QString &kind) const
    {
        for (const QStringList &line : readRecord()) {
            if (line.value(0) == kind)
                return true;
        }
        return false;
    }

    QTemporaryDir dir;
    QProcessEnvironment env;
    QString record;
    QProcess receiver;
};

TEST_F(InstanceHandOverTest, TheProgramHandsItsFilesOverAsAbsoluteNamesAndExitsWithZero)
{
    startReceiver("record");
    const QString program = QStringLiteral(TAVRIMOOR_BINARY_DIR "/app/tavrimoor");
    ASSERT_TRUE(QFile::exists(program));
    EXPECT_EQ(runLaterCopy(program, {"a.sql", "sub/b c.sql", "-a:run.sql", "-m"}, env), 0);
    const QString work = dir.filePath("work");
    const QList<QStringList> lines = recordAfterAnswer();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), (QStringList{"trigger", work, work + "/a.sql", work + "/sub/b c.sql",
                                          "-a:" + work + "/run.sql", "-m"}));
    EXPECT_EQ(lines.last(), (QStringList{"answered", "1"}));
}

TEST_F(InstanceHandOverTest, WithoutArgumentsTheRunningCopyAnswersNoAndTheLaterCopyRunsOn)
{
    startReceiver("record");
    EXPECT_EQ(runSender({}), kRunsOn);
    const QList<QStringList> lines = recordAfterAnswer();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), (QStringList{"trigger", dir.filePath("work")}));
    EXPECT_EQ(lines.at(1), (QStringList{"answered", "0"}));
}

TEST_F(InstanceHandOverTest, MinusSInAnyFormStartsASecondCopyWithoutHandingOver)
{
    startReceiver("record");
    for (const char *skip : {"-s", "-S", "-sx"}) {
        EXPECT_EQ(runSender({QString::fromLatin1(skip), "a.sql"}), kRunsOn) << skip;
        EXPECT_EQ(runSender({"a.sql", QString::fromLatin1(skip)}), kRunsOn) << skip;
    }
    // The receiver is still there and answers the next copy.
    EXPECT_EQ(runSender({"a.sql"}), kHandedOver);
    const QList<QStringList> lines = recordAfterAnswer();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).value(2), dir.filePath("work/a.sql"));
}

// A "-x" start ends with its own script's status, and a script runs on the login its command
// line names: neither is handed to the running copy. A "-x" copy never listens either, so no
// later start hands its files to a copy about to end. Plain files are still handed over.
TEST_F(InstanceHandOverTest, AMinusXStartOrAScriptWithALoginRunsInACopyOfItsOwn)
{
    EXPECT_EQ(runSender({"-a:run.sql", "-x"}), kRunsOn) << "no running copy: it does not listen";
    startReceiver("record");
    EXPECT_EQ(runSender({"-u:maria", "-a:run.sql", "-x"}), kRunsOn);
    EXPECT_EQ(runSender({"-X", "a.sql"}), kRunsOn);
    EXPECT_EQ(runSender({"-u:maria", "-a:run.sql"}), kRunsOn);
    EXPECT_TRUE(readRecord().isEmpty());
    EXPECT_EQ(runSender({"-u:maria", "a.sql"}), kHandedOver);
    const QList<QStringList> lines = recordAfterAnswer();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).value(3), dir.filePath("work/a.sql"));
}

// The running copy dies after taking the request and before answering: its socket is left
// behind, and the later copy takes its place instead of failing.
TEST_F(InstanceHandOverTest, ACopyThatDiesBeforeAnsweringIsReplaced)
{
    startReceiver("slow");
    QProcess later;
    ASSERT_TRUE(startLaterUntilRecorded(later, TestSupport::executablePath(), {"--tavrimoor-child=instance-sender", "a.sql"}, "trigger"));
    receiver.kill();
    receiver.waitForFinished(30000);
    ASSERT_TRUE(later.waitForFinished(60000));
    EXPECT_EQ(later.exitCode(), kRunsOnAndListens) << later.readAllStandardError().toStdString();
}

TEST_F(InstanceHandOverTest, APeerOfAnotherUserIsRefusedAndTheLaterCopyRunsOn)
{
    startReceiver("other-uid");
    EXPECT_EQ(runSender({"a.sql"}), kRunsOn);
    const QList<QStringList> lines = recordAfterAnswer();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.at(0).value(0), "refused");
    EXPECT_TRUE(lines.at(0).value(1).contains(QString::number(::getuid())));
}

TEST_F(InstanceHandOverTest, BeforeTheMainWindowIsReadyTheLaterCopyRunsOn)
{
    startReceiver("not-ready");
    EXPECT_EQ(runSender({"a.sql"}), kRunsOn);
    const QList<QStringList> lines = recordAfterAnswer();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.at(0), (QStringList{"answered", "0"}));
}

// One of the two copies acts, never both. A running copy that has taken the request keeps the
// later copy waiting past the hand-over timeout; one that has not taken it in time drops it,
// and the later copy starts on its own.
TEST_F(InstanceHandOverTest, ARequestTakenInTimeIsActedOnByTheRunningCopyOnly)
{
    QProcessEnvironment quick = env;
    quick.insert("TAVRIMOOR_HANDOVER_TIMEOUT_MS", "300");
    startReceiver("slow");
    EXPECT_EQ(runProgram({"a.sql"}, quick), 0);
    const QList<QStringList> lines = recordAfterAnswer();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).value(0), "trigger");
    EXPECT_EQ(lines.at(1), (QStringList{"answered", "1"}));
}

TEST_F(InstanceHandOverTest, ARequestNotTakenInTimeIsDroppedAndTheLaterCopyStarts)
{
    QProcessEnvironment quick = env;
    quick.insert("TAVRIMOOR_HANDOVER_TIMEOUT_MS", "300");
    startReceiver("busy");
    EXPECT_EQ(runProgram({"a.sql"}, quick), kProgramRanOn);
    const QList<QStringList> lines = recordAfterAnswer();
    EXPECT_EQ(lines, (QList<QStringList>{{"dropped"}}));
}

// Another later copy holds the mutex for longer than the wait: this one ends without handing
// over, as a copy that handed over does, unless "-s" asks for a copy of its own.
TEST_F(InstanceHandOverTest, ALaterCopyThatCannotGetTheHandOverMutexEnds)
{
    startReceiver("record");
    const QByteArray savedRegistry = qgetenv("TAVRIMOOR_REGISTRY");
    qputenv("TAVRIMOOR_REGISTRY", dir.filePath("registry").toLocal8Bit());
    TNamedMutex held(QStringLiteral("KorvaneTavrimoorApp"));
    const TWaitResult taken = held.WaitFor(60000);
    QProcessEnvironment quick = env;
    quick.insert("TAVRIMOOR_MUTEX_TIMEOUT_MS", "200");
    int ends = -1;
    int skips = -1;
    if (taken == wrSignaled) {
        ends = runProgram({"a.sql"}, quick);
        skips = runSender({"-s", "a.sql"}, quick);
        held.Release();
    }
    qputenv("TAVRIMOOR_REGISTRY", savedRegistry);
    ASSERT_EQ(taken, wrSignaled);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(skips, kRunsOn);
    EXPECT_TRUE(readRecord().isEmpty());
}

// A question the hand-over asked is answered after the later copy has gone: the running copy
// goes on (its unsaved tabs with it) and opens nothing more for the copy that left.
TEST_F(InstanceHandOverTest, AnsweringAHandOverQuestionAfterTheSenderWentKeepsTheRunningCopy)
{
    const QString answer = dir.filePath("answer");
    startRunningCopy(TestSupport::executablePath(),
                     {"--tavrimoor-child=instance-main-window", record, answer}, "ready");
    QFile b(dir.filePath("work/b.sql"));
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("select 2;\n");
    b.close();

    QProcess later;
    ASSERT_TRUE(startLaterUntilRecorded(later, programPath(), {"missing.sql", "b.sql"}, "box"));
    later.kill();
    later.waitForFinished(30000);
    QFile(answer).open(QIODevice::WriteOnly);

    ASSERT_TRUE(receiver.waitForFinished(60000));
    EXPECT_EQ(receiver.exitStatus(), QProcess::NormalExit)
        << receiver.readAllStandardError().toStdString();
    EXPECT_EQ(receiver.exitCode(), 0);
    const QList<QStringList> lines = readRecord();
    const QString missing = dir.filePath("work/missing.sql");
    EXPECT_EQ(lines, (QList<QStringList>{
                         {"box", "Couldn't load file: " + missing}, {"answered"}, {"tabs"}}));
}

// A copy started while the running copy shows its login window hands its file over.
TEST_F(InstanceHandOverTest, ACopyStartedDuringTheLoginWindowHandsOver)
{
    env.insert("TAVRIMOOR_STARTUP_PROBE", "1");
    startRunningCopy(programPath(), {}, "tavrimoor-startup: painted");
    QFile a(dir.filePath("work/a.sql"));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("select 1;\n");
    a.close();
    EXPECT_EQ(runProgram({"a.sql"}, env), 0);
}

TEST_F(InstanceHandOverTest, ASocketLeftByACopyThatDiedIsReplaced)
{
    // A socket file nobody listens on, as a killed copy leaves it.
    const QString folder = dir.filePath("runtime/tavrimoor");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = folder + "/instance";
    {
        const int fd = ListenOnLocalSocket(path);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFile::exists(path));
    TInstanceClient probe;
    ASSERT_EQ(probe.Connect(path), TInstanceClient::crRefused);

    EXPECT_EQ(runSender({"a.sql"}), kRunsOnAndListens);
    // The copy after it finds the receiver that now holds the path.
    startReceiver("record");
    EXPECT_EQ(runSender({"b.sql"}), kHandedOver);
}

// In one process: the server answers what the trigger procedure says, refuses foreign bytes,
// and the client reads the answer.
std::optional<char> exchangeOnThread(const QString &path, const QByteArray &request)
{
    std::optional<char> reply;
    bool done = false;
    std::thread client([&] {
        TInstanceClient c;
        char answer = 0;
        if (c.Connect(path) == TInstanceClient::crConnected &&
            c.HandOver(request, 30000, answer) == TInstanceClient::erAnswered)
            reply = answer;
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    client.join();
    return reply;
}

TEST(InstanceServer, AnswersWithTheTriggerProcedureAndRefusesForeignBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("instance");
    TInstanceServer server;
    ASSERT_TRUE(server.Adopt(ListenOnLocalSocket(path)));
    QList<TInstanceHandOver> received;
    SetInstanceTriggerProc([&](const TInstanceHandOver &h, const TInstanceSenderPresent &) {
        received.append(h);
        return true;
    });
    const TInstanceHandOver handOver{"/w", {"/w/a.sql"}};
    EXPECT_EQ(exchangeOnThread(path, InstanceMessage::Encode(handOver)),
              std::optional<char>(InstanceMessage::ReplyHandled));
    EXPECT_EQ(received, QList<TInstanceHandOver>{handOver});

    QStringList refusals;
    QObject::connect(&server, &TInstanceServer::ConnectionRefused,
                     [&](const QString &why) { refusals << why; });
    EXPECT_EQ(exchangeOnThread(path, "GET / HTTP/1.0\r\n\r\n"), std::nullopt);
    EXPECT_EQ(refusals.size(), 1);
    EXPECT_EQ(received.size(), 1);

    SetInstanceTriggerProc({});
    EXPECT_EQ(exchangeOnThread(path, InstanceMessage::Encode(handOver)),
              std::optional<char>(InstanceMessage::ReplyNotHandled));
}

TEST(InstanceServer, ItsSocketFileGoesWithIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("instance");
    {
        TInstanceServer server;
        ASSERT_TRUE(server.Adopt(ListenOnLocalSocket(path)));
        EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
