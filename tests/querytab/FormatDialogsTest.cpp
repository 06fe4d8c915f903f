// The number and the date/time format dialogs offscreen: their layout per type, picking a
// common format, the help balloon, and the history kept in the registry through OK and Cancel.
#include "querytab/rundialogs/DateFormatForm.h"
#include "querytab/rundialogs/FormatNumberForm.h"
#include "querytab/rundialogs/HelpPopupForm.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/settings/RegistryLock.h"
#include "platform/registry/Registry.h"
#include "support/RegistryEditedElsewhere.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("Software\\Korvane\\Tavrimoor\\FormatEntry");
const QString kName = QStringLiteral("FormatHist");
const TFormatEntryOptions kBoth(feoAllowNones | feoShowUseInFuture);

QString Stored()
{
    return ReadLockedRegString(kKey, kName);
}

// Builds the stored form of a history: character 31 between the formats of one kind, character 30
// between dates and times. An empty list leaves its side empty, so a history with dates alone
// still ends in character 30.
QString History(const QStringList &dates, const QStringList &times)
{
    return dates.join(QChar(31)) + QChar(30) + times.join(QChar(31));
}

QStringList Items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Makes the line with this text current; when no line matches, the current item stays as it was.
void SelectLine(QTreeWidget *list, const QString &format)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == format)
            list->setCurrentItem(list->topLevelItem(i));
}

// With TAVRIMOOR_SCREENSHOT set, a picture of the window for a look by eye.
void Shot(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(folder + "/" + name);
}

// Hands the widget a focus-out event without moving the real focus. sendEvent returns after the
// event was handled, so a test can check the effect on its next line.
void FocusOut(QWidget *w)
{
    QFocusEvent event(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(w, &event);
}

class FormatDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removes what an earlier test stored, so that each test starts without a history.
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
    }
    TScriptedDialogProvider dialogs;
    // Takes dialogs by reference and so has to be declared after it: members are built in this
    // order and destroyed in reverse.
    TDialogProviderScope scope{dialogs};
};

} // namespace

TEST_F(FormatDialogsTest, NumberDialogRoundTripsItsChoicesAndStopsAtAHundredPlaces)
{
    TFormatNumberForm form;
    TColumnFormatNumeric in;
    in.DecimalPlaces = 4;
    in.CurrencySymbol = true;
    form.SetCurrentFormat(in);
    TColumnFormatNumeric out;
    // Set opposite to what the form was given, so that the false expected below proves
    // GetCurrentFormat writes the field.
    out.ThousandSeparator = true;
    form.GetCurrentFormat(out);
    EXPECT_EQ(out.DecimalPlaces, 4);
    EXPECT_FALSE(out.ThousandSeparator);
    EXPECT_TRUE(out.CurrencySymbol);

    form.show();
    Shot(form, "numberformat.png");
    QLineEdit *edit = form.DecimalPlacesSpinEdit->findChild<QLineEdit *>();
    ASSERT_TRUE(edit);
    // With the text selected the first key replaces it, so the value comes from the typed digits
    // alone: 1, 10, and then 101 would pass the limit of 100.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("101"));
    EXPECT_EQ(form.DecimalPlacesSpinEdit->value(), 10) << "the third digit is refused";
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("100"));
    EXPECT_EQ(form.DecimalPlacesSpinEdit->value(), 100);
}

