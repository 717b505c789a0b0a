#pragma once
// The local playback screen as the top tool bar creates it, with the application's settings,
// notification window and main frame handed to it.
class QWidget;

QWidget* CreateLocalPlaybackWindow(QWidget* bar);
void InstallLocalPlayHooks();
