#pragma once
// The 16 x 16 icons of the tour-group trees, drawn into the skin's "res" folder by the build.
#include <QtGui/QIcon>

constexpr int kIconGroupShown = 1698;
constexpr int kIconGroup = 1697;
constexpr int kIconGroupChannel = 278;
constexpr int kIconConfigGroup = 279;
constexpr int kIconConfigGroupSelected = 280;

// The icon with its mask colour keyed out; an empty icon when the file is missing.
QIcon GroupIcon(int resourceId);
