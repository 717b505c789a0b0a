#pragma once
// Headers every test program pulls in, on top of the program's own; precompiled once for all of them.
#include "vantrel_pch.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
