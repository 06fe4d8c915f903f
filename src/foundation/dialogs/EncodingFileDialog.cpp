/*
 * Builds a file dialog from a request and reads the user's choice back. The constructor turns the
 * request into modes, name filters, suffix and folder, then lets AddChoice append the optional
 * combo boxes below Qt's own rows; Result gathers the outcome once the dialog has closed.
 * m_nameFilters joins the two halves: the request's 1-based index picks an entry from it, and
 * Result looks the selected filter up there to give a 1-based index back. Where a combo box was
 * not created, the index from the request is returned unchanged.
 */
#include "foundation/dialogs/EncodingFileDialog.h"

#include "foundation/dialogs/FileDialogRoutines.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>

TEncodingFileDialog::TEncodingFileDialog(const TFileDialogRequest &request, QWidget *parent)
    : QFileDialog(parent), m_encodingIndex(request.encodingIndex),
      m_tabTypeIndex(request.tabTypeIndex)
{
    setObjectName(QStringLiteral("FileDialog"));
    // AddChoice needs Qt's own widgets and their layout, which a native dialog does not offer, so
    // this must come before it.
    setOption(QFileDialog::DontUseNativeDialog, true);
    const bool save = request.kind == TFileDialogRequest::Save;
    setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setWindowTitle(save ? QStringLiteral("Save As") : QStringLiteral("Open"));
    if (save) {
        setFileMode(QFileDialog::AnyFile);
        // Qt's option switches the overwrite question off, hence the negation.
        setOption(QFileDialog::DontConfirmOverwrite, !request.overwriteWarning);
    } else {
        setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }

    for (const auto &[display, mask] : request.filters)
        m_nameFilters << NameFilterOf(display, mask);
    if (!m_nameFilters.isEmpty()) {
        setNameFilters(m_nameFilters);
        // The index counts from 1: with two filters, 2 selects the second, while 0 or 3 falls back
        // to the first.
        const int index = request.filterIndex;
        selectNameFilter(
            m_nameFilters.value(index >= 1 && index <= m_nameFilters.size() ? index - 1 : 0));
    }
    // SuffixForNameFilter returns suffixes without the dot, so the default loses its own: ".sql"
    // becomes "sql".
    QString extension = request.defaultExtension;
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    // A name typed without an extension takes the chosen file type's, as that type shows it;
    // the default extension serves the types that name none ("All Files").
    const auto followFilter = [this, extension](const QString &filter) {
        setDefaultSuffix(SuffixForNameFilter(filter, extension));
    };
    // The first filter was chosen before the signal is connected, so its suffix has to be set by
    // hand.
    followFilter(selectedNameFilter());
    connect(this, &QFileDialog::filterSelected, this, followFilter);
    setDirectory(request.folder.isEmpty() ? QDir::currentPath() : request.folder);
    if (!request.fileName.isEmpty())
        selectFile(request.fileName);

    if (request.useEncoding) {
        m_encoding = new QComboBox(this);
        m_encoding->setObjectName(QStringLiteral("EncodingCombo"));
        m_encoding->addItems(request.encodings);
        // An index outside the list leaves the box on its first entry; with an empty list there is
        // none and Result reports -1.
        if (request.encodingIndex >= 0 && request.encodingIndex < request.encodings.size())
            m_encoding->setCurrentIndex(request.encodingIndex);
        AddChoice(QStringLiteral("Encoding:"), m_encoding);
    }
    if (!save && request.useTabOptions) {
        m_openMode = new QComboBox(this);
        m_openMode->setObjectName(QStringLiteral("OpenModeCombo"));
        m_openMode->addItems({QStringLiteral("Open into new tab"),
                              QStringLiteral("Open into current tab"),
                              QStringLiteral("Open into new private tab")});
        // The position in this list is the value Result returns, so reordering the entries changes
        // what callers get.
        m_openMode->setCurrentIndex(
            request.tabTypeIndex >= 0 && request.tabTypeIndex < 3 ? request.tabTypeIndex : 0);
        AddChoice(QStringLiteral("Open mode:"), m_openMode);
    }
}

void TEncodingFileDialog::AddChoice(const QString &label, QComboBox *combo)
{
    // Qt's own dialog lays out its rows in a grid: label in column 0, the box spanning the
    // file name's columns, so the choice lines up under the name and type boxes.
    auto *grid = qobject_cast<QGridLayout *>(layout());
    auto *caption = new QLabel(label, this);
    caption->setBuddy(combo);
    if (!grid) {
        layout()->addWidget(caption);
        layout()->addWidget(combo);
        return;
    }
    const int row = grid->rowCount();
    grid->addWidget(caption, row, 0);
    // The last column stays free: of 4 columns the box spans 2, and in a narrow grid it still gets
    // one.
    grid->addWidget(combo, row, 1, 1, std::max(1, grid->columnCount() - 2));
}

TFileDialogResult TEncodingFileDialog::Result() const
{
    TFileDialogResult result;
    result.accepted = this->result() == QDialog::Accepted;
    result.encodingIndex = m_encoding ? m_encoding->currentIndex() : m_encodingIndex;
    result.tabTypeIndex = m_openMode ? m_openMode->currentIndex() : m_tabTypeIndex;
    // Filters with identical text report the index of the first of them; one that is not found
    // counts as 1.
    const qsizetype filter = m_nameFilters.indexOf(selectedNameFilter());
    result.filterIndex = filter < 0 ? 1 : int(filter + 1);
    // A cancelled dialog can still have a selection, so the files are taken on acceptance alone.
    if (result.accepted)
        result.files = selectedFiles();
    return result;
}