TEST_F(FormatDialogsTest, EachTypeShowsItsGroupsAndOnlyTimestampsOfferNone)
{
    struct Case
    {
        TFormatEntryType type;
        TFormatEntryOptions options;
        bool date, time, nones, panel;
    };
    // The first two rows ask for None as well and must not get it, since a date or a time alone
    // offers none. The last row shows that a timestamp without the options loses both None and the
    // panel.
    const Case cases[] = {
        {fetDate, kBoth, true, false, false, true},
        {fetTime, kBoth, false, true, false, true},
        {fetTimestamp, kBoth, true, true, true, true},
        {fetTimestamp, TFormatEntryOptions(), true, true, false, false},
    };
    for (const Case &c : cases) {
        TDateFormatForm form;
        form.Setup(c.type, c.options, QString(), QString());
        form.show();
        // Applies the layout at once, so that the widths measured below belong to the groups now
        // shown.
        form.layout()->activate();
        Shot(form, QStringLiteral("dateformat-%1-%2.png").arg(int(c.type)).arg(int(c.options)));
        EXPECT_EQ(form.DateGroupBox->isVisible(), c.date) << c.type;
        EXPECT_EQ(form.TimeGroupBox->isVisible(), c.time) << c.type;
        EXPECT_EQ(form.UseForFuturetPanel->isVisible(), c.panel) << c.type;
        for (QTreeWidget *list : {form.CommonDateFormats, form.CommonTimeFormats})
            EXPECT_EQ(list->topLevelItem(0)->text(0) == "None", c.nones) << c.type;
        // One group wide for a date or a time alone.
        const QMargins m = form.layout()->contentsMargins();
        const QGroupBox *shown = c.type == fetTime ? form.TimeGroupBox : form.DateGroupBox;
        if (c.type != fetTimestamp)
            EXPECT_EQ(form.width(), shown->width() + m.left() + m.right()) << c.type;
        else
            EXPECT_GT(form.width(), form.DateGroupBox->width() + form.TimeGroupBox->width());
    }
}

TEST_F(FormatDialogsTest, PickingACommonFormatFillsTheBoxAndItsSample)
{
    TDateFormatForm form;
    form.Setup(fetTimestamp, kBoth, QString(), QString());
    form.show();
    SelectLine(form.CommonTimeFormats, "HH:NN:SS");
    // Space picks the current line; a double click, used for the date below, does the same.
    QTest::keyClick(form.CommonTimeFormats, Qt::Key_Space);
    EXPECT_EQ(form.GetTimeFormat(), "HH:NN:SS");
    // Two digits for each of the three parts and two colons make 8 characters at any time of day,
    // so the check does not depend on the clock.
    EXPECT_EQ(form.SampleTimeLabel->text().size(), 8);

    SelectLine(form.CommonDateFormats, "None");
    emit form.CommonDateFormats->itemDoubleClicked(form.CommonDateFormats->currentItem(), 0);
    EXPECT_EQ(form.GetDateFormat(), "None");
    EXPECT_EQ(form.SampleDateLabel->text(), "") << "None shows no sample";
    // A date of None drops out of the joined format together with the blank that would follow it.
    EXPECT_EQ(form.GetTimestampFormat(), "HH:NN:SS");

    form.SetDateFormat(QString());
    EXPECT_FALSE(form.SampleDateLabel->text().isEmpty()) << "today in the default form";

    // Without a selected line here the check after the focus change would pass for no reason.
    ASSERT_FALSE(form.CommonDateFormats->selectedItems().isEmpty());
    FocusOut(form.CommonDateFormats);
    EXPECT_TRUE(form.CommonDateFormats->selectedItems().isEmpty()) << "leaving clears it";
}

TEST_F(FormatDialogsTest, HelpButtonTogglesTheBalloonBelowItsBox)
{
    TDateFormatForm form;
    form.Setup(fetTimestamp, kBoth, QString(), QString());
    form.show();
    // Fetched once and used for both help buttons: the two texts take turns in the same window.
    THelpPopupForm *balloon = form.HelpPopup();
    form.TimeFormatHelpButton->click();
    ASSERT_TRUE(balloon->isVisible());
    EXPECT_TRUE(balloon->HelpTextLabel->text().startsWith(
        "Use these format specifiers to make a complete time format string."));
    EXPECT_TRUE(balloon->HelpTextLabel->text().endsWith("hh:nn am/pm     02:20 pm"));
    // The balloon's top left corner meets the lower left corner of the box, in screen coordinates.
    EXPECT_EQ(balloon->pos(),
              form.TimeFormatCB->mapToGlobal(QPoint(0, form.TimeFormatCB->height())));
    // Kept to compare with the date help, because the reused window has to shrink when it gets the
    // shorter text.
    const int timeHelpHeight = balloon->height();
    form.TimeFormatHelpButton->click();
    EXPECT_FALSE(balloon->isVisible());

    form.DateFormatHelpButton->click();
    ASSERT_TRUE(balloon->isVisible());
    EXPECT_TRUE(balloon->HelpTextLabel->text().contains("dd-mmm-yyyy   15-Mar-1967"));
    Shot(*balloon, "dateformat-help.png");
    EXPECT_LT(balloon->height(), timeHelpHeight) << "the shorter text gets a lower balloon";
    FocusOut(form.DateFormatCB->lineEdit());
    EXPECT_FALSE(balloon->isVisible()) << "leaving the box hides it";
}

