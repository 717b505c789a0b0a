/*
 * Sets the type to DEV_IPC, whatever the given record carries.
 */
#include "devices/CIPCamera.h"

CIPCamera::CIPCamera(const DeviceRecord& record) : CIDevice(record) { m_Record.nType = DEV_IPC; }

CIPCamera::~CIPCamera() = default;
