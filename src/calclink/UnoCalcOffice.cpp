#include "UnoCalcOffice.h"

#include "UnoCalcDocument.h"
#include "UnoError.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <csignal>
#include <stdexcept>

using namespace css;
using rtl::OUString;
using uno::Reference;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

namespace {

// Starting an office with a new profile takes a while on a slow machine.
constexpr int StartSeconds = 90;
// An office asked to end writes its profile and ends; on a busy machine that takes seconds.
constexpr int EndSeconds = 60;

// The office's program folder: TAVRIMOOR_OFFICE_PROGRAM_DIR, the one this module was built
// against, or the folder of the soffice found on the path.
QString ProgramDir()
{
    const QString given = qEnvironmentVariable("TAVRIMOOR_OFFICE_PROGRAM_DIR");
    if (!given.isEmpty())
        return given;
    if (QFileInfo::exists(QStringLiteral(TAVRIMOOR_OFFICE_PROGRAM_DIR "/soffice")))
        return QStringLiteral(TAVRIMOOR_OFFICE_PROGRAM_DIR);
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return QString();
    return QFileInfo(QFileInfo(soffice).canonicalFilePath()).absolutePath();
}

// The private profile: TAVRIMOOR_CALC_PROFILE, else a folder in the user's cache.
QString ProfileDir()
{
    QString dir = qEnvironmentVariable("TAVRIMOOR_CALC_PROFILE");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
              QLatin1String("/tavrimoor/office-profile");
    QDir().mkpath(dir);
    return QFileInfo(dir).absoluteFilePath();
}

// Without a display the office cannot show a window; it then runs headless.
bool Headless()
{
    if (qEnvironmentVariableIntValue("TAVRIMOOR_CALC_HEADLESS") == 1)
        return true;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool ProcessRuns(pid_t Pid)
{
    return Pid > 0 && ::kill(Pid, 0) == 0;
}

beans::PropertyValue OfficeProperty(const char *Name, const uno::Any &Value)
{
    beans::PropertyValue p;
    p.Name = OUString::createFromAscii(Name);
    p.Value = Value;
    return p;
}

} // namespace

void TUnoCalcOffice::EnsureLocalContext()
{
    if (FLocal.is())
        return;
    const QString dir = ProgramDir();
    if (dir.isEmpty() || !QFileInfo::exists(dir + QLatin1String("/fundamentalrc")))
        throw std::runtime_error("No office program folder with a fundamentalrc was found");
    // The local UNO runtime takes its types and services from the office's own files.
    rtl::Bootstrap::set("URE_BOOTSTRAP", ToOU(QLatin1String("vnd.sun.star.pathname:") + dir +
                                              QLatin1String("/fundamentalrc")));
    UnoGuard("Starting the local UNO runtime failed",
             [&] { FLocal = cppu::defaultBootstrap_InitialComponentContext(); });
}

bool TUnoCalcOffice::Alive()
{
    if (!FDesktop.is())
        return false;
    try {
        FDesktop->getCurrentFrame();
        return true;
    } catch (const uno::Exception &) {
        // The office was closed or crashed since the last export.
        FDesktop.clear();
        FRemote.clear();
        return false;
    }
}

bool TUnoCalcOffice::TryResolve()
{
    try {
        Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(FLocal);
        const OUString url = ToOU(QLatin1String("uno:pipe,name=") + FPipe +
                                  QLatin1String(";urp;StarOffice.ComponentContext"));
        FRemote.set(resolver->resolve(url), UNO_QUERY_THROW);
        FDesktop = frame::Desktop::create(FRemote);
        return true;
    } catch (const connection::NoConnectException &) {
        return false;
    }
}

void TUnoCalcOffice::StartOffice()
{
    const QString soffice = ProgramDir() + QLatin1String("/soffice");
    FPipe = QLatin1String("tavrimoor-") + QUuid::createUuid().toString(QUuid::Id128);
    QStringList args{
        QLatin1String("-env:UserInstallation=") +
            QUrl::fromLocalFile(ProfileDir()).toString(QUrl::FullyEncoded),
        QLatin1String("--accept=pipe,name=") + FPipe +
            QLatin1String(";urp;StarOffice.ComponentContext"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nologo"),
        QStringLiteral("--nodefault"),
        QStringLiteral("--nolockcheck"),
    };
    FHeadless = Headless();
    if (FHeadless)
        args << QStringLiteral("--headless");
    qint64 pid = 0;
    // Detached: the office and the documents in it outlive this program.
    if (!QProcess::startDetached(soffice, args, QDir::homePath(), &pid))
        throw std::runtime_error(("Could not start " + soffice).toStdString());
    FPid = pid_t(pid);
}

bool TUnoCalcOffice::Connect()
{
    if (Alive())
        return false;
    EnsureLocalContext();
    return UnoGuard("Connecting to the office failed", [&] {
        // An office of an earlier export of this run may still accept.
        if (!FPipe.isEmpty() && TryResolve())
            return false;
        StartOffice();
        const QDeadlineTimer deadline(StartSeconds * 1000);
        while (!TryResolve()) {
            if (deadline.hasExpired())
                throw std::runtime_error("The office did not answer in time");
            QThread::msleep(100);
        }
        // When the profile was in use by an office of an earlier run, ours handed its
        // arguments over to that one and ended: the office then is not ours to close.
        return ProcessRuns(FPid);
    });
}

std::unique_ptr<ICalcDocument> TUnoCalcOffice::LoadDocument(const QString &Url, bool Hidden)
{
    return UnoGuard("Opening the document failed", [&]() -> std::unique_ptr<ICalcDocument> {
        Reference<frame::XComponentLoader> loader(FDesktop, UNO_QUERY_THROW);
        // A template's macros do not run when we open it.
        const beans::PropertyValue props[] = {
            // A headless office has no window to show; its shown documents crash it.
            OfficeProperty("Hidden", uno::Any(Hidden || FHeadless)),
            OfficeProperty("MacroExecutionMode", uno::Any(document::MacroExecMode::NEVER_EXECUTE))};
        Reference<lang::XComponent> component = loader->loadComponentFromURL(
            ToOU(Url), "_blank", 0, uno::Sequence<beans::PropertyValue>(props, 2));
        if (!component.is())
            throw std::runtime_error(("The office could not open " + Url).toStdString());
        Reference<sheet::XSpreadsheetDocument> doc(component, UNO_QUERY);
        if (!doc.is()) {
            Reference<util::XCloseable> closeable(component, UNO_QUERY);
            if (closeable.is())
                closeable->close(true);
            throw std::runtime_error((Url + " is not a spreadsheet").toStdString());
        }
        return std::make_unique<TUnoCalcDocument>(doc);
    });
}

void TUnoCalcOffice::Terminate()
{
    if (!FDesktop.is())
        return;
    try {
        FDesktop->terminate();
    } catch (const uno::RuntimeException &) {
        // The bridge goes down as the office ends.
    }
    FDesktop.clear();
    FRemote.clear();
    FPipe.clear();
    // terminate() answers before the office has ended. An office started meanwhile on the same
    // profile would hand its work to the ending one, whose documents then fail to load or save
    // ("Io Abort"): wait for ours to be gone.
    const QDeadlineTimer deadline(EndSeconds * 1000);
    while (ProcessRuns(FPid) && !deadline.hasExpired())
        QThread::msleep(50);
    FPid = 0;
}
