#pragma once
// Makes the objects of a device whose DevMng and ChannelMng rows were just stored: the device and
// its channels in the registry and the live tree, and their items under the configuration tree's
// selected item. Shared by the add-device dialog and the LAN search's add step.
class CIDevice;
class TConfigTree;

// The new device object; null when the row cannot be read back or its kind makes no object.
// Channels that cannot be read back come at the next start.
CIDevice* RegisterStoredDevice(TConfigTree* tree, int devId);
