#pragma once
// The device section of the right accordion: a 38-pixel header with the section title, and
// below it the live device tree, which it creates and publishes as g_pDeviceTree until it goes.
// A click on the header opens or closes the section.
#include "trees/TVelTree.h"

#include <QtWidgets/QWidget>

class CDlgDev : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSectionNumber = 6;
    static constexpr int kHeaderHeight = 38;
    static constexpr int kTreeControlId = 252;

    explicit CDlgDev(QWidget* parent = nullptr);
    ~CDlgDev() override;

    // Creates and loads the tree and publishes it. True always, as dialog initialisation does.
    bool OnInitDialog();

    TVelTree& Tree() { return m_tree; }
    bool IsExpanded() const { return m_bExpanded; }
    void SetExpanded(bool expanded) { m_bExpanded = expanded; }

    // Where the tree goes in a client rectangle.
    static QRect TreeRect(const QRect& client);
    // Where the title is drawn.
    static QRect TitleRect(const QRect& client);

signals:
    // The accordion lays its sections out again with this one as the one acted upon.
    void arrangeSections(int sectionNumber);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TVelTree m_tree;
    bool m_bExpanded = false;
};