// OK puts each format first (a case duplicate moves up as last written); the value is written
// when the dialog goes. Cancel writes back what was read.
TEST_F(FormatDialogsTest, HistoryThroughOkAndCancel)
{
    // Together with d1 to d7 this makes eight dates, the most the history keeps, so one more
    // distinct format pushes the last one out.
    QStringList dates = {"dd.mm.yy"};
    for (int i = 1; i <= 7; ++i)
        dates << QStringLiteral("d%1").arg(i);
    const QString start = History(dates, {"hh:nn"});
    WriteLockedRegString(kKey, kName, start);

    {
        // The form lives in a block of its own because its end is what writes the history;
        // Stored() gives the new value only after the closing brace.
        TDateFormatForm form;
        QStringList offered;
        // The callback stands in for the user: it runs while Execute has the dialog open, with the
        // drop-downs already filled, and its return value is the dialog's result.
        dialogs.AnswerModal([&](QDialog &) {
            offered = Items(form.DateFormatCB);
            // The blanks around the format are trimmed before the comparison, which ignores case.
            // It therefore matches dd.mm.yy, and the list stays at eight entries.
            form.SetDateFormat(QStringLiteral(" DD.MM.YY "));
            form.SetTimeFormat(QStringLiteral("h:nn a/p"));
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(form.Execute(fetTimestamp, kBoth, kKey, kName));
        EXPECT_EQ(offered, dates);
        EXPECT_EQ(form.GetTimestampFormat(), "DD.MM.YY h:nn a/p");
        EXPECT_EQ(Items(form.DateFormatCB).first(), "DD.MM.YY");
        EXPECT_EQ(Items(form.DateFormatCB).size(), 8) << "the duplicate moved up";
        EXPECT_EQ(Stored(), start) << "written when the dialog goes";
    }
    // The matching entry was already first, so only its spelling changes and d1 to d7 keep their
    // places.
    dates[0] = "DD.MM.YY";
    const QString afterOk = History(dates, {"h:nn a/p", "hh:nn"});
    EXPECT_EQ(Stored(), afterOk);

    // A ninth distinct format drops the oldest.
    {
        TDateFormatForm form;
        dialogs.AnswerModal([&](QDialog &) {
            form.SetDateFormat(QStringLiteral("yyyy"));
            return int(QDialog::Accepted);
        });
        // Run for a date alone, so the stored times must come through unchanged.
        ASSERT_TRUE(form.Execute(fetDate, kBoth, kKey, kName));
    }
    // The new format and the first seven old ones, DD.MM.YY and d1 to d6, make eight again; d7 is
    // dropped.
    QStringList nine = QStringList{"yyyy"} + dates.mid(0, 7);
    EXPECT_EQ(Stored(), History(nine, {"h:nn a/p", "hh:nn"}));
    const QString beforeCancel = Stored();

    {
        TDateFormatForm form;
        dialogs.AnswerModal([&](QDialog &) {
            form.SetDateFormat(QStringLiteral("mmmm"));
            form.SetTimeFormat(QStringLiteral("ss"));
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(form.Execute(fetTimestamp, kBoth, kKey, kName));
    }
    EXPECT_EQ(Stored(), beforeCancel) << "Cancel changes nothing";
}

// Another running copy stores its own pick while this copy's dialog is open (over a history or
// none): this dialog adds its user's pick to that history, and one cancelled leaves it.
TEST_F(FormatDialogsTest, HistoryKeepsWhatAnotherCopyStoredWhileTheDialogWasOpen)
{
    // Four rounds: with and without a history beforehand, each once accepted and once cancelled.
    for (const bool before : {false, true}) {
        for (const bool picked : {true, false}) {
            SCOPED_TRACE((before ? "a history before, " : "none before, ") +
                         std::string(picked ? "picked" : "cancelled"));
            {
                // Clears the round before and writes a value that is there even when no history
                // is. The edit made while the dialog is open uses the marker's line as the place
                // to insert the other copy's history.
                TRegistry reg;
                reg.DeleteKey(QStringLiteral("\\Software"));
                ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + kKey, true));
                reg.WriteString(QStringLiteral("Marker"), QStringLiteral("m"));
            }
            if (before)
                WriteLockedRegString(kKey, kName, History({"d0"}, {"t0"}));
            const QString theirs =
                before ? History({"yyyy-mm-dd", "d0"}, {"t0"}) : History({"yyyy-mm-dd"}, {});
            {
                TDateFormatForm form;
                dialogs.AnswerModal([&](QDialog &) {
                    // The other copy's change has to be in place before the dialog is answered,
                    // hence the wait before the format is set. By then the form has already read
                    // the older history.
                    RegistryEditedElsewhere other(
                        [&theirs](QByteArray &text) {
                            // An existing history line is taken out with its line end, so that the
                            // insert below leaves just one. Without a history indexOf gives -1 and
                            // nothing is removed.
                            const qsizetype at = text.indexOf("\"FormatHist\"=");
                            if (at >= 0)
                                text.remove(at, text.indexOf('\n', at) + 1 - at);
                            text.replace("\"Marker\"=\"m\"\n", "\"Marker\"=\"m\"\n\"FormatHist\"=\"" +
                                                                   theirs.toUtf8() + "\"\n");
                        },
                        0);
                    other.Wait();
                    form.SetDateFormat(QStringLiteral("dd/mm"));
                    return int(picked ? QDialog::Accepted : QDialog::Rejected);
                });
                EXPECT_EQ(form.Execute(fetDate, kBoth, kKey, kName), picked);
            }
            // The pick goes in front of what the other copy stored, not of what this dialog read
            // on opening. With d0 before, the result is dd/mm, yyyy-mm-dd, d0; writing back the
            // older list would lose yyyy-mm-dd.
            const QString expected =
                !picked ? theirs
                        : (before ? History({"dd/mm", "yyyy-mm-dd", "d0"}, {"t0"})
                                  : History({"dd/mm", "yyyy-mm-dd"}, {}));
            EXPECT_EQ(Stored(), expected);
        }
    }
}

TEST_F(FormatDialogsTest, UnreadableHistoryLeavesTheDropDownsEmptyAndAnEmptyDatePartKeepsTimes)
{
    struct Case
    {
        QString stored;
        QStringList dates, times;
    };
    // Text without character 30 cannot be split into dates and times and gives neither. With that
    // character first the date part is empty, which must give no entries rather than one blank
    // entry, while hh and nn still load as times.
    const Case cases[] = {
        {"no separator at all", {}, {}},
        {QString(QChar(30)) + "hh" + QChar(31) + "nn", {}, {"hh", "nn"}},
    };
    for (const Case &c : cases) {
        WriteLockedRegString(kKey, kName, c.stored);
        TDateFormatForm form;
        form.Setup(fetTimestamp, kBoth, kKey, kName);
        EXPECT_EQ(Items(form.DateFormatCB), c.dates) << c.stored.toStdString();
        EXPECT_EQ(Items(form.TimeFormatCB), c.times) << c.stored.toStdString();
        EXPECT_EQ(form.GetDateFormat(), "") << "the box keeps its own text";
    }
}
