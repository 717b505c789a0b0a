#pragma once
// The object a device row becomes: a recorder (the maker's NVR is a recorder of its own kind) or an
// IP camera. Both the device trees and the registry loader build devices through it, so a row
// gives the same object whichever of them reads it.
#include <memory>

class CIDevice;
struct DeviceRecord;

// Null for a row of any other kind.
std::unique_ptr<CIDevice> MakeDeviceObject(int kind, const DeviceRecord& record);
