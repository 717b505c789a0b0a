#pragma once
// Points the device and channel pages' hooks at the main frame: its notification window and its
// week-schedule test. The tour-group panel fills the pages' reload hook itself when it exists.
void InstallConfigPageHooks();
