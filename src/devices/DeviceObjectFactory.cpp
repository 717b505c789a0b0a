/*
 * Turns a kind code into a CDVS or a CIPCamera; a recorder of kind 16 is a CDVS whose type is set
 * after construction.
 */
#include "devices/DeviceObjectFactory.h"

#include "devices/CDVS.h"
#include "devices/CIPCamera.h"

std::unique_ptr<CIDevice> MakeDeviceObject(int kind, const DeviceRecord& record) {
    switch (kind) {
    case DEV_DVS:
        return std::make_unique<CDVS>(record);
    case DEV_QMNVR: {
        auto nvr = std::make_unique<CDVS>(record);
        nvr->SetType(DEV_QMNVR);
        return nvr;
    }
    case DEV_IPC:
        return std::make_unique<CIPCamera>(record);
    default:
        return nullptr;
    }
}
