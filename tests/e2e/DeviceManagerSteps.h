#pragma once
// The device manager's add and delete as an operator takes them: the add-device dialog filled in
// field by field, a delete button's question confirmed.
#include "common/OperatorActions.h"
#include "config/TAddServerDlg.h"
#include "config/TDeviceMngDlg.h"
#include "foundation/TextTable.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

// An empty user name or password keeps the one the add-device dialog proposes.
struct NewDevice {
    int type = 0, connectionMode = -1, port = 0, httpPort = 80, channels = 1;
    QString name, user, password;
    QString address = QStringLiteral("127.0.0.1");
};

// The add-device dialog of the manager's button: the type and mode chosen from their lists (the
// entries at those places), the fields typed, then OK.
inline void AddDeviceWithDialog(TDeviceMngDlg& manager, const NewDevice& device) {
    using namespace Operator;
    ASSERT_TRUE(InDialog<TAddServerDlg>([&] { Click(manager.Button(DeviceMng::kManualAdd)); },
                                        [&](TAddServerDlg& add) {
                                            const TAddServerDlg::Fields& f = add.Controls();
                                            ASSERT_TRUE(ChooseComboEntry(f.deviceType, f.deviceType->itemText(device.type)));
                                            if (device.connectionMode >= 0) {
                                                ASSERT_TRUE(ChooseComboEntry(f.connectionMode,
                                                                             f.connectionMode->itemText(device.connectionMode)));
                                            }
                                            ASSERT_TRUE(TypeInto(f.name, device.name));
                                            ASSERT_TRUE(TypeInto(f.address, device.address));
                                            ASSERT_TRUE(TypeInto(f.devicePort, QString::number(device.port)));
                                            ASSERT_TRUE(TypeInto(f.httpPort, QString::number(device.httpPort)));
                                            if (!device.user.isEmpty()) {
                                                ASSERT_TRUE(TypeInto(f.userName, device.user));
                                            }
                                            if (!device.password.isEmpty()) {
                                                ASSERT_TRUE(TypeInto(f.password, device.password));
                                            }
                                            ASSERT_TRUE(TypeInto(f.channelCount, QString::number(device.channels)));
                                            Click(f.ok);
                                        }));
}

// A delete button of the manager, confirmed with OK in the question it asks.
inline void DeleteConfirmed(TDeviceMngDlg& manager, int button) {
    ASSERT_TRUE(Operator::AnswerMessageBox([&] { Operator::Click(manager.Button(button)); }, GetLangText(10293)));
}
