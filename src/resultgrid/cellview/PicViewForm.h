#pragma once

#include "resultgrid/cellview/PicImage.h"

#include <QImage>
#include <QWidget>

class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;

// The "Image Viewer" window: a large object shown as a picture, page by page for a TIFF, at a
// zoom level. One per process, reused for every cell.
class TPicViewForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPicViewForm(QWidget *parent = nullptr);
    ~TPicViewForm() override;

    QScrollArea *ImageScrollBox;
    QLabel *Image;
    QLabel *TextRzStatusPane;
    QComboBox *PageComboBox;
    QComboBox *ZoomLevelComboBox;
    QLabel *LengthStatusPane;
    QMenu *PopupMenu;

    // Shows the picture in Bytes (kept, not copied): the page list, page 1 and the status
    // text. Raises Exception when the bytes cannot be decoded; the picture is then cleared.
    void Setup(const QByteArray &Bytes);
    void ClearPicture();
    void ShowPage(int Number);
    void ApplyZoom();
    void CopyToClipboard();

    const TPicImage &Picture() const { return FPicture; }
    // The page shown at its own size.
    const QImage &PageImage() const { return FPage; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TPicImage FPicture;
    QImage FPage;
};
