/*
 * Finds the office link module by trying candidate files in order and hands out the interface its
 * entry function returns. The outcome, a link or the collected reasons for having none, sits in
 * one process-wide record, so later calls answer from it without touching the disk.
 */
#include "output/spreadsheet/CalcOfficeModule.h"

#include "output/spreadsheet/CalcOffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

constexpr const char *ModuleName = "libtavrimoor_calclink.so";

struct TLoaded
{
    bool tried = false;
    ICalcOffice *office = nullptr;
    QString why;
};

TLoaded &Loaded()
{
    static TLoaded loaded;
    return loaded;
}

} // namespace

QStringList TCalcOfficeModule::Candidates()
{
    QStringList files;
    const QString given = qEnvironmentVariable("TAVRIMOOR_CALC_MODULE");
    if (!given.isEmpty())
        files << given;
    // The program's folder is known only once the application object exists; before that, only the
    // environment variable can name a file.
    if (QCoreApplication::instance()) {
        const QDir dir(QCoreApplication::applicationDirPath());
        files << dir.filePath(QLatin1String(ModuleName))
              << dir.filePath(QLatin1String("../lib/tavrimoor/") + QLatin1String(ModuleName));
    }
    return files;
}

ICalcOffice *TCalcOfficeModule::Office(QString *Why)
{
    TLoaded &loaded = Loaded();
    if (!loaded.tried) {
        // Set before the search, so a failed search is remembered too and is not repeated in this
        // process.
        loaded.tried = true;
        QStringList tried;
        for (const QString &file : Candidates()) {
            // Never unloaded: the office link keeps its connection for the whole process.
            auto *lib = new QLibrary(file);
            lib->setLoadHints(QLibrary::ResolveAllSymbolsHint);
            if (!lib->load()) {
                tried << lib->errorString();
                delete lib;
                continue;
            }
            auto entry = reinterpret_cast<TCalcOfficeEntry>(lib->resolve(CalcOfficeEntryName));
            ICalcOffice *office = entry ? entry(CalcOfficeInterfaceVersion) : nullptr;
            if (office) {
                loaded.office = office;
                break;
            }
            tried << file + QLatin1String(": built for another version of the program");
            // Deleting a QLibrary does not unload its file, so a rejected module is unloaded
            // explicitly.
            lib->unload();
            delete lib;
        }
        loaded.why = tried.join(u'\n');
    }
    if (Why)
        *Why = loaded.why;
    return loaded.office;
}
