#pragma once
// The server settings pages write their one row and, when the database refuses, keep the
// database's own message as the page's error text instead of showing it a second time.
#include <QtCore/QString>
#include <functional>

// Runs the write; false when it failed, with the database's message in `error`.
bool WriteKeepingError(const std::function<bool()>& write, QString& error);
