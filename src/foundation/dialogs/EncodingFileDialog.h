#pragma once

#include "foundation/dialogs/DialogProvider.h"

#include <QFileDialog>

class QComboBox;

// Qt's own (non-native) file dialog with an "Encoding" choice beside the file name and, for
// opening, a choice of where the file opens.
class TEncodingFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    explicit TEncodingFileDialog(const TFileDialogRequest &request, QWidget *parent = nullptr);

    // What the user chose; `accepted` follows the dialog's result.
    TFileDialogResult Result() const;

    QComboBox *EncodingCombo() const { return m_encoding; }
    QComboBox *OpenModeCombo() const { return m_openMode; }

private:
    void AddChoice(const QString &label, QComboBox *combo);

    QStringList m_nameFilters;
    QComboBox *m_encoding = nullptr;
    QComboBox *m_openMode = nullptr;
    int m_encodingIndex = 0;
    int m_tabTypeIndex = 0;
};
