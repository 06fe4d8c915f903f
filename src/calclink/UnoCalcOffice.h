#pragma once

#include "output/spreadsheet/CalcOffice.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QString>

#include <sys/types.h>

// The office reached over UNO. Our own office process is started on first use with a private
// profile (so it never hands our documents to, or takes settings from, an office the user runs
// with the default profile) and accepts on a pipe whose name is new for each start; later exports
// of this run reuse it while it lives.
class TUnoCalcOffice : public ICalcOffice
{
public:
    bool Connect() override;
    std::unique_ptr<ICalcDocument> LoadDocument(const QString &Url, bool Hidden) override;
    void Terminate() override;

private:
    bool Alive();
    void EnsureLocalContext();
    bool TryResolve();
    void StartOffice();

    css::uno::Reference<css::uno::XComponentContext> FLocal;
    css::uno::Reference<css::uno::XComponentContext> FRemote;
    css::uno::Reference<css::frame::XDesktop2> FDesktop;
    QString FPipe;
    pid_t FPid = 0;
    bool FHeadless = false;
};
