#pragma once
// An alarm plan set as an operator sets it: the alarm plans dialog opened from the configuration
// section, the plan's row clicked, its switches ticked or cleared, the sound file chosen through
// the file dialog (the one seam), the times picked from their lists, and Save.
#include "config/OpenFileDialog.h"
#include "config/schedules/TAlarmScheduleDlg.h"
#include "e2e/OperatorSteps.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

struct AlarmPlanChoice {
    int row = 0;  // the plan's row in the dialog's list
    bool sound = false;
    QString soundFile;    // what the file dialog answers
    QString ringSeconds;  // an entry of the ring-time list
    bool record = false;
    QString recordSeconds;  // an entry of the record-time list
    bool popup = false;
};

// Ticks or clears the check box, with a click only when it is not as wanted.
inline bool SetTicked(QCheckBox* box, bool ticked) { return box->isChecked() == ticked || Operator::Click(box); }

inline void SaveAlarmPlan(TChildView* view, const AlarmPlanChoice& choice) {
    OpenFileDialog::SetAnswerFunction([&](const QString&, const QString&) { return choice.soundFile; });
    InConfigurationDialog<TAlarmScheduleDlg>(view, ConfigRow::kAlarmPlans, [&](TAlarmScheduleDlg& plans) {
        const TAlarmScheduleDlg::Fields& f = plans.Controls();
        ASSERT_TRUE(Operator::ClickItem(f.list, f.list->topLevelItem(choice.row)));
        ASSERT_TRUE(SetTicked(f.sound, choice.sound));
        if (choice.sound) {
            ASSERT_TRUE(Operator::Click(f.browse));
            ASSERT_EQ(f.soundFile->text(), choice.soundFile);
            ASSERT_TRUE(Operator::ChooseComboEntry(f.ringTime, choice.ringSeconds));
        }
        ASSERT_TRUE(SetTicked(f.record, choice.record));
        if (choice.record) {
            ASSERT_TRUE(Operator::ChooseComboEntry(f.recordTime, choice.recordSeconds));
        }
        ASSERT_TRUE(SetTicked(f.popup, choice.popup));
        ASSERT_TRUE(Operator::Click(f.save));
    });
    OpenFileDialog::SetAnswerFunction({});
}
