#pragma once
// A list header whose first section shows a check-all box from bitmap 248 (image 1 unchecked,
// image 2 checked) before its text. The check-box list's and the sortable list's headers are it.
#include <QtGui/QImage>
#include <QtWidgets/QHeaderView>

constexpr int kHeaderImageNone = 0;
constexpr int kHeaderImageUnchecked = 1;
constexpr int kHeaderImageChecked = 2;

class CheckBoxHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit CheckBoxHeader(QWidget* parent = nullptr);

    // Loads the three images; false when the bitmap is missing.
    bool LoadImages();
    // The image section 0 shows: kHeaderImageNone until the list turns the box on.
    int Column0Image() const { return m_image; }
    void SetColumn0Image(int image);
    // 2 when it was 1, else 1; returns the new image.
    int ToggleColumn0Image();
    // How far right of its section's left edge a heading starts: past the box in section 0
    // while it shows, else 0.
    int TextIndent(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QImage m_images;
    int m_image = kHeaderImageNone;
};

class QTreeWidget;

// Appends the columns of a heading text (see ParseListColumns) at columnCount, left-aligned,
// and advances columnCount. Widths beyond what a header can hold are cut to its maximum.
bool AppendListHeadings(QTreeWidget& list, int& columnCount, const QString& text);
