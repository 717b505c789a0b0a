#pragma once
// Points the device and channel pages' hooks at the main frame: its notification window and its
// week-schedule test, and the plan and schedule editors' hooks at its maps. The tour-group panel fills the pages' reload hook itself when it exists.
void InstallConfigPageHooks();
