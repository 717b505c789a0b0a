#pragma once
// The check-box list's header: a click on column 0 flips its check-all box and sets every row's
// check box to match.
#include "Style/CheckBoxHeader.h"

class CCheckHeadCtrl : public CheckBoxHeader {
    Q_OBJECT
public:
    explicit CCheckHeadCtrl(QWidget* parent = nullptr);

    // Clicks on any column but 0 change nothing.
    void OnItemClick(int column);
};
